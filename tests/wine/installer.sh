#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix: a silent per-user install lays out the program, its
# tools and its Start-menu folder; the installed program started through its entry logs what the
# installed skein-feed publishes and is closed; the tools' entries open a command prompt in which
# they are found by name, and skein-report writes the page of the tree there; the silent
# uninstaller removes the program, its tools, its shortcuts and its entry but leaves the log tree,
# and the settings file unless told otherwise.
# Usage: installer.sh SkeinerWard-VERSION-windows-x64-setup.exe skein-poke.exe
set -uo pipefail

installer=$1 poke_exe=$2
work=$(mktemp -d /tmp/skein-installer.XXXXXX)
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# No menu entries of the Windows shortcuts on this machine's own desktop, and a home of its own,
# which Wine links Documents to, where the tools' command prompts write.
WINEDLLOVERRIDES+=";winemenubuilder.exe=d"
export HOME=$work/home
mkdir -p "$HOME"
trap wine_session_end EXIT
wine_session_start

passed=0 failed=0
# shellcheck source=../lib/scenario_checks.sh
source "$(dirname "$0")/../lib/scenario_checks.sh"
unixpath() { winepath -u "$1" 2>/dev/null; }
winenv() { "$wine" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
# The installed skein-feed, as the user would run it.
feed() { printf '%s\n' "$@" | "$wine" "$instdir/skein-feed.exe" --stdin --hold 150 >/dev/null 2>&1; }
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
instdir_win="$(winenv LOCALAPPDATA)\\Programs\\SkeinerWard"
instdir=$(unixpath "$instdir_win")
documents_win="$(winenv USERPROFILE)\\Documents"
programs=$(unixpath "$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
menu=$programs/SkeinerWard
# Wine spells it "StartUp".
startup=$(find "$programs" -maxdepth 1 -type d -iname startup)
entries=("SkeinerWard.lnk" "SkeinerWard ReadMe.lnk" "skein-report (command prompt).lnk"
  "skein-feed (command prompt).lnk")
registry() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }

install_silently() {
  "$wine" "$installer" /S >/dev/null 2>&1 || fail "installer exit code $?"
  settle
  local file entry
  for file in SkeinerWard.exe skein-report.exe skein-feed.exe Uninstall.exe; do
    [[ -f $instdir/$file ]] || fail "no $instdir/$file"
  done
  for entry in "${entries[@]}"; do
    [[ -f $menu/$entry ]] || fail "no Start-menu entry $entry"
  done
  [[ ! -e $programs/SkeinerWard.lnk ]] || fail "an entry beside the Start-menu folder"
  [[ -f $startup/SkeinerWard.lnk ]] || fail "no Startup entry"
  expect_crlf_text "$instdir/ReadMe.txt"
  [[ $(registry DisplayVersion) == "$version" ]] || fail "DisplayVersion: $(registry DisplayVersion)"
  local uninstaller
  uninstaller="\"$(winenv LOCALAPPDATA)\\Programs\\SkeinerWard\\Uninstall.exe\""
  [[ $(registry UninstallString) == "$uninstaller" ]] || fail "UninstallString: $(registry UninstallString)"
  [[ $(registry QuietUninstallString) == "$uninstaller /S" ]] ||
    fail "QuietUninstallString: $(registry QuietUninstallString)"
}
# A field of a Start-menu entry: target, arguments, directory, icon or description.
entry_field() { python3 "$(dirname "$0")/shortcut.py" "$menu/$1" | sed -n "s/^$2=//p"; }
# Started as the Start-menu entry starts it, so its start directory is the shortcut's.
start_from_menu() {
  "$wine" start /unix "$menu/SkeinerWard.lnk" >/dev/null 2>&1
  poke wait-window SkeinerWard 20000 >/dev/null || fail "no window"
  sleep 0.3
}
expect_removed() {
  local path
  for path in "$instdir/SkeinerWard.exe" "$instdir/skein-report.exe" "$instdir/skein-feed.exe" \
    "$instdir/ReadMe.txt" "$instdir/Uninstall.exe" "$menu" "$startup/SkeinerWard.lnk"; do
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

# What each Start-menu entry starts, and the tools as a user meets them: a command prompt in
# Documents that finds them by name, in which skein-report writes the page of the tree that the
# installed skein-feed's sample stream made; the uninstaller leaves both.
same_path() { [[ ${1,,} == "${2,,}" ]]; }
entries_and_tools() {
  # The single entry that versions before the tools put at the top of the menu gives way.
  mkdir -p "$programs"
  printf 'an earlier version' >"$programs/SkeinerWard.lnk"
  install_silently
  same_path "$(entry_field SkeinerWard.lnk target)" "$instdir_win\\SkeinerWard.exe" ||
    fail "SkeinerWard.lnk starts $(entry_field SkeinerWard.lnk target)"
  same_path "$(entry_field SkeinerWard.lnk directory)" "$instdir_win" ||
    fail "SkeinerWard.lnk starts in $(entry_field SkeinerWard.lnk directory)"
  same_path "$(entry_field "SkeinerWard ReadMe.lnk" target)" "$instdir_win\\ReadMe.txt" ||
    fail "SkeinerWard ReadMe.lnk opens $(entry_field "SkeinerWard ReadMe.lnk" target)"
  local documents tool entry arguments
  documents=$(unixpath "$documents_win")
  for tool in skein-report skein-feed; do
    entry="$tool (command prompt).lnk"
    [[ $(entry_field "$entry" target) == *[Ss]ystem32\\cmd.exe ]] ||
      fail "$entry starts $(entry_field "$entry" target)"
    same_path "$(entry_field "$entry" directory)" "$documents_win" ||
      fail "$entry starts in $(entry_field "$entry" directory)"
    arguments=$(entry_field "$entry" arguments)
    [[ $arguments == "/k "*"& $tool --help" ]] || fail "$entry runs $arguments"
    # What its prompt runs, in its start directory, ending instead of waiting for the user.
    (cd "$documents" && "$wine" cmd /c "${arguments#/k }" 2>&1) | tr -d '\r' >"$work/prompt.out"
    grep -q "^Usage: $tool" "$work/prompt.out" || fail "$entry shows no usage: $(head -c 300 "$work/prompt.out")"
  done

  mkdir -p "$work/sample-logs"
  saved_settings "$(winpath "$work/sample-logs")\\" "" >"$instdir/Skeinward.prefs"
  start_from_menu
  "$wine" "$instdir/skein-feed.exe" --sample --hold 150 --print 2>/dev/null >"$work/sample" ||
    fail "skein-feed --sample failed"
  poke close >/dev/null || fail "close"
  settle
  expect_sample_logged "$work/sample-logs" "$work/sample"

  # Typed into skein-report's prompt: the page goes into Documents.
  arguments=$(entry_field "skein-report (command prompt).lnk" arguments)
  arguments=${arguments#/k }
  (cd "$documents" &&
    "$wine" cmd /c "${arguments%%&*}& skein-report $(winpath "$work/sample-logs")" 2>&1) |
    tr -d '\r' >"$work/report.out"
  local page=$documents/skeinerward-report.html
  expect_report "$page" "$work/report.out" 60

  "$wine" "$instdir/Uninstall.exe" /S /REMOVESETTINGS >/dev/null 2>&1
  settle
  expect_removed
  [[ ! -e $instdir ]] || fail "the program's folder is left: $(ls -A "$instdir")"
  [[ -s $page ]] || fail "the uninstaller took the page"
  [[ -s $work/sample-logs/2027/01/01/00.log ]] || fail "the uninstaller took the log tree"
}

run "silent install, the program from the menu, silent uninstall keeps logs and settings" \
  logs_inside_kept
run "install again over kept settings, uninstall with /REMOVESETTINGS" \
  reinstall_and_remove_settings
run "the Start-menu entries, the tools in their command prompts, the page kept at uninstall" \
  entries_and_tools

echo "windows installer: $passed passed, $failed failed"
((failed == 0))
