#!/usr/bin/env bash
# Runs the real Windows executables under Wine and an X server of their own, and checks what they
# leave on disk byte for byte. Usage: scenarios.sh SkeinerWard.exe skein-feed.exe skein-poke.exe
set -uo pipefail

program_exe=$1 feed_exe=$2 poke_exe=$3
work=$(mktemp -d /tmp/skein-wine.XXXXXX)
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
trap wine_session_end EXIT
wine_session_start

passed=0 failed=0
# shellcheck source=../lib/scenario_checks.sh
source "$(dirname "$0")/../lib/scenario_checks.sh"
feed() { printf '%s\n' "$@" | "$wine" "$feed_exe" --stdin --hold 150 >/dev/null 2>&1; }

# A fresh program directory with its own settings; the logs go below it.
setup() {
  dir=$work/run$((passed + failed))
  mkdir -p "$dir/logs"
  cp "$program_exe" "$dir/SkeinerWard.exe"
  base="$(winpath "$dir/logs")\\"
}
start() {
  "$wine" "$dir/SkeinerWard.exe" >/dev/null 2>&1 &
  program_pid=$!
}
wait_window() { poke wait-window SkeinerWard 20000 >/dev/null || fail "no window"; sleep 0.3; }
finish() { # expected exit code, or "any"
  local rc=0
  for _ in $(seq 200); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "still running"; kill "$program_pid"; fi
  wait "$program_pid"; rc=$?
  [[ $1 == any || $rc == "$1" ]] || fail "exit code $rc, expected $1"
}
run() { # name function
  scenario_ok=1
  echo "--- $1"
  "$2"
  if ((scenario_ok)); then passed=$((passed + 1)); echo "    ok"; else failed=$((failed + 1)); fi
  wineserver -w 2>/dev/null || true
}

a=$(record 2026-12-11 12 1 a) b=$(record 2026-12-11 12 0 b) c=$(record 2026-12-11 13 1 c)
day=2026/12/11

worked_sequence() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  feed "$a" "$a" "$b" "$c"
  poke label | grep -qx "${c:0:30}" || fail "label does not show the last record"
  poke close >/dev/null
  finish 0
  expect_file "$dir/logs/$day/12.log" lines "$a" "$b"
  expect_file "$dir/logs/$day/12-Statistics.txt" lines \
    "2026-12-11 12:00 total 2 transmitted 1 not transmitted 1" \
    "2026-12-11 13:00 Total 0 transmitted 0 not transmitted 0"
  expect_file "$dir/logs/$day/13.log" lines "$c"
  expect_file "$dir/logs/$day/13-Statistics.txt" lines "${c:0:16} Total 1 transmitted 1 not transmitted 0"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$c"
}

write_to_disk_and_quit() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  feed "$a"
  [[ -f "$dir/logs/$day/12.log" && ! -s "$dir/logs/$day/12.log" ]] || fail "the line is not held in the buffer"
  poke menu 7 >/dev/null; sleep 0.3
  expect_file "$dir/logs/$day/12.log" lines "$a"
  poke menu 2 >/dev/null
  finish 0
  expect_file "$dir/logs/$day/12-Statistics.txt" lines "${a:0:16} Total 1 transmitted 1 not transmitted 0"
  # Quit saves as the close button does, so a restart with the record still in the block does
  # not log it again.
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

