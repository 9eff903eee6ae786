#!/usr/bin/env bash
# Differential check of the Linux program: skein-feed publishes the generated stream through the
# real channel, and the program is closed with SIGTERM. The stream and the check are in
# ../lib/differential_stream.sh.
# Usage: differential.sh PROGRAM FEED [COUNT] [PER_HOUR] [HOLD_MS] [START]
set -euo pipefail
program=$1 feed_exe=$2 count=${3:-2000} per_hour=${4:-70} hold=${5:-30} start=${6:-"2026-12-30 20"}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/differential_stream.sh
source "$here/../lib/differential_stream.sh"

work=$(mktemp -d /tmp/skein-differential.XXXXXX)
generation_block=/skein-differential-$$
settings=$work/Skeinward.prefs
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null
  # The record channel outlives the run: nothing of ours is left in it for the next program.
  printf '\n' | "$feed_exe" --stdin --hold 0 >/dev/null 2>&1 || true
  rm -rf "$work"
  rm -f "/dev/shm$generation_block"
}
trap cleanup EXIT

cp "$program" "$work/skeinerward"
mkdir "$work/logs"
printf '[Setting]\r\nDirectory = %s/\r\n' "$work/logs" >"$settings"

feed() { "$feed_exe" "$@"; }
put_first_text() { head -n 1 "$work/texts" | feed --stdin --hold 0; }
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

differential_stream_check
