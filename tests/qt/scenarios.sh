#!/usr/bin/env bash
# Runs the desktop program under an X server of its own, with a window manager (jwm) and a tray
# host (trayer), drives it with xdotool like a user, and checks what it leaves on disk byte for
# byte: the scenarios every front end passes (tests/lib/scenarios.sh) and those of the desktop.
# Usage: scenarios.sh skeinerward skein-feed skeinerward-desktop menu_keys
set -uo pipefail
# Every wait for the display, the window manager or the program polls every 50 ms for up to 30 s:
# long for a quiet machine, and what a machine busy with other builds may need.
waits=600

program_exe=$1 feed_exe=$2 desktop_exe=$3 menu_keys_exe=$4
for tool in Xvfb jwm trayer xdotool xwininfo xprop import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; echo "qt scenarios: 0 passed, 1 failed"; exit 1; }
done
work=$(mktemp -d /tmp/skein-qt.XXXXXX)
helpers=()
program_pid=""

cleanup() {
  [[ -n "$program_pid" ]] && kill -9 "$program_pid" 2>/dev/null
  # The record channel outlives the run: nothing of ours is left in it for the next program.
  clear_channel
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Nothing of the desktop this may run on leaks in: no session bus (the icon goes to the XEmbed
# tray), no platform or theme choice, a home of its own for what Qt's file dialog remembers.
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME SESSION_MANAGER WAYLAND_DISPLAY
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# "Open logfile" starts this instead of the desktop's viewer: it writes down its arguments.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" >"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
helpers+=($!)
exec 3>&-
for _ in $(seq "$waits"); do [[ -s "$work/display" ]] && break; sleep 0.05; done
display=$(head -n 1 "$work/display")
[[ -n "$display" ]] || { echo "Xvfb did not start"; echo "qt scenarios: 0 passed, 1 failed"; exit 1; }
export DISPLAY=":$display"

# A task bar for minimised windows and no tray of jwm's own: trayer is the notification area.
cat >"$work/jwmrc" <<'JWM'
<?xml version="1.0"?>
<JWM>
  <Tray x="0" y="-1" height="24" autohide="off"><TaskList maxwidth="200"/></Tray>
  <FocusModel>click</FocusModel>
  <Desktops width="1" height="1"/>
</JWM>
JWM
wm_pid=""
start_window_manager() {
  # Like the tray host, a window manager that did not stay up is started again.
  for _ in 1 2 3; do
    jwm -f "$work/jwmrc" >/dev/null 2>&1 &
    wm_pid=$!
    helpers+=("$wm_pid")
    for _ in $(seq "$waits"); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
    kill -0 "$wm_pid" 2>/dev/null && return
  done
}
start_window_manager
trayer_pid=""
start_trayer() {
  # A busy machine can lose a tray host at its start; one that did not stay up is started again.
  for _ in 1 2 3; do
    trayer --edge top --align right --widthtype pixel --width 120 --height 32 >/dev/null 2>&1 &
    trayer_pid=$!
    helpers+=("$trayer_pid")
    for _ in $(seq "$waits"); do xdotool search --name '^panel$' >/dev/null 2>&1 && break; sleep 0.05; done
    sleep 0.3
    kill -0 "$trayer_pid" 2>/dev/null && return
  done
}
start_trayer

feed_command=("$feed_exe")
# shellcheck source=../lib/scenarios.sh
source "$(dirname "$0")/../lib/scenarios.sh"

# A fresh program directory with its own settings; the logs go below it, in a folder whose name
# has a space.
runs=0
setup() {
  runs=$((runs + 1))
  dir=$work/run$runs
  mkdir -p "$dir/log tree"
  cp "$program_exe" "$dir/skeinerward"
  cp "$desktop_exe" "$dir/skeinerward-desktop"
  logs=$dir/log\ tree
  base=$(base_for "$logs")
  clear_channel
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "    the window manager had ended; it is started again"
    start_window_manager
  fi
}
base_for() { printf '%s/' "$1"; }
# Started in its own directory: with no base directory a record would be logged below the
# current one.
start() {
  (cd "$dir" && exec ./skeinerward </dev/null >stdout 2>stderr) &
  program_pid=$!
}
finish() { # expected exit code
  local rc=0
  for _ in $(seq "$waits"); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "still running"; kill -9 "$program_pid"; fi
  wait "$program_pid"; rc=$?
  program_pid=""
  [[ $rc == "$1" ]] || fail "exit code $rc, expected $1"
}

# The main window: the one titled "SkeinerWard" whose size is fixed (the tray icon's window
# shares the title). The width follows the desktop's font.
window=""
find_window() {
  local id
  for id in $(xdotool search --name '^SkeinerWard$' 2>/dev/null); do
    if [[ $(fixed_size "$id") == yes ]]; then window=$id; return 0; fi
  done
  return 1
}
fixed_size() { # window: yes when its minimum and maximum sizes are one size
  local hints min max
  hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
  min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
  [[ -n $min && $min == "$max" ]] && echo yes
}
client_width() { xwininfo -id "$window" | sed -n 's/.*Width: *//p'; }
wait_window() {
  window=""
  for _ in $(seq "$waits"); do
    find_window && [[ $(map_state) == IsViewable ]] && break
    sleep 0.05
  done
  [[ -n "$window" && $(map_state) == IsViewable ]] || { fail "no window"; return 1; }
  sleep 0.3
}
map_state() { xwininfo -id "$window" 2>/dev/null | sed -n 's/.*Map State: //p'; }
# The client area's top-left on the screen, and the frame's extents left, right, top, bottom.
client_origin() { xwininfo -id "$window" | sed -n 's/.*Absolute upper-left [XY]: *//p' | paste -sd' '; }
# The window manager sets them a moment after the window is mapped; a busy machine makes that
# moment longer.
frame_extents() {
  local extents=""
  for _ in $(seq "$waits"); do
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null)
    [[ $extents == *=* ]] && break
    sleep 0.05
  done
  # Nothing when the window manager never framed the window: the caller says so.
  [[ $extents == *=* ]] && sed 's/.*= //; s/,//g' <<<"$extents"
}
in_task_bar() { xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$window")"; }
dialog_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
wait_dialog() { # title: a window with that title is shown
  for _ in $(seq "$waits"); do
    dialog_shown "$1" && { sleep 0.4; return 0; }
    sleep 0.05
  done
  return 1
}
wait_state() { # state: the main window reaches it
  for _ in $(seq "$waits"); do [[ $(map_state) == "$1" ]] && return 0; sleep 0.05; done
  return 1
}

# The window's menu is opened on its title "Program" and walked with the keys that reach the item
# in the menu description, as a user walks it.
menu() { # item
  local x y
  read -r x y < <(client_origin)
  xdotool mousemove $((x + 20)) $((y + 9)) click 1
  wait_popup || { fail "the menu did not open"; return; }
  choose "$1"
}
choose() { # item: in the menu just opened
  local keys key
  keys=$("$menu_keys_exe" "$1") || { fail "no menu item $1"; return; }
  for key in $keys; do xdotool key "${key^}"; sleep 0.15; done
  sleep 0.4
}
tray_press() { # left | right
  case $1 in
    left) tray_click 1 ;;
    right) tray_click 3; wait_popup ;;
  esac
}
tray_menu() { # item
  tray_press right || { fail "no menu on a right press"; return; }
  choose "$1"
}
popup_open() { popup_shown; }
popup_escape() { xdotool key Escape; }
minimise() { xdotool windowminimize "$window"; }
window_state() {
  case $(map_state) in
    IsViewable) xprop -id "$window" _NET_WM_STATE | grep -q HIDDEN && echo minimised || echo shown ;;
    IsUnMapped) echo hidden ;;
    *) map_state ;;
  esac
}
close_window() { close_button; }
# The label's text cannot be read from outside; what shows is whether it holds any: 1 colour in its
# part of the client area while it is empty.
label_shows() { # text
  local want=1
  [[ -n $1 ]] && want=some
  for _ in $(seq "$waits"); do
    if [[ $want == 1 ]]; then [[ $(label_colours) == 1 ]] && return 0
    else (($(label_colours) > 1)) && return 0; fi
    sleep 0.05
  done
  return 1
}
dismiss_box() { # title text: the text is Qt's to draw and cannot be read from outside
  wait_dialog "$1" || { fail "no $1 box"; return; }
  xdotool key Return
  for _ in $(seq "$waits"); do dialog_shown "$1" || return; sleep 0.05; done
  fail "the $1 box stays"
}
no_log_warning() { :; } # not read here
cancel_chooser() {
  wait_dialog SkeinWard || { fail "no folder chooser with the prompt SkeinWard"; return; }
  find_window && fail "the window came before the folder chooser"
  xdotool key Escape
}
after_scenario() {
  [[ -n "$program_pid" ]] && { kill -9 "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; program_pid=""; }
}

# A menu popup: a window of the program's that is neither the main window nor the tray icon.
popup_shown() {
  local id
  for id in $(xdotool search --onlyvisible --class '^skeinerward$' 2>/dev/null); do
    [[ $id == "$window" ]] && continue
    xwininfo -id "$id" 2>/dev/null | grep -Eq 'geometry 22x' || return 0
  done
  return 1
}
wait_popup() {
  for _ in $(seq "$waits"); do
    popup_shown && { sleep 0.1; return 0; }
    sleep 0.05
  done
  return 1
}
close_button() { # jwm draws it at the right end of the title bar
  local x y left right top bottom
  read -r x y < <(client_origin)
  read -r left right top bottom < <(frame_extents)
  [[ -n $top ]] || { fail "the window manager did not frame the window: no close button"; return; }
  xdotool mousemove $((x + $(client_width) + right - 18)) $((y - top + 11)) click 1
}
tray_icon() { # the icon's window inside trayer's panel
  xdotool search --class '^skeinerward$' 2>/dev/null | while read -r id; do
    xwininfo -id "$id" | grep -q 'geometry 22x' && echo "$id"
  done | head -n 1
}
# The icon's window, once the tray host has embedded it: that takes a moment on a busy machine.
wait_tray_icon() {
  for _ in $(seq "$waits"); do [[ -n $(tray_icon) ]] && break; sleep 0.05; done
  tray_icon
}
tray_click() { # button
  local id x y place="" _
  id=$(wait_tray_icon)
  [[ -n "$id" ]] || { fail "no tray icon"; return; }
  # A window that just left the task bar has the panel lay its icons out again, later on a busy
  # machine: the press goes where the icon has stayed for a moment.
  for _ in $(seq 50); do
    read -r x y < <(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left [XY]: *//p' | paste -sd' ')
    [[ "$x $y" == "$place" ]] && break
    place="$x $y"
    sleep 0.2
  done
  xdotool mousemove $((x + 11)) $((y + 11)) click "$1"
}
# Colours in the label's part of the client area: 1 while the label is empty.
label_colours() {
  local x y
  read -r x y < <(client_origin)
  import -window root -crop "$(client_width)x36+$x+$((y + 22))" "$work/label.png" 2>/dev/null
  convert "$work/label.png" -format %k info: 2>/dev/null
}

window_and_tray() {
  setup
  fresh_settings
  start; wait_window || return
  [[ $(xdotool getwindowname "$window") == SkeinerWard ]] || fail "title $(xdotool getwindowname "$window")"
  local x y left right top bottom
  read -r x y < <(client_origin)
  read -r left right top bottom < <(frame_extents)
  [[ -n $top ]] || { fail "the window manager did not frame the window"; return; }
  [[ "$((x - left)),$((y - top))" == "200,100" ]] || fail "frame at $((x - left)),$((y - top))"
  [[ $(fixed_size "$window") == yes ]] || fail "resizable: $(xprop -id "$window" WM_NORMAL_HINTS)"
  (($(client_width) >= 205)) || fail "narrower than on Windows: $(client_width)"
  in_task_bar || fail "not in the task bar"
  [[ -n $(wait_tray_icon) ]] || fail "no icon in the tray"
  [[ $(label_colours) == 1 ]] || fail "the label is not empty at the start"
  [[ -s "$dir/stderr" ]] && fail "stderr: $(head -c 300 "$dir/stderr")"
  menu Quit
  finish 0
}

# Into the tray and back, as the task bar sees it: the hidden window leaves it, the restored one is
# in it again, at the place it had.
tray_and_task_bar() {
  setup
  fresh_settings
  start; wait_window || return
  local before
  before=$(client_origin)
  minimise
  wait_window_state hidden || fail "the minimised window is not hidden: $(window_state)"
  in_task_bar && fail "the hidden window is still in the task bar"
  tray_press left
  wait_window_state shown || fail "a left press did not restore the window: $(window_state)"
  in_task_bar || fail "restored but not in the task bar"
  [[ $(client_origin) == "$before" ]] || fail "restored at $(client_origin), was at $before"
  close_window
  finish 0
}

minimise_without_a_tray() {
  setup
  fresh_settings
  start; wait_window || return
  kill "$trayer_pid"
  for _ in $(seq "$waits"); do xdotool search --name '^panel$' >/dev/null 2>&1 || break; sleep 0.05; done
  sleep 0.3
  minimise
  local iconic=0
  for _ in $(seq "$waits"); do xprop -id "$window" WM_STATE | grep -q Iconic && { iconic=1; break; }; sleep 0.05; done
  ((iconic)) || fail "not minimised"
  in_task_bar || fail "hidden with no tray icon to bring it back"
  start_trayer
  [[ -n $(wait_tray_icon) ]] || fail "the icon did not come to the new tray"
  xdotool windowactivate "$window" 2>/dev/null
  wait_state IsViewable || fail "not restored from the task bar"
  sleep 0.3
  xdotool windowminimize "$window"
  wait_state IsUnMapped && sleep 0.3
  in_task_bar && fail "the new tray is there, yet the minimised window was not hidden"
  tray_click 1
  wait_state IsViewable || fail "a left press did not restore the window"
  close_button
  finish 0
}

directory_then_open_logfile() {
  setup
  fresh_settings
  mkdir "$dir/other tree"
  start; wait_window || return
  menu Directory
  if wait_dialog SkeinWard; then
    # With the trailing "/" no completion pops up to take the Return.
    xdotool key ctrl+a
    xdotool type --delay 10 "$dir/other tree/"
    sleep 0.3
    xdotool key Return
  else
    fail "no folder chooser titled SkeinWard"
  fi
  for _ in $(seq "$waits"); do dialog_shown SkeinWard || break; sleep 0.05; done
  feed "$a"
  menu "Write to disk"
  menu "Open logfile"
  wait_file "$work/opened" && [[ $(cat "$work/opened") == "$(printf '1\n%s' "$dir/other tree//$day/12.log")" ]] ||
    fail "the viewer got: $(cat "$work/opened" 2>/dev/null)"
  rm -f "$work/opened"
  close_button
  finish 0
  expect_file "$dir/other tree/$day/12.log" lines "$a"
  [[ -e "$logs/$day" ]] && fail "the old tree got a log"
  expect_file "$dir/Skeinward.prefs" saved_settings "$dir/other tree/" "$a"
}

close_signal_while_the_chooser_is_open() {
  setup
  fresh_settings
  start; wait_window || return
  feed "$a"
  menu Directory
  wait_dialog SkeinWard || fail "no folder chooser"
  kill -TERM "$program_pid"
  finish 0
  expect_file "$logs/$day/12.log" lines "$a"
  expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
}

headless_without_a_display() {
  local display_value
  for display_value in unset ":$((display + 40))"; do
    setup
    fresh_settings
    if [[ $display_value == unset ]]; then
      (cd "$dir" && exec env -u DISPLAY ./skeinerward </dev/null >stdout 2>stderr) &
    else
      (cd "$dir" && DISPLAY=$display_value exec ./skeinerward </dev/null >stdout 2>stderr) &
    fi
    program_pid=$!
    feed "$a"
    kill -0 "$program_pid" 2>/dev/null || fail "DISPLAY $display_value: ended by itself"
    kill -TERM "$program_pid"
    finish 0
    [[ -s "$dir/stderr" ]] && fail "DISPLAY $display_value: stderr: $(head -c 300 "$dir/stderr")"
    expect_file "$logs/$day/12.log" lines "$a"
    expect_file "$dir/Skeinward.prefs" saved_settings "$base" "$a"
  done
}

run "window: title, place, fixed size, task bar, tray icon, empty label; Quit" window_and_tray
run_common_scenarios
run "the hidden window leaves the task bar and comes back at its place" tray_and_task_bar
run "no tray: the minimised window stays in the task bar; a new tray gets the icon" minimise_without_a_tray
run "Directory moves the log, Open logfile starts the viewer" directory_then_open_logfile
run "SIGTERM while the folder chooser is open" close_signal_while_the_chooser_is_open
run "no display: headless, quiet, SIGTERM saves" headless_without_a_display

summary qt
