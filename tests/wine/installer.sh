#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix: a silent per-user install, the installed program
# started through its Start-menu entry logs a record and is closed, and the silent uninstaller
# removes the program, its shortcuts and its entry but leaves the log tree, and the settings file
# unless told otherwise. Usage: installer.sh SkeinerWard-VERSION-windows-x64-setup.exe
#                               skein-feed.exe skein-poke.exe
set -uo pipefail

installer=$1 feed_exe=$2 poke_exe=$3
work=$(mktemp -d /tmp/skein-installer.XXXXXX)
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# No menu entries of the Windows shortcuts on this machine's own desktop.
WINEDLLOVERRIDES+=";winemenubuilder.exe=d"
trap wine_session_end EXIT
wine_session_start

passed=0 failed=0
# shellcheck source=../lib/scenario_checks.sh
source "$(dirname "$0")/../lib/scenario_checks.sh"
unixpath() { winepath -u "$1" 2>/dev/null; }
winenv() { "$wine" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
feed() { printf '%s\n' "$@" | "$wine" "$feed_exe" --stdin --hold 150 >/dev/null 2>&1; }
# Everything the prefix runs has ended: the installer, the uninstaller's copy of itself, the
# program. Bounded, so that a program the uninstaller could not close fails the run.
settle() { timeout 120 wineserver -w 2>/dev/null || fail "still running after two minutes"; }
run() { # name function
  scenario_ok=1
  echo "--- $1"
  "$2"
  if ((scenario_ok)); then passed=$((passed + 1)); echo "    ok"; else failed=$((failed + 1)); fi
  settle
}

version=$(basename "$installer")
version=${version#SkeinerWard-}
version=${version%-windows-x64-setup.exe}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\SkeinerWard'
instdir=$(unixpath "$(winenv LOCALAPPDATA)\\Programs\\SkeinerWard")
menu=$(unixpath "$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
# Wine spells it "StartUp".
startup=$(find "$menu" -maxdepth 1 -type d -iname startup)
registry() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }

install_silently() {
  "$wine" "$installer" /S >/dev/null 2>&1 || fail "installer exit code $?"
  settle
  [[ -f $instdir/SkeinerWard.exe ]] || fail "no $instdir/SkeinerWard.exe"
  [[ -f $instdir/Uninstall.exe ]] || fail "no uninstaller"
  [[ -f $menu/SkeinerWard.lnk ]] || fail "no Start-menu entry"
  [[ -f $startup/SkeinerWard.lnk ]] || fail "no Startup entry"
  [[ -f $instdir/ReadMe.txt ]] || fail "no ReadMe.txt"
  # Every line of the read-me ends in CR LF.
  [[ -s $instdir/ReadMe.txt && $(grep -cv $'\r$' "$instdir/ReadMe.txt") == 0 &&
    $(tail -c 1 "$instdir/ReadMe.txt") == "" ]] || fail "ReadMe.txt has lines without CR LF"
  [[ $(registry DisplayVersion) == "$version" ]] || fail "DisplayVersion: $(registry DisplayVersion)"
  local uninstaller
  uninstaller="\"$(winenv LOCALAPPDATA)\\Programs\\SkeinerWard\\Uninstall.exe\""
  [[ $(registry UninstallString) == "$uninstaller" ]] || fail "UninstallString: $(registry UninstallString)"
  [[ $(registry QuietUninstallString) == "$uninstaller /S" ]] ||
    fail "QuietUninstallString: $(registry QuietUninstallString)"
}
# Started as the Start-menu entry starts it, so its start directory is the shortcut's.
start_from_menu() {
  "$wine" start /unix "$menu/SkeinerWard.lnk" >/dev/null 2>&1
  poke wait-window SkeinerWard 20000 >/dev/null || fail "no window"
  sleep 0.3
}
expect_removed() {
  local path
  for path in "$instdir/SkeinerWard.exe" "$instdir/ReadMe.txt" "$instdir/Uninstall.exe" \
    "$menu/SkeinerWard.lnk" "$startup/SkeinerWard.lnk"; do
    [[ ! -e $path ]] || fail "left behind: $path"
  done
  "$wine" reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry is left behind"
}

a=$(record 2026-12-11 12 1 a) b=$(record 2026-12-11 12 0 b) c=$(record 2026-12-11 13 1 c)
day=2026/12/11

# The log tree below the program's own folder (a relative base, from the start directory the
# menu entry gives) is the one the uninstaller could most easily take with it.
logs_inside_kept() {
  install_silently
  saved_settings 'logs\' "" >"$instdir/Skeinward.prefs"
  start_from_menu
  feed "$a"
  poke close >/dev/null || fail "close"
  settle
  expect_file "$instdir/logs/$day/12.log" lines "$a"
  expect_file "$instdir/Skeinward.prefs" saved_settings 'logs\' "$a"
  # Uninstalled while it runs: it is closed first, and loses nothing.
  start_from_menu
  feed "$b"
  "$wine" "$instdir/Uninstall.exe" /S >/dev/null 2>&1
  settle
  poke exists SkeinerWard >/dev/null && fail "the program still runs"
  expect_removed
  expect_file "$instdir/logs/$day/12.log" lines "$a" "$b"
  expect_file "$instdir/Skeinward.prefs" saved_settings 'logs\' "$b"
}

# Installed again over what the last uninstall kept: the settings go on; /REMOVESETTINGS takes
# them, and the folder with them, and leaves the log tree elsewhere as it is.
reinstall_and_remove_settings() {
  install_silently
  expect_file "$instdir/Skeinward.prefs" saved_settings 'logs\' "$b"
  rm -rf "$instdir/logs"
  mkdir -p "$work/logs"
  local base
  base="$(winpath "$work/logs")\\"
  saved_settings "$base" "$b" >"$instdir/Skeinward.prefs"
  start_from_menu
  feed "$c"
  poke close >/dev/null || fail "close"
  settle
  "$wine" "$instdir/Uninstall.exe" /S /REMOVESETTINGS >/dev/null 2>&1
  settle
  expect_removed
  [[ ! -e $instdir ]] || fail "the program's folder is left: $(ls -A "$instdir")"
  expect_file "$work/logs/$day/13.log" lines "$c"
  expect_file "$work/logs/$day/13-Statistics.txt" lines \
    "${c:0:16} Total 1 transmitted 1 not transmitted 0"
}

run "silent install, the program from the menu, silent uninstall keeps logs and settings" \
  logs_inside_kept
run "install again over kept settings, uninstall with /REMOVESETTINGS" \
  reinstall_and_remove_settings

echo "windows installer: $passed passed, $failed failed"
((failed == 0))
