#!/usr/bin/env bash
# A station ships its tree to a central host with skeinerward-ship (rsync over ssh to an sshd on
# 127.0.0.1 that this test starts), run as its timer would run it, while the real program logs a
# few thousand records across an hour's and a day's change. Meanwhile the central side is
# restarted, a copy is killed in the middle, and the central side is unreachable for a minute.
# At the end the central tree holds the station's bytes exactly: nothing lost, doubled or altered.
# The central side's report of its folder of stations is written from the copy.
# Usage: ship.sh skeinerward skein-feed skeinerward-ship skein-report
# Exits 77 (skipped) where an ssh server cannot be started: it needs root and openssh-server.
set -uo pipefail

if [[ -z ${SKEIN_OWN_SHM:-} ]] && unshare --mount true 2>/dev/null; then
  SKEIN_OWN_SHM=1 exec unshare --mount bash -c \
    'mount -t tmpfs -o mode=1777 skein-shm /dev/shm; exec bash "$0" "$@"' "$0" "$@"
fi

program_exe=$1 feed_exe=$2 ship_exe=$3 report_exe=$4
if [[ $(id -u) != 0 || ! -x /usr/sbin/sshd ]] || ! command -v rsync >/dev/null; then
  echo "fleet ship: needs root, sshd and rsync; skipped"
  exit 77
fi

work=$(mktemp -d /tmp/skein-fleet.XXXXXX)
station=$work/station central=$work/central/station-1
sshd_pid="" program_pid="" feed_pid=""
cleanup() {
  [[ -n $feed_pid ]] && kill "$feed_pid" 2>/dev/null
  [[ -n $program_pid ]] && kill -9 "$program_pid" 2>/dev/null
  [[ -n $sshd_pid ]] && kill "$sshd_pid" 2>/dev/null
  "$feed_exe" --clear >/dev/null 2>&1
  [[ -n ${KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "fleet ship: FAIL: $*"; exit 1; }

mkdir -p "$station/logs" "$central" /run/sshd
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key" || fail "ssh-keygen"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key" || fail "ssh-keygen"
cp "$work/client_key.pub" "$work/authorized_keys"
cat >"$work/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $work/sshd.pid
CONFIG
start_central() {
  /usr/sbin/sshd -D -f "$work/sshd_config" -E "$work/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 100); do
    (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the ssh server did not come up: $(tail -3 "$work/sshd.log")"
}
stop_central() { kill "$sshd_pid" 2>/dev/null; wait "$sshd_pid" 2>/dev/null; sshd_pid=""; }

# The station as installed: the program, its settings and the shipping script side by side.
cp "$program_exe" "$station/skeinerward"
cp "$ship_exe" "$station/skeinerward-ship"
printf '[Setting]\r\nDirectory = %s/logs/\r\n' "$station" >"$station/Skeinward.prefs"
cat >"$station/ship.conf" <<CONFIG
# where this station's tree goes
DESTINATION=root@127.0.0.1:$central/
SSH_OPTIONS="-p $port -i $work/client_key -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR"
CONFIG

start_central
"$feed_exe" --clear >/dev/null 2>"$work/feed.err" || fail "skein-feed --clear: $(cat "$work/feed.err")"
(cd "$station" && DISPLAY= exec ./skeinerward </dev/null >stdout 2>stderr) &
program_pid=$!
# 3,000 records, 1,000 an hour, from 22:00 on the last day of a year into the next day.
"$feed_exe" --generate --count 3000 --per-hour 1000 --start "2026-12-31 22" --hold 0 \
  --block "/skein-fleet-$$" --print >"$work/records.txt" 2>"$work/feed.err" ||
  fail "skein-feed: $(cat "$work/feed.err")"
rm -f "/dev/shm/skein-fleet-$$"
"$feed_exe" --file "$work/records.txt" --hold 20 >/dev/null 2>"$work/feed.err" &
feed_pid=$!

runs=0 failed=0 killed=0 down_since=0
ship() { # runs the service's command, as the timer does, with `env` before it
  (cd "$station" && env "$@" ./skeinerward-ship) >>"$work/ship.log" 2>&1
}
started=$SECONDS
for tick in $(seq 200); do
  case $tick in
    4) stop_central; start_central ;; # the central side restarts between two runs
    8)                                # a run killed in the middle of its copy
      (cd "$station" && BANDWIDTH_KBPS=2 exec setsid ./skeinerward-ship) >>"$work/ship.log" 2>&1 &
      slow=$!
      sleep 1.5
      kill -9 -- "-$slow" 2>/dev/null
      wait "$slow" 2>/dev/null
      killed=$((killed + 1))
      ;;
    10) stop_central; down_since=$SECONDS ;; # unreachable for a minute
  esac
  if ((down_since > 0 && SECONDS - down_since >= 60)); then start_central; down_since=0; fi
  if ship; then runs=$((runs + 1)); else failed=$((failed + 1)); fi
  if ! kill -0 "$feed_pid" 2>/dev/null && ((down_since == 0 && tick > 12)); then break; fi
  sleep 2
done
wait "$feed_pid" || fail "skein-feed: $(cat "$work/feed.err")"
feed_pid=""
kill -TERM "$program_pid"
wait "$program_pid"
rc=$?
program_pid=""
((rc == 0)) || fail "the program ended with $rc: $(cat "$station/stderr")"
ship || fail "the last run: $(tail -5 "$work/ship.log")"
runs=$((runs + 1))

diff -r "$station/logs" "$central" >"$work/diff.txt" || fail "the trees differ: $(head -20 "$work/diff.txt")"
# What the program logged is the program's own affair (a record replaced before a poll saw it
# is not in the station's tree either); the copy holds each of those lines once, in order.
cat "$central"/*/*/*/*.log | tr -d '\r' >"$work/central.txt"
lines=$(wc -l <"$work/central.txt")
((lines > 2900)) || fail "only $lines lines in the central logs"
[[ -z $(sort "$work/central.txt" | uniq -d) ]] || fail "a line twice in the central logs"
grep -vxFf "$work/records.txt" "$work/central.txt" >"$work/strange.txt" &&
  fail "lines that were never fed: $(head -3 "$work/strange.txt")"
files=$(find "$central" -type f | wc -l)
"$report_exe" --stations "$work/central" --out "$work/fleet.html" >"$work/report.txt" 2>&1 ||
  fail "the central report: $(cat "$work/report.txt")"
grep -q '<a href="fleet-station-1.html">station-1</a>' "$work/fleet.html" &&
  [[ -s "$work/fleet-station-1.html" ]] || fail "the central report has no page of station-1"
echo "fleet ship: the central tree equals the station's: $files files, $lines lines;" \
  "$runs runs, $failed failed while the central side was away, $killed killed mid-copy," \
  "$((SECONDS - started)) s"