# A base directory written as a relative name lies below the directory the program was started
# in, for every hour; the same hour of the next day is a file of its own; "Open logfile" finds the
# file the record went to.
relative_base_and_open_logfile() {
  setup
  saved_settings 'logs\' "" >"$dir/Skeinward.prefs"
  local next_day
  next_day=$(record 2026-12-12 13 0 d)
  (cd "$dir" && exec "$wine" "$dir/SkeinerWard.exe" >/dev/null 2>&1) &
  program_pid=$!
  wait_window
  feed "$a" "$c" "$next_day"
  poke menu 7 >/dev/null; sleep 0.3
  poke menu 5 >/dev/null
  sleep 1
  poke exists Warning >/dev/null && fail "Open logfile warned: $(poke message-text Warning)"
  poke close >/dev/null
  finish 0
  expect_file "$dir/logs/$day/12.log" lines "$a"
  expect_file "$dir/logs/$day/13.log" lines "$c"
  expect_file "$dir/logs/2026/12/12/13.log" lines "$next_day"
  [[ -z $(find "$dir/logs" -mindepth 4 -type d) ]] || fail "a tree below a day: $(find "$dir/logs" -mindepth 4 -type d)"
  expect_file "$dir/Skeinward.prefs" saved_settings 'logs\' "$next_day"
  # The editor started for the log is not waited for; it goes with the prefix.
  wineserver -k 2>/dev/null || true
}

minimise_and_tray() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  [[ $(poke state) == "visible=1 iconic=0 zoomed=0" ]] || fail "not shown normally: $(poke state)"
  poke minimise >/dev/null; sleep 0.5
  [[ $(poke state) == "visible=0 iconic=1 zoomed=0" ]] || fail "minimised window not hidden: $(poke state)"
  poke tray 516 >/dev/null; poke tray 518 >/dev/null; sleep 0.3
  [[ $(poke state) == "visible=0 iconic=1 zoomed=0" ]] || fail "a right click restored: $(poke state)"
  poke tray 513 >/dev/null; sleep 0.5
  [[ $(poke state) == "visible=1 iconic=0 zoomed=0" ]] || fail "left press did not restore: $(poke state)"
  poke close >/dev/null
  finish 0
}

open_logfile_without_log() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  poke menu 5 >/dev/null
  poke wait-window Warning 10000 >/dev/null || fail "no Warning box"
  text=$(poke message-text Warning)
  expected="File ${base}\\\\\\\\.log doesn't exist"
  [[ $text == "$expected" ]] || fail "warning text: $text, expected $expected"
  poke dismiss Warning >/dev/null
  poke wait-gone Warning 10000 >/dev/null || fail "Warning box stays"
  poke close >/dev/null
  finish 0
}

first_run_cancelled() {
  setup
  start
  local shown=0
  for _ in $(seq 100); do
    if poke dismiss-text SkeinWard >/dev/null; then shown=1; break; fi
    sleep 0.1
  done
  ((shown)) || fail "no folder chooser with the prompt SkeinWard"
  # Ended for want of a base directory: EX_CONFIG.
  finish 78
  expect_file "$dir/Skeinward.prefs" first_run_settings
}

end_of_session() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  feed "$a"
  poke end-session >/dev/null || fail "end-session"
  finish any
  expect_file "$dir/logs/$day/12.log" lines "$a"
  expect_file "$dir/logs/$day/12-Statistics.txt" lines "${a:0:16} Total 1 transmitted 1 not transmitted 0"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

# Another program holds the hour's log open for writing: the record waits in the block, the open
# is retried, and the record is written once when the file is free.
log_held_by_another_writer() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  mkdir -p "$dir/logs/$day"
  start; wait_window
  poke hold-file "$(winpath "$dir/logs/$day/12.log")" 3000 >"$dir/held" &
  local holder=$!
  for _ in $(seq 100); do [[ -s "$dir/held" ]] && break; sleep 0.05; done
  feed "$a"
  [[ -s "$dir/logs/$day/12.log" ]] && fail "written while held"
  wait "$holder"
  sleep 0.5
  poke menu 7 >/dev/null; sleep 0.3
  expect_file "$dir/logs/$day/12.log" lines "$a"
  poke close >/dev/null
  finish 0
  expect_file "$dir/logs/$day/12-Statistics.txt" lines "${a:0:16} Total 1 transmitted 1 not transmitted 0"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

