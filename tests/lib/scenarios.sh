# The scenarios every front end of the window must pass, written once over a handful of verbs that
# each driver (tests/wine for Windows, tests/qt for the Linux desktop) implements in its own way.
# Sourced, not run, after the driver defined:
#   feed_command         array: skein-feed, as the driver starts it
#   setup                a fresh program directory `dir` with an empty channel; sets `logs`, the
#                        base directory, and `base`, its spelling in the settings file
#   base_for PATH        the settings file's spelling of the base directory PATH
#   start                start the program in `dir`
#   wait_window          wait until the main window shows (fails and returns 1 when it does not)
#   menu ITEM            choose ITEM of the window's menu, found by its text
#   tray_press left|right
#   tray_menu ITEM       open the tray icon's menu with a right press and choose ITEM
#   popup_open           whether a menu of the program's is open
#   popup_escape         press Escape in it
#   minimise             minimise the window as its title bar does
#   window_state         print "shown" or "hidden" (minimised into the tray)
#   close_window         the close request a user makes
#   label_shows TEXT     whether the label shows TEXT, waiting a while for it
#   dismiss_box TITLE TEXT  wait for the message box TITLE, check it says TEXT (where the driver
#                        can read it), press OK
#   no_log_warning       print what "Open logfile" says when the hour has no log
#   cancel_chooser       wait for the folder chooser of the first start and cancel it
#   finish CODE          wait for the program's end and check its exit code ("any" takes every)
# and `waits`, how many times a wait polls every 50 ms.

# shellcheck source=scenario_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/scenario_checks.sh"

passed=0 failed=0
run() { # name function
  scenario_ok=1
  echo "--- $1"
  "$2"
  after_scenario
  if ((scenario_ok)); then passed=$((passed + 1)); echo "    ok"; else failed=$((failed + 1)); fi
}
summary() { # driver name
  echo "$1 scenarios: $passed passed, $failed failed"
  ((failed == 0))
}

feed() { printf '%s\n' "$@" | "${feed_command[@]}" --stdin --hold 150 >/dev/null 2>&1; }
# The block outlives every program that opens it: what an earlier run left there goes.
clear_channel() {
  local why
  why=$("${feed_command[@]}" --clear 2>&1 >/dev/null) || fail "the channel was not emptied: $why"
}

wait_file() { # path: it exists
  for _ in $(seq "$waits"); do [[ -f $1 ]] && return 0; sleep 0.05; done
  return 1
}
# The program writes on its own thread: what a command leads to reaches the disk a moment later.
expect_file_soon() { # path command args...
  for _ in $(seq "$waits"); do cmp -s "$1" <("${@:2}") 2>/dev/null && return; sleep 0.05; done
  expect_file "$@"
}
wait_window_state() { # shown | hidden
  for _ in $(seq "$waits"); do [[ $(window_state) == "$1" ]] && return 0; sleep 0.05; done
  return 1
}
wait_popup_closed() {
  for _ in $(seq "$waits"); do popup_open || return 0; sleep 0.05; done
  return 1
}
# The record is taken and its hour's log made, but the line waits in the program's buffer.
expect_held_in_the_buffer() { # log
  wait_file "$1" && [[ ! -s $1 ]] || fail "the line is not held in the buffer"
}
# Settings naming the base directory and no last record yet.
fresh_settings() { saved_settings "$base" "" >"$dir/Skeinward.prefs"; }

a=$(record 2026-12-11 12 1 a) b=$(record 2026-12-11 12 0 b) c=$(record 2026-12-11 13 1 c)
day=2026/12/11
statistics_of_a="${a:0:16} Total 1 transmitted 1 not transmitted 0"

# The example of the record rules: a repeated record is taken once, the hour's change closes the
# statistics with the exit line's count, and the close request saves the last record.
worked_sequence() {
  setup
  fresh_settings
  start; wait_window || return
  feed "$a" "$a" "$b" "$c"
  label_shows "${c:0:30}" || fail "the label does not show the last record"
  close_window
  finish 0
  expect_file "$logs/$day/12.log" lines "$a" "$b"
  expect_file "$logs/$day/12-Statistics.txt" lines \
    "2026-12-11 12:00 total 2 transmitted 1 not transmitted 1" \
    "2026-12-11 13:00 Total 0 transmitted 0 not transmitted 0"
  expect_file "$logs/$day/13.log" lines "$c"
  expect_file "$logs/$day/13-Statistics.txt" lines "${c:0:16} Total 1 transmitted 1 not transmitted 0"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$c"
}

