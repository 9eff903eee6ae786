# Run by `cmake --install`: writes the desktop entry, the autostart entry and the systemd user unit
# once the prefix is known, so that they name the installed program by its full path wherever the
# prefix is. The build passes SKEIN_SOURCE_DIR, SKEIN_BINARY_DIR, SKEIN_BINDIR, SKEIN_PROGRAMDIR
# and SKEIN_DATADIR (the last three relative to the prefix).
#
# With SKEIN_ENTRIES_FOR_HOME_LOCAL=1 in the environment the entries are written for a tree that
# is unpacked into ~/.local by any user: the unit finds the program through the home directory and
# the desktop entries through the PATH and the icon theme, as no absolute path fits every user.

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(staging "${SKEIN_BINARY_DIR}/install-entries")
file(MAKE_DIRECTORY "${staging}")

# A desktop entry's Exec takes a quoted argument with `"`, `` ` ``, `$` and `\` escaped, and the
# whole value is then a string whose backslashes are escaped once more; `%` is doubled.
function(skein_desktop_exec path out)
  if(path MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${path}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

# systemd reads `%` as a specifier and `$` as a variable; quotes keep blanks in one argument.
function(skein_unit_path path out)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "$" "$$" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

if("$ENV{SKEIN_ENTRIES_FOR_HOME_LOCAL}" STREQUAL "1")
  set(entry_exec "skeinerward")
  set(entry_icon "skeinerward")
  set(SKEIN_UNIT_PROGRAM "%h/.local/${SKEIN_PROGRAMDIR}/skeinerward")
  set(SKEIN_SHIP_PROGRAM "%h/.local/${SKEIN_PROGRAMDIR}/skeinerward-ship")
else()
  skein_desktop_exec("${prefix}/${SKEIN_BINDIR}/skeinerward" entry_exec)
  set(entry_icon "${prefix}/${SKEIN_DATADIR}/icons/hicolor/256x256/apps/skeinerward.png")
  skein_unit_path("${prefix}/${SKEIN_PROGRAMDIR}/skeinerward" SKEIN_UNIT_PROGRAM)
  skein_unit_path("${prefix}/${SKEIN_PROGRAMDIR}/skeinerward-ship" SKEIN_SHIP_PROGRAM)
endif()

# The entries are the one in resources/ with the program's and the icon's place filled in.
file(READ "${SKEIN_SOURCE_DIR}/resources/skeinerward.desktop" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${entry_exec}" entry "${entry}")
string(REGEX REPLACE "\nIcon=[^\n]*" "\nIcon=${entry_icon}" entry "${entry}")
file(WRITE "${staging}/skeinerward.desktop" "${entry}")
configure_file("${SKEIN_SOURCE_DIR}/packaging/linux/skeinerward.service.in"
               "${staging}/skeinerward.service" @ONLY)
configure_file("${SKEIN_SOURCE_DIR}/packaging/linux/skeinerward-ship.service.in"
               "${staging}/skeinerward-ship.service" @ONLY)

file(INSTALL "${staging}/skeinerward.desktop" DESTINATION "${prefix}/${SKEIN_DATADIR}/applications")
# Not into an autostart folder of its own accord: the user chooses between the desktop program
# at login and the user unit, as both at once would log every record twice.
file(INSTALL "${staging}/skeinerward.desktop"
     DESTINATION "${prefix}/${SKEIN_DATADIR}/skeinerward/autostart")
file(INSTALL "${staging}/skeinerward.service" "${staging}/skeinerward-ship.service"
             "${SKEIN_SOURCE_DIR}/packaging/linux/skeinerward-ship.timer"
     DESTINATION "${prefix}/${SKEIN_DATADIR}/systemd/user")
