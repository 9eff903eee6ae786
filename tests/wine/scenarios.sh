#!/usr/bin/env bash
# Runs the real Windows executables under Wine and an X server of their own, drives the window
# with skein-poke, and checks what they leave on disk byte for byte: the scenarios every front end
# passes (tests/lib/scenarios.sh) and those of Windows alone.
# Usage: scenarios.sh SkeinerWard.exe skein-feed.exe skein-poke.exe
set -uo pipefail

program_exe=$1 feed_exe=$2 poke_exe=$3
work=$(mktemp -d /tmp/skein-wine.XXXXXX)
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
trap wine_session_end EXIT
wine_session_start

feed_command=("$wine" "$feed_exe")
# shellcheck source=../lib/scenarios.sh
source "$(dirname "$0")/../lib/scenarios.sh"

# The verbs of the scenarios, through skein-poke.
setup() {
  dir=$work/run$((passed + failed))
  mkdir -p "$dir/logs"
  cp "$program_exe" "$dir/SkeinerWard.exe"
  logs=$dir/logs
  base=$(base_for "$logs")
  clear_channel
}
base_for() { printf '%s\\' "$(winpath "$1")"; }
start() {
  "$wine" "$dir/SkeinerWard.exe" >/dev/null 2>&1 &
  program_pid=$!
}
wait_window() {
  poke wait-window SkeinerWard $((waits * 50)) >/dev/null || { fail "no window"; return 1; }
  sleep 0.3
}
menu() { poke menu "$1" >/dev/null || fail "no menu item $1"; }
tray_press() { # left | right: the press and the release
  case $1 in
    left) poke tray 513 >/dev/null ;;
    right) poke tray 516 >/dev/null; poke tray 517 >/dev/null
      poke popup-menu $((waits * 50)) >/dev/null ;;
  esac
}
tray_menu() {
  tray_press right
  poke popup-menu 0 >/dev/null || { fail "no menu on the right press"; return; }
  poke popup-choose "$1" >/dev/null || fail "$1 could not be chosen in the tray menu"
}
popup_open() { poke popup-menu 0 >/dev/null; }
popup_escape() { poke popup-key escape >/dev/null; }
minimise() { poke minimise >/dev/null; }
window_state() {
  case $(poke state) in
    "visible=1 iconic=0 zoomed=0") echo shown ;;
    "visible=0 iconic=1 zoomed=0") echo hidden ;;
    *) poke state ;;
  esac
}
close_window() { poke close >/dev/null || fail "no window to close"; }
label_shows() {
  for _ in $(seq "$waits"); do [[ $(poke label) == "$1" ]] && return 0; sleep 0.05; done
  return 1
}
dismiss_box() { # title text
  poke wait-window "$1" $((waits * 50)) >/dev/null || { fail "no $1 box"; return; }
  local text
  text=$(poke message-text "$1")
  [[ $text == "$2" ]] || fail "$1 box: $text, expected $2"
  poke dismiss "$1" >/dev/null
  poke wait-gone "$1" $((waits * 50)) >/dev/null || fail "the $1 box stays"
}
no_log_warning() { printf '%s' "File ${base}\\\\\\\\.log doesn't exist"; }
cancel_chooser() {
  for _ in $(seq "$waits"); do poke dismiss-text SkeinWard >/dev/null && return; sleep 0.05; done
  fail "no folder chooser with the prompt SkeinWard"
}
finish() { # expected exit code, or "any"
  local rc=0
  for _ in $(seq "$waits"); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "still running"; kill "$program_pid"; fi
  wait "$program_pid"; rc=$?
  [[ $1 == any || $rc == "$1" ]] || fail "exit code $rc, expected $1"
}
after_scenario() { wineserver -w 2>/dev/null || true; }

# Waits until the file $1 holds a line $2, as a helper started in the background writes it.
# (Not through a pipe: its end would hold the line back until the helper ends.)
wait_line() {
  for _ in $(seq "$waits"); do tr -d '\r' <"$1" 2>/dev/null | grep -qx "$2" && return 0; sleep 0.05; done
  return 1
}
# Another program holds the file open for writing for a while: long enough for what the scenario
# does meanwhile, however busy the machine.
hold_file() { # path
  "$wine" "$poke_exe" hold-file "$(winpath "$1")" 15000 >"$dir/held" 2>/dev/null &
  holder=$!
  wait_line "$dir/held" holding || fail "$1 was not held"
}

# What Windows alone has.

# The tray's menu opens when the right button is released, not on its press.
tray_menu_on_the_release() {
  setup
  fresh_settings
  start; wait_window || return
  minimise
  wait_window_state hidden || fail "the minimised window is not hidden: $(window_state)"
  poke tray 516 >/dev/null; poke tray 518 >/dev/null
  poke popup-menu 1000 >/dev/null && fail "a menu opened before the right button was released"
  [[ $(window_state) == hidden ]] || fail "a right press restored: $(window_state)"
  poke tray 517 >/dev/null
  poke popup-menu $((waits * 50)) >/dev/null || fail "no menu on the release"
  close_window
  finish 0
}