write_to_disk_and_quit() {
  setup
  fresh_settings
  start; wait_window || return
  label_shows "" || fail "the label is not empty at the start"
  feed "$a"
  expect_held_in_the_buffer "$logs/$day/12.log"
  menu "Write to disk"
  expect_file_soon "$logs/$day/12.log" lines "$a"
  menu Quit
  finish 0
  expect_file "$logs/$day/12-Statistics.txt" lines "$statistics_of_a"
  # Quit saves as the close request does, so a restart with the record still in the block does
  # not log it again.
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

# Minimised, the window goes into the tray; a right press on the icon opens its menu and leaves
# the window there, Escape closes the menu, a left press brings the window back.
minimise_and_tray() {
  setup
  fresh_settings
  start; wait_window || return
  [[ $(window_state) == shown ]] || fail "not shown at the start: $(window_state)"
  minimise
  wait_window_state hidden || fail "the minimised window is not hidden: $(window_state)"
  tray_press right
  popup_open || fail "no menu on a right press"
  [[ $(window_state) == hidden ]] || fail "a right press showed the window: $(window_state)"
  popup_escape
  wait_popup_closed || fail "Escape left the menu open"
  tray_press left
  wait_window_state shown || fail "a left press did not restore the window: $(window_state)"
  close_window
  finish 0
}

# The tray icon's menu holds the window's commands; choosing one leaves the hidden window hidden.
tray_menu_commands() {
  setup
  fresh_settings
  start; wait_window || return
  feed "$a"
  expect_held_in_the_buffer "$logs/$day/12.log"
  minimise
  wait_window_state hidden || fail "the minimised window is not hidden: $(window_state)"
  tray_menu "Write to disk"
  expect_file_soon "$logs/$day/12.log" lines "$a"
  wait_popup_closed || fail "the menu stayed open after the choice"
  [[ $(window_state) == hidden ]] || fail "the menu showed the window: $(window_state)"
  tray_menu Quit
  finish 0
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

open_logfile_without_a_log() {
  setup
  fresh_settings
  start; wait_window || return
  menu "Open logfile"
  dismiss_box Warning "$(no_log_warning)"
  close_window
  finish 0
}

# Cancelled, the first start's folder chooser leaves the first-run settings to be filled in, and
# the program ends for want of a base directory (EX_CONFIG).
first_run_cancelled() {
  setup
  start
  cancel_chooser
  finish 78
  expect_file "$dir/Skeinward.prefs" first_run_settings
}

# The base directory's parent is missing at first: the record waits, nothing is made elsewhere,
# and it is written once in the right place when the folder appears.
unreachable_base_directory() {
  setup
  base=$(base_for "$dir/later/logs")
  fresh_settings
  start; wait_window || return
  feed "$a"
  [[ -e "$dir/later" ]] && fail "the base's parent was made"
  mkdir "$dir/later"
  wait_file "$dir/later/logs/$day/12.log" || fail "no log once the folder is there"
  close_window
  finish 0
  expect_file "$dir/later/logs/$day/12.log" lines "$a"
  [[ -z $(find "$dir" -name '12.log' -not -path "$dir/later/*") ]] || fail "a log elsewhere"
}

run_common_scenarios() {
  run "worked sequence through the real channel, ended by the close request" worked_sequence
  run "an empty label, Write to disk, then Quit, from the menu" write_to_disk_and_quit
  run "minimise hides; tray right press opens the menu, Escape closes it, left press restores" \
    minimise_and_tray
  run "the tray icon's menu: Write to disk, Quit" tray_menu_commands
  run "Open logfile without a log warns" open_logfile_without_a_log
  run "first run: first-run settings, chooser cancelled, exit code 78" first_run_cancelled
  run "an unreachable base directory that becomes reachable" unreachable_base_directory
}
