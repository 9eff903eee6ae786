#!/usr/bin/env bash
# Differential check of the Windows program under Wine: skein-feed.exe publishes the generated
# stream through the real named mapping, and SkeinerWard.exe is closed with the window's close
# request. The stream and the check are in ../lib/differential_stream.sh, as on Linux.
# Usage: differential.sh SkeinerWard.exe skein-feed.exe skein-poke.exe [COUNT] [PER_HOUR] [HOLD_MS]
set -uo pipefail
program_exe=$1 feed_exe=$2 poke_exe=$3 count=${4:-2000} per_hour=${5:-70} hold=${6:-30}
start="2026-12-30 20"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/differential_stream.sh
source "$here/../lib/differential_stream.sh"

work=$(mktemp -d /tmp/skein-wine-differential.XXXXXX)
generation_block=skein-differential-$$
settings=$work/app/Skeinward.prefs
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"
program_pid="" keeper="" first_start=1
cleanup() {
  [[ -n "$program_pid" ]] && kill -KILL "$program_pid" 2>/dev/null
  [[ -n "$keeper" ]] && kill "$keeper" 2>/dev/null
  wine_session_end
}
trap cleanup EXIT
wine_session_start

feed() { "$wine" "$feed_exe" "$@" 2>/dev/null; }

mkdir "$work/app" "$work/logs"
cp "$program_exe" "$work/app/SkeinerWard.exe"
printf '[Setting]\r\nDirectory = %s\\\r\n' "$(winpath "$work/logs")" >"$settings"

# The mapping lives as long as a process holds it: a writer stays in the background meanwhile.
put_first_text() {
  head -n 1 "$work/texts" | feed --stdin --hold 600000 >/dev/null &
  keeper=$!
  sleep 1
}
start_program() {
  "$wine" "$work/app/SkeinerWard.exe" >/dev/null 2>&1 &
  program_pid=$!
  poke wait-window SkeinerWard 30000 >/dev/null || { echo "no window"; exit 1; }
  # The capture thread starts with the window. At the first start its first poll takes the text
  # the block holds, which the label then shows; at the restart that text is logged already.
  if ((first_start)); then
    for _ in $(seq 600); do [[ -n $(poke label) ]] && break; sleep 0.05; done
    first_start=0
  else
    sleep 0.5
  fi
  # Under Wine the program is a Linux process of its own, whose polling thread skein-feed.exe
  # watches through Wine's drive Z:.
  feed_watch=(--polled-by "$program_pid")
}
stop_program() {
  poke close >/dev/null || { echo "no window to close"; exit 1; }
  local rc=0
  for _ in $(seq 400); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$program_pid" || rc=$?
  program_pid=""
  [[ $rc -eq 0 ]] || { echo "program exit code: $rc"; exit 1; }
}

differential_stream_check
