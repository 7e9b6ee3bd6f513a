# The Debian package, made by CPack from an install into /usr:
#   cpack --config build/CPackConfig.cmake -B DIR   (scripts/package.sh does it)
# writes DIR/zolvi_<version>-<revision>_amd64.deb. Its dependencies come from
# the shared libraries the programs link (dpkg-shlibdeps); ffmpeg, which only
# recordings need, is recommended.

# The newest entry of the package's changelog carries the version being
# packaged: a new project version needs a new changelog entry first.
set(ZOLVI_DEBIAN_REVISION 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog _zolvi_changelog_top LIMIT_COUNT 1)
set(_zolvi_debian_version "${PROJECT_VERSION}-${ZOLVI_DEBIAN_REVISION}")
if(NOT _zolvi_changelog_top MATCHES "^zolvi \\(${_zolvi_debian_version}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with '${_zolvi_changelog_top}', but the "
                      "package is version ${_zolvi_debian_version}: add a changelog entry for it")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolvi)
set(CPACK_PACKAGE_VENDOR "the zolvi developers")
set(CPACK_PACKAGE_CONTACT "the zolvi developers <zolvi@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders as Debian wants them, whatever the umask of the one packaging.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What a plain install puts in (every rule without a component of its own),
# with the Debian documents in place of the licence file.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};zolvi;Unspecified;/" "${CMAKE_BINARY_DIR};zolvi;debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZOLVI_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "real-time audiovisual demo with music and eleven scenes
A port of a 1990s demo: it plays an XM music module and, steered by the
music's position, shows eleven software-rendered scenes at 320x200 in
16-bit colour: dissolves, alpha blends, textures wrapped on a disc and on a
slanted ring, a scroller, a radial blur and flat-shaded 3D objects. It plays
in a window, or records the whole show frame-exactly to a video file.
.
The package holds the program, a stand-in data set made by the project
itself, and pmtool, which lists, builds, edits and checks the pack archives
the pictures come in.")

include(CPack)
