#!/usr/bin/env bash
# skein-report end to end: the real tool reads a small log tree (two days, a day change, silences,
# an hour with few transmitted records, entries to skip, a FIFO that must not hang it), rejects
# bad arguments, and its page is opened in headless Chromium, whose screenshot must show the
# calendar drawn: the shades, the silence colour and the low-share mark.
# Usage: page_in_browser.sh SKEIN_REPORT
#        page_in_browser.sh SKEIN_REPORT BASE_DIRECTORY SCREENSHOT.png   (only the screenshot)
set -euo pipefail
report=$1
here=$(cd "$(dirname "$0")" && pwd)

browser=""
for candidate in chromium chromium-browser; do
  if command -v "$candidate" >/dev/null; then browser=$candidate && break; fi
done

work=$(mktemp -d /tmp/skein-report-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Loads PAGE and writes its screenshot, with a profile of its own and nothing fetched.
screenshot() {
  local page=$1 png=$2 size=$3
  timeout 180 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --hide-scrollbars --window-size="$size" \
    --screenshot="$png" "file://$page" >"$work/browser.log" 2>&1 ||
    { cat "$work/browser.log"; return 1; }
  [[ -s $png ]] || { echo "no screenshot written"; cat "$work/browser.log"; return 1; }
}

if (($# == 3)); then
  [[ -n $browser ]] || { echo "no chromium to take the screenshot"; exit 1; }
  "$report" "$2" --out "$work/page.html"
  screenshot "$work/page.html" "$3" 1000,900
  echo "screenshot: $3"
  exit 0
fi

fail() {
  echo "FAILED: $*"
  exit 1
}

# ---- The tree ------------------------------------------------------------------------------
logs=$work/logs
mkdir -p "$logs/2026/12/31" "$logs/2027/01/01" "$logs/2026/13" "$logs/2027/01/32"
record() { printf '%s:%02d:00 #%06d payload-of-the-record %s' "$1" "$2" "$2" "$3"; }
{ # CR LF; three of four transmitted, a short line and a line of another hour
  for minute in 0 1 2; do record "2026-12-31 22" $minute 1 && printf '\r\n'; done
  record "2026-12-31 22" 3 0 && printf '\r\n'
  printf 'short\r\n'
  record "2026-12-31 21" 4 1 && printf '\r\n'
} >"$logs/2026/12/31/22.log"
printf '2026-12-31 22:00 Total 4 transmitted 3 not transmitted 1\r\n' \
  >"$logs/2026/12/31/22-Statistics.txt"
{ # LF alone, none transmitted, the last line without an end
  record "2026-12-31 23" 0 0 && printf '\n'
  record "2026-12-31 23" 1 0
} >"$logs/2026/12/31/23.log"
# 00 and 01 without records: a silence of two hours across the day change; 03 to 05 one of three.
for minute in 0 1 2; do record "2027-01-01 02" $minute $((minute % 2 == 0)) && printf '\r\n'; done \
  >"$logs/2027/01/01/02.log"
record "2027-01-01 06" 0 1 >"$logs/2027/01/01/06.log" && printf '\r\n' >>"$logs/2027/01/01/06.log"
# What is not an hour's log
cp "$logs/2027/01/01/06.log" "$logs/2027/01/01/24.log"
echo notes >"$logs/2027/01/01/notes.txt"
echo readme >"$logs/README"
ln -s 06.log "$logs/2027/01/01/07.log"
mkfifo "$logs/2027/01/01/08.log"

# ---- The tool ------------------------------------------------------------------------------
page=$work/report.html
timeout 60 "$report" "$logs" --out "$page" >"$work/stdout" 2>"$work/stderr" ||
  fail "skein-report ended with $? ($(cat "$work/stderr"))"
summary=$(cat "$work/stdout")
echo "$summary"
for wanted in "10 records" "60.0 % transmitted" "4 of 9 hours with records" \
  "longest silence 3 hours" "9 skipped"; do
  [[ $summary == *"$wanted"* ]] || fail "the summary lacks \"$wanted\""
done
[[ $(wc -l <"$work/stdout") -eq 1 ]] || fail "the summary is not one line"
[[ ! -s $work/stderr ]] || fail "messages without a terminal: $(cat "$work/stderr")"
grep -q 'Skipped: 2 directories that are not a date, 5 files that are not an hour&#39;s log, 2 lines' \
  "$page" || fail "the skipped line is not on the page"
if grep -qiE '<script|https?://|src=|@import' "$page"; then fail "the page fetches or runs something"; fi

# Bad arguments: exit status 2, a message, and no page.
check_refused() {
  local rc=0
  "$report" "$@" --out "$work/refused.html" >"$work/stdout" 2>"$work/stderr" || rc=$?
  [[ $rc -eq 2 ]] || fail "$* gave exit status $rc, not 2"
  grep -q '^skein-report: .*; try --help$' "$work/stderr" || fail "$*: no message on stderr"
  [[ ! -e $work/refused.html ]] || fail "$*: a page was written"
}
check_refused
check_refused "$logs" --from 2026-02-30
check_refused "$logs" --from 2027-01-02 --to 2027-01-01
check_refused "$logs" --bogus
check_refused "$logs" "$logs"
rc=0
"$report" "$work/missing" --out "$work/refused.html" 2>"$work/stderr" || rc=$?
[[ $rc -eq 1 && ! -e $work/refused.html ]] || fail "a missing base directory gave $rc, not 1"

# ---- The browser -----------------------------------------------------------------------------
if [[ -z $browser ]]; then
  echo "no chromium: the page was not opened (scripts/check installs it)"
  exit 77
fi
screenshot "$page" "$work/shot.png" 1000,1100
python3 "$here/screenshot_colours.py" "$work/shot.png" \
  "shaded hour=08519c" "hour without records=f9c9b6" "outside the period=eef0f3" \
  "low transmitted share=d7263d"
echo "page_in_browser: all checks passed"
