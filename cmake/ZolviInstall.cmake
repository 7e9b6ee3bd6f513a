# What `cmake --install` puts where, laid out as a game port: the show in
# games/ with its manual in section 6, pmtool in bin/ with its manual in
# section 1, the stand-in data set in share/zolvi (installed by tools/datagen,
# with the icons), a desktop entry that plays that data set, and the licence.
include(GNUInstallDirs)

set(ZOLVI_INSTALL_GAMESDIR games CACHE PATH
    "Where zolvi is installed (relative to the install prefix); games programs live in games/")

if(TARGET zolvi)
  install(TARGETS zolvi RUNTIME DESTINATION ${ZOLVI_INSTALL_GAMESDIR})
endif()
install(TARGETS pmtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages go in compressed, without a time stamp (gzip -n), so the same
# sources give the same bytes.
set(_zolvi_man_outputs)
foreach(_page zolvi.6 pmtool.1)
  string(REGEX MATCH "[0-9]+$" _section ${_page})
  set(_out ${CMAKE_BINARY_DIR}/man/${_page}.gz)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/man/${_page} ${_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${_page}
    VERBATIM)
  list(APPEND _zolvi_man_outputs ${_out})
  install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section})
endforeach()
add_custom_target(manpages ALL DEPENDS ${_zolvi_man_outputs})

# The desktop entry names the installed program and data set by their full
# paths, so it is written at install time: the prefix is the one being
# installed to (cmake --install --prefix, or /usr in the Debian package).
install(CODE "
  set(ZOLVI_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/zolvi.desktop.in\")
  set(ZOLVI_GAMESDIR \"${ZOLVI_INSTALL_GAMESDIR}\")
  set(ZOLVI_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")

# The licence; the Debian package carries it in its copyright file instead.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

# The Debian package's own documents, installed only into the package (the
# component is named in ZolviPackage.cmake): the copyright file in the
# machine-readable format and the compressed changelog.
set(_zolvi_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${_zolvi_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
          ${_zolvi_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${_zolvi_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${_zolvi_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
