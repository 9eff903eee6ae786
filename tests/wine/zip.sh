#!/usr/bin/env bash
# The Windows zip as a user gets it, in a fresh Wine prefix: one folder holding the program, its
# tools and the read-me; every executable names its version and carries the icon; the program
# started from that folder logs the sample stream of the zip's skein-feed, and the zip's
# skein-report writes the page of the tree it made.
# Usage: zip.sh SkeinerWard-VERSION-windows-x64.zip skein-poke.exe
set -uo pipefail

zip=$1 poke_exe=$2
work=$(mktemp -d /tmp/skein-zip.XXXXXX)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"
trap wine_session_end EXIT
wine_session_start

scenario_ok=1
# shellcheck source=../lib/scenario_checks.sh
source "$here/../lib/scenario_checks.sh"

name=$(basename "$zip" -windows-x64.zip)
folder=$work/unpacked/$name
echo "--- the folder"
python3 -m zipfile -e "$zip" "$work/unpacked" || fail "the zip does not unpack"
[[ $(ls -A "$work/unpacked") == "$name" ]] || fail "not one folder $name: $(ls -A "$work/unpacked")"
[[ $(ls -A "$folder" | tr '\n' ' ') == "ReadMe.txt SkeinerWard.exe skein-feed.exe skein-report.exe " ]] ||
  fail "the folder holds: $(ls -A "$folder" | tr '\n' ' ')"
expect_crlf_text "$folder/ReadMe.txt"
python3 "$here/executable_resources.py" "$product_name" "$product_version" \
  "$folder/SkeinerWard.exe" "$folder/skein-feed.exe" "$folder/skein-report.exe" ||
  fail "the executables' version or icon"
for tool in skein-feed skein-report; do
  "$wine" "$folder/$tool.exe" --help 2>&1 | tr -d '\r' >"$work/help"
  [[ ${PIPESTATUS[0]} == 0 ]] || fail "$tool --help: exit code ${PIPESTATUS[0]}"
  grep -q "^Usage: $tool" "$work/help" || fail "$tool --help shows no usage: $(head -c 300 "$work/help")"
done
((scenario_ok)) && echo "    ok"
all_ok=$scenario_ok scenario_ok=1

echo "--- the program logs the sample stream of skein-feed, skein-report writes its page"
mkdir -p "$work/logs"
saved_settings "$(winpath "$work/logs")\\" "" >"$folder/Skeinward.prefs"
"$wine" start /unix "$folder/SkeinerWard.exe" >/dev/null 2>&1
poke wait-window SkeinerWard 20000 >/dev/null || fail "no window"
sleep 0.3
"$wine" "$folder/skein-feed.exe" --sample --hold 150 --print 2>/dev/null >"$work/sample" ||
  fail "skein-feed --sample failed"
poke close >/dev/null || fail "close"
timeout 120 wineserver -w 2>/dev/null || fail "still running after two minutes"
expect_sample_logged "$work/logs" "$work/sample"
expect_file "$folder/Skeinward.prefs" saved_settings "$(winpath "$work/logs")\\" \
  "$(tail -n 1 "$work/sample")"
"$wine" "$folder/skein-report.exe" "$(winpath "$work/logs")" --out "$(winpath "$work/page.html")" \
  >"$work/report.out" 2>&1 || fail "skein-report: exit code $?"
expect_report "$work/page.html" "$work/report.out" 60
((scenario_ok)) && echo "    ok"

((all_ok && scenario_ok)) || { echo "windows zip: FAILED"; exit 1; }
echo "windows zip: passed"
