# Installs the desktop entry of MATE's and Xfce's screensaver settings: run
# from `cmake --install` (and so from CPack), when the installation's prefix
# is known, since the entry names the hack by its full path there (the
# Debian package's /usr, whatever prefix the build was configured with).
#   VIMBA_ENTRY_INPUT   the entry's template (@VIMBA_HACK_EXEC@, @VIMBA_HACK_TRYEXEC@)
#   VIMBA_ENTRY_OUTPUT  the entry made from it, then installed
#   VIMBA_HACK_DIR      XScreenSaver's hack folder, under the prefix or absolute
#   VIMBA_ENTRY_DIR     where the entry goes, under the prefix or absolute
cmake_path(ABSOLUTE_PATH VIMBA_HACK_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE hack)
cmake_path(APPEND hack vimba)
cmake_path(ABSOLUTE_PATH VIMBA_ENTRY_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE destination)
if(hack MATCHES "[\n\r]")
  message(FATAL_ERROR "The screensaver's path has a line break in it: ${hack}")
endif()
# The desktop entry's escapes: TryExec is a string (a backslash doubled);
# Exec's program is a word, in double quotes with `"`, `` ` ``, `$` and
# backslash escaped where it holds anything but plain path characters,
# then escaped as a string, with `%` doubled.
string(REPLACE "\\" "\\\\" VIMBA_HACK_TRYEXEC "${hack}")
set(word "${hack}")
if(word MATCHES "[^A-Za-z0-9/._+-]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" word "${word}")
  set(word "\"${word}\"")
endif()
string(REPLACE "\\" "\\\\" word "${word}")
string(REPLACE "%" "%%" VIMBA_HACK_EXEC "${word}")
configure_file("${VIMBA_ENTRY_INPUT}" "${VIMBA_ENTRY_OUTPUT}" @ONLY)
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${VIMBA_ENTRY_OUTPUT}")
