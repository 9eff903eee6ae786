#!/usr/bin/env bash
# Differential check of the Linux program: skein-feed publishes the generated stream through the
# real channel, and the program is closed with SIGTERM. The stream and the check are in
# ../lib/differential_stream.sh.
# Usage: differential.sh PROGRAM FEED [COUNT] [PER_HOUR] [HOLD_MS] [START] [STORAGE_DELAY_MS]
# With STORAGE_DELAY_MS, every write, openat and mkdirat of the program waits that long, held by
# strace from outside: a slow disk, which must cost no record.
set -euo pipefail
program=$1 feed_exe=$2 count=${3:-2000} per_hour=${4:-70} hold=${5:-30} start=${6:-"2026-12-30 20"}
storage_delay=${7:-}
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
  "$feed_exe" --clear >/dev/null 2>&1 || true
  rm -rf "$work"
  rm -f "/dev/shm$generation_block"
}
trap cleanup EXIT

cp "$program" "$work/skeinerward"
mkdir "$work/logs"
printf '[Setting]\r\nDirectory = %s/\r\n' "$work/logs" >"$settings"

feed() { "$feed_exe" "$@"; }
put_first_text() { head -n 1 "$work/texts" | feed --stdin --hold 0; }
run=("$work/skeinerward")
if [[ -n "$storage_delay" ]]; then
  command -v strace >/dev/null || {
    echo "strace is missing (scripts/install-deps installs it)"
    exit 1
  }
  strace -f -qq -o /dev/null true 2>/dev/null || {
    echo "skipped: this machine does not let the check trace a program"
    exit 77
  }
  # -D keeps the program the shell's own child, so that $! is the program and wait gets its exit
  # code; the tracer runs beside it and ends with it. LeakSanitizer cannot look at a traced
  # program, and would end it with status 1.
  run=(strace -D -f -qq --seccomp-bpf -o /dev/null -E LSAN_OPTIONS=detect_leaks=0
    -e trace=write,openat,mkdirat
    -e "inject=write,openat,mkdirat:delay_enter=${storage_delay}ms" "${run[@]}")
fi
start_program() {
  "${run[@]}" </dev/null >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  # Its first poll must read the text the block holds now: wait for the poll's thread, which
  # starts after the main thread and the writer's.
  for _ in $(seq 1000); do
    (($(ls "/proc/$pid/task" 2>/dev/null | wc -l) >= 3)) && break
    sleep 0.01
  done
  sleep 0.2
  feed_watch=(--polled-by "$pid")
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
