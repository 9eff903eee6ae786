#!/usr/bin/env bash
# Differential check: skein-feed publishes a generated stream through the real channel, the real
# program logs it, and an independent model of the capture rules computes the tree it must leave.
#
# The stream is two halves: the second starts 24 hours after the first one's last hour, so it
# begins with the same hour of a later day. Every third record ends in a blank, and the program is
# closed and started again once, with such a record still in the block.
# Usage: differential.sh PROGRAM FEED [COUNT] [PER_HOUR] [HOLD_MS] [START]
set -euo pipefail
program=$1 feed=$2 count=${3:-2000} per_hour=${4:-70} hold=${5:-30} start=${6:-"2026-12-30 20"}
here=$(cd "$(dirname "$0")" && pwd)
checker=$here/../../tools/skein-check/skein_check.py
channel=/dev/shm/KVOR_300871_140263_GATE1

work=$(mktemp -d /tmp/skein-differential.XXXXXX)
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
  rm -f "$channel" "/dev/shm/skein-differential-$$"
}
trap cleanup EXIT

cp "$program" "$work/skeinerward"
mkdir "$work/logs"
printf '[Setting]\r\nDirectory = %s/\r\n' "$work/logs" >"$work/Skeinward.prefs"

# One half of the stream, generated into a block of its own. "10 " as the flags makes every third
# record end in a blank.
generate() { # count start
  "$feed" --generate --count "$1" --per-hour "$per_hour" --start "$2" --seed "$$" \
    --transmitted "10 " --hold 0 --block "/skein-differential-$$" --print
}
first_half=$((count / 2))
generate "$first_half" "$start" >"$work/texts"
last=$(tail -n 1 "$work/texts")
later=$(date -u -d "${last:0:13}:00 UTC + 24 hours" '+%Y-%m-%d %H')
generate "$((count - first_half))" "$later" >>"$work/texts"

# The restart comes after the first record ending in a blank from a quarter of the stream on.
restart_at=$(awk -v from=$((count / 4)) 'NR >= from && / $/ { print NR; exit }' "$work/texts")

start_program() {
  "$work/skeinerward" </dev/null >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  # Its first poll must read the text the block holds now: wait for the capture thread.
  for _ in $(seq 500); do
    (($(ls "/proc/$pid/task" 2>/dev/null | wc -l) >= 2)) && break
    sleep 0.01
  done
  sleep 0.2
}
stop_program() {
  kill -TERM "$pid" 2>/dev/null || echo "the program had ended before it was told to"
  local rc=0
  wait "$pid" || rc=$?
  pid=""
  [[ $rc -eq 0 ]] || {
    echo "program exit code: $rc"
    cat "$work/stderr"
    exit 1
  }
}
feed_lines() { # first last
  sed -n "$1,$2p" "$work/texts" | "$feed" --stdin --hold "$hold"
}

# The first text is in the channel before the program starts, so its first poll reads it.
rm -f "$channel"
head -n 1 "$work/texts" | "$feed" --stdin --hold 0
start_program
started=$(date +%s%N)
feed_lines 2 "$restart_at"
sleep 0.1
stop_program
start_program
feed_lines $((restart_at + 1)) "$count"
sleep 0.1
stop_program
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "fed $count texts held ${hold} ms each in ${elapsed_ms} ms; restarted after text $restart_at;" \
  "the second half starts at $later"
python3 "$checker" "$work/logs" "$work/texts" --exit-summary --settings "$work/Skeinward.prefs" \
  --restart-after "$restart_at"