# A close request while the tray's menu is open is not held back until someone closes the menu.
close_while_the_tray_menu_is_open() {
  setup
  fresh_settings
  start; wait_window || return
  feed "$a"
  tray_press right
  popup_open || fail "no menu on the right press"
  close_window
  finish 0
  expect_file "$logs/$day/12.log" lines "$a"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

end_of_session() {
  setup
  fresh_settings
  start; wait_window || return
  feed "$a"
  poke end-session >/dev/null || fail "end-session"
  finish any
  expect_file "$logs/$day/12.log" lines "$a"
  expect_file "$logs/$day/12-Statistics.txt" lines "$statistics_of_a"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

# A base directory written as a relative name lies below the directory the program was started
# in, for every hour; the same hour of the next day is a file of its own; "Open logfile" finds the
# file the record went to.
relative_base_and_open_logfile() {
  setup
  base='logs\'
  fresh_settings
  local next_day
  next_day=$(record 2026-12-12 13 0 d)
  (cd "$dir" && exec "$wine" "$dir/SkeinerWard.exe" >/dev/null 2>&1) &
  program_pid=$!
  wait_window || return
  feed "$a" "$c" "$next_day"
  menu "Write to disk"
  wait_file "$logs/2026/12/12/13.log" || fail "no log of the next day"
  menu "Open logfile"
  poke wait-window "13.log - Notepad" $((waits * 50)) >/dev/null || fail "no notepad for the log"
  poke exists Warning >/dev/null && fail "Open logfile warned: $(poke message-text Warning)"
  close_window
  finish 0
  expect_file "$logs/$day/12.log" lines "$a"
  expect_file "$logs/$day/13.log" lines "$c"
  expect_file "$logs/2026/12/12/13.log" lines "$next_day"
  [[ -z $(find "$logs" -mindepth 4 -type d) ]] || fail "a tree below a day: $(find "$logs" -mindepth 4 -type d)"
  expect_file "$dir/Skeinward.prefs" saved_settings 'logs\' "$next_day"
  # The editor started for the log is not waited for; it goes with the prefix.
  wineserver -k 2>/dev/null || true
}

# Another program holds the hour's log open for writing: the record waits in the block, the open
# is retried, and the record is written once when the file is free.
log_held_by_another_writer() {
  setup
  fresh_settings
  mkdir -p "$logs/$day"
  start; wait_window || return
  hold_file "$logs/$day/12.log"
  feed "$a"
  [[ -s "$logs/$day/12.log" ]] && fail "written while held"
  wait "$holder"
  menu "Write to disk"
  expect_file_soon "$logs/$day/12.log" lines "$a"
  close_window
  finish 0
  expect_file "$logs/$day/12-Statistics.txt" lines "$statistics_of_a"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

# A settings file that cannot be replaced: the close request shows the error with its exact text
# and the program still writes everything out and ends. Wine lets root replace a read-only file,
# so another program holds it open instead, which keeps Windows from replacing it alike.
unreplaceable_settings() {
  setup
  fresh_settings
  cp "$dir/Skeinward.prefs" "$dir/before.prefs"
  start; wait_window || return
  feed "$a"
  hold_file "$dir/Skeinward.prefs"
  close_window
  dismiss_box Error "Can't create ini file. Your program setting's are stored"
  finish 0
  wait "$holder"
  cmp -s "$dir/Skeinward.prefs" "$dir/before.prefs" || fail "the settings file changed"
  expect_file "$logs/$day/12.log" lines "$a"
  expect_file "$logs/$day/12-Statistics.txt" lines "$statistics_of_a"
}

# The notification area started anew (its process ended and came back): the icon is put back.
tray_icon_after_taskbar_created() {
  setup
  fresh_settings
  start; wait_window || return
  poke tray-icon-shown >/dev/null || fail "no tray icon at the start"
  poke tray-icon-gone >/dev/null || fail "the icon could not be taken away"
  poke tray-icon-shown >/dev/null && fail "the icon stayed"
  poke taskbar-created >/dev/null
  local shown=0
  for _ in $(seq "$waits"); do poke tray-icon-shown >/dev/null && { shown=1; break; }; sleep 0.05; done
  ((shown)) || fail "the icon was not put back"
  close_window
  finish 0
}

# The session ends in the middle of a fast feed: every record logged so far is on disk once, in
# the order fed, counted by the exit line, and the last of them is the saved Last. (Under a busy
# Wine a record may pass between two polls; that is no record accepted and lost.)
end_of_session_during_a_fast_feed() {
  setup
  fresh_settings
  "$wine" "$feed_exe" --generate --count 300 --per-hour 300 --start "2026-12-11 12" --hold 0 \
    --block skein-wine-generate --print 2>/dev/null | tr -d '\r' >"$dir/texts"
  start; wait_window || return
  "$wine" "$feed_exe" --stdin --hold 40 <"$dir/texts" >/dev/null 2>&1 &
  local feeder=$!
  # Well into the feed: the label shows one of the later records.
  cut -c1-30 "$dir/texts" | tail -n +20 >"$dir/later"
  for _ in $(seq "$waits"); do grep -qxF -- "$(poke label)" "$dir/later" && break; sleep 0.05; done
  poke end-session >/dev/null || fail "end-session"
  finish any
  wait "$feeder"
  tr -d '\r' <"$logs/$day/12.log" >"$dir/logged"
  local count last
  count=$(wc -l <"$dir/logged")
  last=$(tail -n 1 "$dir/logged")
  ((count > 10)) || fail "only $count records logged before the end of the session"
  [[ $(sort "$dir/logged" | uniq -d) == "" ]] || fail "a record logged twice"
  # In the order fed: the records' sequence numbers only grow.
  cut -c21-27 "$dir/logged" | sort -c 2>/dev/null || fail "the log is not in the order fed"
  grep -qxFf "$dir/logged" "$dir/texts" || fail "a logged line that was never fed"
  grep -q " Total $((count - 2)) transmitted " "$logs/$day/12-Statistics.txt" ||
    fail "the exit line does not count the $count logged records: $(tr -d '\r' <"$logs/$day/12-Statistics.txt")"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$last"
}

# Another kind of object holds the channel's name: the label says so, the program keeps running,
# and takes the channel once the name is free.
channel_name_held() {
  setup
  fresh_settings
  # Long enough for the program to start while the name is held, however slow Wine is to start.
  "$wine" "$poke_exe" hold-name 20000 >"$dir/holder.txt" 2>/dev/null &
  local holder=$!
  wait_line "$dir/holder.txt" held || fail "the name was not held"
  start; wait_window || return
  local channel
  channel="Record channel $("$wine" "$feed_exe" --channel-name 2>/dev/null | tr -d '\r')"
  label_shows "$channel is held by another kind of object; trying again every second" ||
    fail "label: $(poke label)"
  wait "$holder"
  label_shows "$channel is open; capturing" || fail "not taken once free: $(poke label)"
  feed "$a"
  close_window
  finish 0
  expect_file "$logs/$day/12.log" lines "$a"
}

# "Open logfile" starts the system's notepad, never a notepad.exe that someone put in the day
# directory, the directory the viewer is started in. The planted one is a copy of the program:
# started, it would write its first-run settings beside itself.
notepad_from_the_system() {
  setup
  fresh_settings
  start; wait_window || return
  feed "$a"
  menu "Write to disk"
  expect_file_soon "$logs/$day/12.log" lines "$a"
  cp "$program_exe" "$logs/$day/notepad.exe"
  menu "Open logfile"
  poke wait-window "12.log - Notepad" $((waits * 50)) >/dev/null ||
    fail "the system's notepad did not open the log"
  [[ -e "$logs/$day/Skeinward.prefs" ]] && fail "the planted notepad.exe was started"
  close_window
  finish 0
  # The editor started for the log is not waited for; it goes with the prefix.
  wineserver -k 2>/dev/null || true
}

# /?, --help and --version are answered in a message box and any other argument is refused there,
# before the window, the settings or the channel exist: nothing is written beside the program.
arguments_answered() {
  local argument expected code text
  for argument in "/?" --help --version --bogus; do
    setup
    case "$argument" in
      --version) expected="$SKEIN_PRODUCT_NAME $SKEIN_PRODUCT_VERSION" code=0 ;;
      --bogus) expected="unexpected argument \"--bogus\": the program takes no arguments" code=2 ;;
      *) expected="Usage: SkeinerWard.exe [/? | --help | --version]" code=0 ;;
    esac
    "$wine" "$dir/SkeinerWard.exe" "$argument" >/dev/null 2>&1 &
    program_pid=$!
    poke wait-window SkeinerWard $((waits * 50)) >/dev/null || fail "$argument: no message box"
    text=$(poke message-text SkeinerWard)
    [[ $text == "$expected"* ]] || fail "$argument: the box says: $text"
    poke dismiss SkeinerWard >/dev/null
    finish "$code"
    [[ $(ls "$dir") == $'SkeinerWard.exe\nlogs' ]] || fail "$argument: beside the program: $(ls "$dir")"
  done
}

run "arguments: /?, --help and --version answered, others refused, nothing written" arguments_answered
run_common_scenarios
run "the tray's menu opens on the release of the right button" tray_menu_on_the_release
run "a close request while the tray's menu is open" close_while_the_tray_menu_is_open
run "WM_ENDSESSION loses nothing" end_of_session
run "the log held by another writer: retried, then written once" log_held_by_another_writer
run "a settings file that cannot be replaced: the Error box, then a clean end" unreplaceable_settings
run "the tray icon comes back after TaskbarCreated" tray_icon_after_taskbar_created
run "the end of the session in the middle of a fast feed" end_of_session_during_a_fast_feed
run "a relative base directory, a day change within the hour, Open logfile" relative_base_and_open_logfile
run "the channel's name held by another object: said in the label, taken when free" channel_name_held
run "Open logfile starts the system's notepad, not one in the day directory" notepad_from_the_system

summary wine
