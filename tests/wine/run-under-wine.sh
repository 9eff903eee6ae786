#!/usr/bin/env bash
# Runs a Windows executable of the build under Wine: CMake's emulator for the cross-built tests.
# The prefix is the build's own (WINEPREFIX, set by the test), made at its first use.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
wine=$(command -v wine || echo /usr/lib/wine/wine64)
exec "$wine" "$@"
