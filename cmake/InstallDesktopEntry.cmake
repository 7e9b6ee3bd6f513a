# Run at install time (from ZolviInstall.cmake): writes zolvi.desktop into
# share/applications with the program's and the data set's full paths under
# the prefix being installed to. Expects ZOLVI_DESKTOP_TEMPLATE,
# ZOLVI_GAMESDIR and ZOLVI_DATADIR (each relative to the prefix or absolute).

# One argument of the Exec key: quoted when it holds a character that the
# desktop entry format reserves, then escaped as every string value is.
function(_zolvi_exec_argument out text)
  string(REPLACE "%" "%%" arg "${text}")
  if(arg MATCHES "[ \t\"'\\\\<>~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    set(arg "\"${arg}\"")
    string(REPLACE "\\" "\\\\" arg "${arg}")
  endif()
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

function(_zolvi_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

_zolvi_full_path(_games "${ZOLVI_GAMESDIR}")
_zolvi_full_path(_data "${ZOLVI_DATADIR}")
_zolvi_exec_argument(_program "${_games}/zolvi")
_zolvi_exec_argument(_dataset "${_data}/zolvi")
set(ZOLVI_DESKTOP_EXEC "${_program} --data ${_dataset}")

set(_entry "${_data}/applications/zolvi.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${_entry}")
get_filename_component(_folder "$ENV{DESTDIR}${_entry}" DIRECTORY)
if(NOT IS_DIRECTORY "${_folder}")
  # Made with the mode that install() gives the folders it makes.
  file(MAKE_DIRECTORY "${_folder}")
  if(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
    file(CHMOD "${_folder}" PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endif()
endif()
configure_file("${ZOLVI_DESKTOP_TEMPLATE}" "$ENV{DESTDIR}${_entry}" @ONLY)
file(CHMOD "$ENV{DESTDIR}${_entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${_entry}")