# A settings file that cannot be replaced: the close request shows the error with its exact text
# and the program still writes everything out and ends. Wine lets root replace a read-only file,
# so another program holds it open instead, which keeps Windows from replacing it alike.
unreplaceable_settings() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  cp "$dir/Skeinward.prefs" "$dir/before.prefs"
  start; wait_window
  feed "$a"
  poke hold-file "$(winpath "$dir/Skeinward.prefs")" 6000 >"$dir/held" &
  local holder=$!
  for _ in $(seq 100); do [[ -s "$dir/held" ]] && break; sleep 0.05; done
  poke close >/dev/null
  poke wait-window Error 10000 >/dev/null || fail "no Error box"
  text=$(poke message-text Error)
  [[ $text == "Can't create ini file. Your program setting's are stored" ]] || fail "error text: $text"
  poke dismiss Error >/dev/null
  finish 0
  wait "$holder"
  cmp -s "$dir/Skeinward.prefs" "$dir/before.prefs" || fail "the settings file changed"
  expect_file "$dir/logs/$day/12.log" lines "$a"
  expect_file "$dir/logs/$day/12-Statistics.txt" lines "${a:0:16} Total 1 transmitted 1 not transmitted 0"
}

# The base directory's parent is missing at first: the record waits, nothing is made elsewhere,
# and it is written once in the right place when the folder appears.
unreachable_base_directory() {
  setup
  base="$(winpath "$dir/later/logs")\\"
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  feed "$a"
  [[ -e "$dir/later" ]] && fail "the base's parent was made"
  mkdir "$dir/later"
  sleep 0.5
  poke close >/dev/null
  finish 0
  expect_file "$dir/later/logs/$day/12.log" lines "$a"
  [[ -z $(find "$dir" -name '12.log' -not -path "$dir/later/*") ]] || fail "a log elsewhere"
}

# The notification area started anew (its process ended and came back): the icon is put back.
tray_icon_after_taskbar_created() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  poke tray-icon-shown >/dev/null || fail "no tray icon at the start"
  poke tray-icon-gone >/dev/null || fail "the icon could not be taken away"
  poke tray-icon-shown >/dev/null && fail "the icon stayed"
  poke taskbar-created >/dev/null
  sleep 0.5
  poke tray-icon-shown >/dev/null || fail "the icon was not put back"
  poke close >/dev/null
  finish 0
}

# The session ends in the middle of a fast feed: every record logged so far is on disk once, in
# the order fed, counted by the exit line, and the last of them is the saved Last. (Under a busy
# Wine a record may pass between two polls; that is no record accepted and lost.)
end_of_session_during_a_fast_feed() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  "$wine" "$feed_exe" --generate --count 300 --per-hour 300 --start "2026-12-11 12" --hold 0 \
    --block skein-wine-generate --print 2>/dev/null | tr -d '\r' >"$dir/texts"
  start; wait_window
  "$wine" "$feed_exe" --stdin --hold 40 <"$dir/texts" >/dev/null 2>&1 &
  local feeder=$!
  sleep 3
  poke end-session >/dev/null || fail "end-session"
  finish any
  wait "$feeder"
  tr -d '\r' <"$dir/logs/$day/12.log" >"$dir/logged"
  local count last
  count=$(wc -l <"$dir/logged")
  last=$(tail -n 1 "$dir/logged")
  ((count > 10)) || fail "only $count records logged before the end of the session"
  [[ $(sort "$dir/logged" | uniq -d) == "" ]] || fail "a record logged twice"
  # In the order fed: the records' sequence numbers only grow.
  cut -c21-27 "$dir/logged" | sort -c 2>/dev/null || fail "the log is not in the order fed"
  grep -qxFf "$dir/logged" "$dir/texts" || fail "a logged line that was never fed"
  grep -q " Total $((count - 2)) transmitted " "$dir/logs/$day/12-Statistics.txt" ||
    fail "the exit line does not count the $count logged records: $(tr -d '\r' <"$dir/logs/$day/12-Statistics.txt")"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$last"
}

