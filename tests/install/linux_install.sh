#!/usr/bin/env bash
# The per-user install, run from where it was installed: the tree is laid out as the README says,
# the entries name the installed program, and the headless program started through its link in
# bin reads its settings beside the real executable, logs a record and saves on SIGTERM; the
# installed tools work with it: skein-feed's sample stream is logged, and skein-report writes the
# page of the tree that made.
# Usage: linux_install.sh BUILD_DIR|TARBALL skein-feed
#   skein-feed: one from outside the install, which leaves the record channel empty at the end
#   BUILD_DIR: `cmake --install` into a prefix whose name has a blank and a "%";
#   TARBALL:   the release tarball, unpacked into a home's ~/.local.
set -uo pipefail

# The record channel is one name for the whole machine, and other programs may be using it right
# now: where a mount namespace can be had, this run gets a /dev/shm of its own.
if [[ -z ${SKEIN_OWN_SHM:-} ]] && unshare --mount true 2>/dev/null; then
  SKEIN_OWN_SHM=1 exec unshare --mount bash -c \
    'mount -t tmpfs -o mode=1777 skein-shm /dev/shm; exec bash "$0" "$@"' "$0" "$@"
fi

source=$1 feed_exe=$2
work=$(mktemp -d /tmp/skein-install.XXXXXX)
program_pid=""
cleanup() {
  [[ -n ${KEEP:-} ]] && return
  [[ -n "$program_pid" ]] && kill -9 "$program_pid" 2>/dev/null
  # The record channel outlives the run: nothing of ours is left in it for the next program.
  "$feed_exe" --clear >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

scenario_ok=1
# shellcheck source=../lib/scenario_checks.sh
source "$(dirname "$0")/../lib/scenario_checks.sh"

if [[ $source == *.tar.gz ]]; then
  export HOME=$work/home
  prefix=$HOME/.local
  mkdir -p "$prefix"
  tar -xzf "$source" -C "$prefix" || fail "tarball does not unpack"
  exec_name=skeinerward
  icon=skeinerward
  unit_program="%h/.local/lib/skeinerward/skeinerward"
else
  prefix="$work/per user/50%"
  cmake --install "$source" --prefix "$prefix" >"$work/install.out" 2>&1 ||
    { cat "$work/install.out"; fail "cmake --install failed"; }
  exec_name="\"$prefix/bin/skeinerward\""
  exec_name=${exec_name//%/%%}
  icon=$prefix/share/icons/hicolor/256x256/apps/skeinerward.png
  unit_program="\"${prefix//%/%%}/lib/skeinerward/skeinerward\""
fi
program_dir=$prefix/lib/skeinerward

echo "--- the installed tree"
[[ -x $program_dir/skeinerward && ! -L $program_dir/skeinerward ]] || fail "no program in $program_dir"
[[ -L $prefix/bin/skeinerward ]] || fail "bin/skeinerward is not a link"
[[ $(readlink -f "$prefix/bin/skeinerward") == "$(readlink -f "$program_dir/skeinerward")" ]] ||
  fail "bin/skeinerward does not lead to the program's folder"
for tool in skein-feed skein-report; do
  [[ -x $prefix/bin/$tool && ! -L $prefix/bin/$tool ]] || fail "no $tool in bin"
done
# The icon at every size the desktops ask for, each as large as its folder says.
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/skeinerward.png
  if [[ ! -f $png ]]; then fail "no ${size}x${size} icon"; continue; fi
  read -r signature width height < <(od -An -tx1 -N24 "$png" | tr -d ' \n' |
    sed -E 's/^(.{16}).{16}(.{8})(.{8})$/\1 \2 \3/')
  [[ $signature == 89504e470d0a1a0a && $((16#$width)) == "$size" && $((16#$height)) == "$size" ]] ||
    fail "the ${size}x${size} icon is not a ${size}x${size} PNG"
done
readme=$prefix/share/doc/skeinerward/README.txt
grep -qxF "$product_name $product_version for Linux" "$readme" ||
  fail "no read-me of $product_name $product_version in share/doc/skeinerward"
for entry in applications/skeinerward.desktop skeinerward/autostart/skeinerward.desktop; do
  file=$prefix/share/$entry
  [[ -f $file ]] || { fail "no $entry"; continue; }
  grep -qxF "Exec=$exec_name" "$file" || fail "$entry: $(grep ^Exec= "$file"), expected Exec=$exec_name"
  grep -qxF "Icon=$icon" "$file" || fail "$entry: $(grep ^Icon= "$file"), expected Icon=$icon"
  grep -qx "Type=Application" "$file" || fail "$entry is not an application entry"
done
unit=$prefix/share/systemd/user/skeinerward.service
grep -qxF "ExecStart=$unit_program" "$unit" || fail "unit: $(grep ^ExecStart= "$unit"), expected ExecStart=$unit_program"
grep -qx "UnsetEnvironment=DISPLAY WAYLAND_DISPLAY" "$unit" || fail "the unit lets a display in"
grep -qx "KillSignal=SIGTERM" "$unit" || fail "the unit does not stop with SIGTERM"
((scenario_ok)) && echo "    ok"

# The program started through its link in bin, headless, from a directory of its own; once its
# capture thread is up, records can be fed.
start_program() {
  (cd "$work/elsewhere" && DISPLAY='' WAYLAND_DISPLAY='' exec "$prefix/bin/skeinerward" \
    </dev/null >"$work/stdout" 2>"$work/stderr") &
  program_pid=$!
  for _ in $(seq 200); do
    (($(ls "/proc/$program_pid/task" 2>/dev/null | wc -l) >= 2)) && break
    sleep 0.05
  done
  sleep 0.3
}
# Once FILE exists the program has taken its records; SIGTERM writes them out and saves.
stop_program_after() {
  for _ in $(seq 200); do [[ -f $1 ]] && break; sleep 0.05; done
  sleep 0.2
  kill -TERM "$program_pid" 2>/dev/null || fail "the program had ended before SIGTERM"
  local rc=0
  for _ in $(seq 200); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "still running after SIGTERM"; kill -9 "$program_pid"; fi
  wait "$program_pid" || rc=$?
  program_pid=""
  [[ $rc == 0 ]] || { fail "exit code $rc"; cat "$work/stderr"; }
}

echo "--- started through bin, headless, from another directory; SIGTERM saves"
all_ok=$scenario_ok scenario_ok=1
mkdir -p "$work/logs" "$work/elsewhere"
base="$work/logs/"
saved_settings "$base" "" >"$program_dir/Skeinward.prefs"
a=$(record 2026-12-11 12 1 a) b=$(record 2026-12-11 12 0 b)
start_program
# Fed by the installed skein-feed.
printf '%s\n' "$a" "$b" | "$prefix/bin/skein-feed" --stdin --hold 150 >/dev/null 2>"$work/feed.err" ||
  { fail "the installed skein-feed --stdin failed"; cat "$work/feed.err"; }
stop_program_after "$work/logs/2026/12/11/12.log"
expect_file "$work/logs/2026/12/11/12.log" lines "$a" "$b"
expect_file "$program_dir/Skeinward.prefs" saved_settings "$base" "$b"
[[ -z $(ls -A "$work/elsewhere") ]] || fail "written into the start directory: $(ls -A "$work/elsewhere")"
[[ ! -e $prefix/bin/Skeinward.prefs ]] || fail "settings written beside the link"
((scenario_ok)) && echo "    ok"

echo "--- the tools from bin: skein-feed's sample stream is logged, skein-report writes its page"
all_ok=$((all_ok && scenario_ok)) scenario_ok=1
for tool in skein-feed skein-report; do
  "$prefix/bin/$tool" --help >"$work/help" 2>&1 || fail "$tool --help: exit code $?"
  grep -q "^Usage: $tool" "$work/help" || fail "$tool --help shows no usage: $(head -c 200 "$work/help")"
done
start_program
"$prefix/bin/skein-feed" --sample --hold 150 --print >"$work/sample" 2>"$work/feed.err" ||
  { fail "skein-feed --sample failed"; cat "$work/feed.err"; }
stop_program_after "$work/logs/2027/01/01/00.log"
expect_sample_logged "$work/logs" "$work/sample"
expect_file "$program_dir/Skeinward.prefs" saved_settings "$base" "$(tail -n 1 "$work/sample")"
(cd "$work/elsewhere" &&
  "$prefix/bin/skein-report" "$work/logs" --out "$work/report.html" >"$work/report.out" 2>&1) ||
  fail "skein-report: exit code $?"
# The two records of the first run and the sixty of the sample.
expect_report "$work/report.html" "$work/report.out" 62
[[ -z $(ls -A "$work/elsewhere") ]] || fail "written into the start directory: $(ls -A "$work/elsewhere")"
((scenario_ok)) && echo "    ok"

((all_ok && scenario_ok)) || { echo "linux install: FAILED"; exit 1; }
echo "linux install: passed"
