# A Wine session of its own for a test script: an X server, a fresh prefix with a virtual desktop,
# and the helpers to reach the Windows programs. Sourced, not run; the caller sets `work` to a
# scratch folder (and `poke_exe` to skein-poke.exe where it pokes), calls wine_session_start, and
# wine_session_end from its exit trap, which also removes the scratch folder.

# Every wait for the display or the programs polls every 50 ms for up to 30 s: long for a quiet
# machine, and what a machine busy with other builds may need.
waits=600
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine || echo /usr/lib/wine/wine64)
xvfb_pid=""

wine_session_start() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq "$waits"); do [[ -s "$work/display" ]] && break; sleep 0.05; done
  export DISPLAY=":$(head -n 1 "$work/display")"
  "$wine" wineboot -i >/dev/null 2>&1
  # A virtual desktop stands in for a window manager: without one, hiding a minimised window
  # stalls for seconds inside Wine and tray messages get lost meanwhile.
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  wineserver -w 2>/dev/null || true
}

wine_session_end() {
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  return 0
}

# skein-poke.exe on the session's windows: its answer without CRs, and its exit code.
poke() { "$wine" "$poke_exe" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# Windows path of a Unix path, through Wine's Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