# Waits until the file $1 holds a line $2, as a helper started in the background writes it.
# (Not through a pipe: its end would hold the line back until the helper ends.)
wait_line() {
  for _ in $(seq 200); do tr -d '\r' <"$1" 2>/dev/null | grep -qx "$2" && return 0; sleep 0.05; done
  return 1
}

# Another kind of object holds the channel's name: the label says so, the program keeps running,
# and takes the channel once the name is free.
channel_name_held() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  # Long enough for the program to start while the name is held, however slow Wine is to start.
  "$wine" "$poke_exe" hold-name 10000 >"$dir/holder.txt" 2>/dev/null &
  local holder=$!
  wait_line "$dir/holder.txt" held || fail "the name was not held"
  start; wait_window
  local label="" channel
  channel="Record channel $("$wine" "$feed_exe" --channel-name 2>/dev/null | tr -d '\r')"
  for _ in $(seq 60); do
    label=$(poke label)
    [[ $label == "$channel "* ]] && break
    sleep 0.1
  done
  [[ $label == "$channel is held by another kind of object; trying again every second" ]] ||
    fail "label: $label"
  wait "$holder"
  for _ in $(seq 60); do
    [[ $(poke label) == "$channel is open; capturing" ]] && break
    sleep 0.1
  done
  [[ $(poke label) == "$channel is open; capturing" ]] ||
    fail "not taken once free: $(poke label)"
  feed "$a"
  poke close >/dev/null
  finish 0
  expect_file "$dir/logs/$day/12.log" lines "$a"
}

# "Open logfile" starts the system's notepad, never a notepad.exe that someone put in the day
# directory, the directory the viewer is started in. The planted one is a copy of the program:
# started, it would write its first-run settings beside itself.
notepad_from_the_system() {
  setup
  saved_settings "$base" "" >"$dir/Skeinward.prefs"
  start; wait_window
  feed "$a"
  poke menu 7 >/dev/null; sleep 0.3
  cp "$program_exe" "$dir/logs/$day/notepad.exe"
  poke menu 5 >/dev/null
  sleep 3
  [[ -e "$dir/logs/$day/Skeinward.prefs" ]] && fail "the planted notepad.exe was started"
  poke exists "12.log - Notepad" >/dev/null || fail "the system's notepad did not open the log"
  poke close >/dev/null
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
    poke wait-window SkeinerWard 20000 >/dev/null || fail "$argument: no message box"
    text=$(poke message-text SkeinerWard)
    [[ $text == "$expected"* ]] || fail "$argument: the box says: $text"
    poke dismiss SkeinerWard >/dev/null
    finish "$code"
    [[ $(ls "$dir") == $'SkeinerWard.exe\nlogs' ]] || fail "$argument: beside the program: $(ls "$dir")"
  done
}

run "arguments: /?, --help and --version answered, others refused, nothing written" arguments_answered
run "worked sequence through the real channel, ended by WM_CLOSE" worked_sequence
run "Write to disk, then Quit" write_to_disk_and_quit
run "minimise hides, tray left press restores, right press does nothing" minimise_and_tray
run "Open logfile without a log warns" open_logfile_without_log
run "first run: first-run settings, chooser cancelled, exit code 78" first_run_cancelled
run "WM_ENDSESSION loses nothing" end_of_session
run "the log held by another writer: retried, then written once" log_held_by_another_writer
run "a settings file that cannot be replaced: the Error box, then a clean end" unreplaceable_settings
run "an unreachable base directory that becomes reachable" unreachable_base_directory
run "the tray icon comes back after TaskbarCreated" tray_icon_after_taskbar_created
run "the end of the session in the middle of a fast feed" end_of_session_during_a_fast_feed
run "a relative base directory, a day change within the hour, Open logfile" relative_base_and_open_logfile
run "the channel's name held by another object: said in the label, taken when free" channel_name_held
run "Open logfile starts the system's notepad, not one in the day directory" notepad_from_the_system

echo "wine scenarios: $passed passed, $failed failed"
((failed == 0))
