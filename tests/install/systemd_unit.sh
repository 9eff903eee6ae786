#!/usr/bin/env bash
# The installed systemd user units (the program's, and the shipping service and its timer) pass
# `systemd-analyze verify` as user units: every key is known and ExecStart names the installed,
# executable program. Ends with 77 (skipped) where
# systemd-analyze is missing. Usage: systemd_unit.sh BUILD_DIR
set -uo pipefail

build=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze not found: the unit file is not verified"
  exit 77
fi
work=$(mktemp -d /tmp/skein-unit.XXXXXX)
trap 'rm -rf "$work"' EXIT

prefix="$work/per user/50%"
cmake --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 ||
  { cat "$work/install.out"; echo "cmake --install failed"; exit 1; }
# The user manager wants a runtime directory; this one has nothing else in it.
mkdir -m 700 "$work/runtime"
# A key it does not know or a value it cannot parse is only a warning: any output fails.
units=$prefix/share/systemd/user
if ! output=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify \
  "$units/skeinerward.service" "$units/skeinerward-ship.service" "$units/skeinerward-ship.timer" \
  2>&1) || [[ -n $output ]]; then
  printf '%s\n' "$output"
  echo "systemd unit: FAILED"
  exit 1
fi
echo "systemd units: verified"
