#!/usr/bin/env bash
# Differential check of the Windows program under Wine: skein-feed.exe publishes a generated
# stream through the real named mapping, SkeinerWard.exe logs it and is closed with the window's
# close request, and the same independent model as on Linux computes the tree it must leave.
#
# The stream is two halves: the second starts 24 hours after the first one's last hour, so it
# begins with the same hour of a later day. Every third record ends in a blank, and the program is
# closed and started again once, with such a record still in the block.
# Usage: differential.sh SkeinerWard.exe skein-feed.exe skein-poke.exe [COUNT] [PER_HOUR] [HOLD_MS]
set -uo pipefail
program_exe=$1 feed_exe=$2 poke_exe=$3 count=${4:-2000} per_hour=${5:-70} hold=${6:-30}
here=$(cd "$(dirname "$0")" && pwd)
checker=$here/../../tools/skein-check/skein_check.py
start="2026-12-30 20"

work=$(mktemp -d /tmp/skein-wine-differential.XXXXXX)
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"
program_pid=""
cleanup() {
  [[ -n "$program_pid" ]] && kill -KILL "$program_pid" 2>/dev/null
  wine_session_end
  rm -rf "$work"
}
trap cleanup EXIT
wine_session_start

poke() { "$wine" "$poke_exe" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
feed() { "$wine" "$feed_exe" "$@" 2>/dev/null; }

mkdir "$work/app" "$work/logs"
cp "$program_exe" "$work/app/SkeinerWard.exe"
printf '[Setting]\r\nDirectory = %s\\\r\n' "$(winpath "$work/logs")" >"$work/app/Skeinward.prefs"

generate() { # count start
  feed --generate --count "$1" --per-hour "$per_hour" --start "$2" --seed "$$" \
    --transmitted "10 " --hold 0 --block "skein-differential-$$" --print
}
first_half=$((count / 2))
generate "$first_half" "$start" >"$work/texts"
last=$(tail -n 1 "$work/texts")
later=$(date -u -d "${last:0:13}:00 UTC + 24 hours" '+%Y-%m-%d %H')
generate "$((count - first_half))" "$later" >>"$work/texts"
[[ $(wc -l <"$work/texts") -eq $count ]] || { echo "the stream could not be generated"; exit 1; }
restart_at=$(awk -v from=$((count / 4)) 'NR >= from && / $/ { print NR; exit }' "$work/texts")

start_program() {
  "$wine" "$work/app/SkeinerWard.exe" >/dev/null 2>&1 &
  program_pid=$!
  poke wait-window SkeinerWard 30000 >/dev/null || { echo "no window"; exit 1; }
  # The capture thread starts with the window; give its first poll the text the block holds now.
  sleep 0.5
}
stop_program() {
  poke close >/dev/null || { echo "no window to close"; exit 1; }
  local rc=0
  for _ in $(seq 400); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$program_pid" || rc=$?
  program_pid=""
  [[ $rc -eq 0 ]] || { echo "program exit code: $rc"; exit 1; }
}
feed_lines() { # first last
  sed -n "$1,$2p" "$work/texts" | feed --stdin --hold "$hold" >/dev/null
}

# The first text is in the channel before the program starts, so its first poll reads it. The
# mapping lives as long as a process holds it: a writer stays in the background meanwhile.
head -n 1 "$work/texts" | feed --stdin --hold 600000 >/dev/null &
keeper=$!
sleep 1
start_program
started=$(date +%s%N)
feed_lines 2 "$restart_at"
sleep 0.1
stop_program
start_program
feed_lines $((restart_at + 1)) "$count"
sleep 0.1
stop_program
kill "$keeper" 2>/dev/null
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "fed $count texts held ${hold} ms each in ${elapsed_ms} ms; restarted after text $restart_at;" \
  "the second half starts at $later"
python3 "$checker" "$work/logs" "$work/texts" --exit-summary --settings "$work/app/Skeinward.prefs" \
  --restart-after "$restart_at"
