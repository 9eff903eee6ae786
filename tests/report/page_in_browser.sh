#!/usr/bin/env bash
# skein-report end to end: the real tool reads a small log tree (two days, a day change, silences,
# hours with few transmitted records, entries to skip, a FIFO that must not hang it), rejects
# bad arguments, and its page is opened in headless Chromium: the screenshot must show the
# calendar drawn (the shades, the silence colour, the under-half mark inside the palest and the
# darkest cells); at a phone's width the page must not scroll sideways nor break a date; printed,
# it must take one page, still without a broken date.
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
{ # LF alone, none transmitted, the last line without an end: the busiest hour
  for minute in 0 1 2 3 4 5 6; do record "2026-12-31 23" $minute 0 && printf '\n'; done
  record "2026-12-31 23" 7 0
} >"$logs/2026/12/31/23.log"
# 00 and 01 without records: a silence of two hours across the day change; 03 to 05 one of three.
for minute in 0 1 2; do record "2027-01-01 02" $minute $((minute % 2 == 0)) && printf '\r\n'; done \
  >"$logs/2027/01/01/02.log"
# The palest shade, not transmitted.
record "2027-01-01 06" 0 0 >"$logs/2027/01/01/06.log" && printf '\r\n' >>"$logs/2027/01/01/06.log"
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
for wanted in "16 records" "31.2 % transmitted" "4 of 9 hours with records" \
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
check_refused "$logs" --stations "$work"
rc=0
"$report" "$work/missing" --out "$work/refused.html" 2>"$work/stderr" || rc=$?
[[ $rc -eq 1 && ! -e $work/refused.html ]] || fail "a missing base directory gave $rc, not 1"

# ---- The browser -----------------------------------------------------------------------------
if [[ -z $browser ]]; then
  echo "no chromium: the page was not opened (scripts/check installs it)"
  exit 77
fi
screenshot "$page" "$work/shot.png" 1000,1300
# The legend marks a middle shade only: the marks beside the palest and the darkest shade are the
# calendar's own.
python3 "$here/screenshot_colours.py" "$work/shot.png" \
  "shaded hour=08519c" "hour without records=f9c9b6" "outside the period=eef0f3" \
  "under-half frame=8b0016" "under-half ring, darkest shade=ffeb3b~08519c" \
  "under-half ring, palest shade=ffeb3b~c6dbef"

# The layout as a browser lays it out, at a phone's width and at a desktop's: a copy of the page
# with a probe that writes what it measured into the page (the page itself runs nothing).
probe='<script>
const wrapped = [...document.querySelectorAll(".t")].filter(e => e.getClientRects().length > 1);
let smallest = 99;
for (const e of document.querySelectorAll(".head b, .head span, .look li, .look p, .skipped"))
  smallest = Math.min(smallest, parseFloat(getComputedStyle(e).fontSize));
const out = document.createElement("pre");
const root = document.documentElement;
out.textContent = "PROBE sideways=" + (root.scrollWidth - root.clientWidth) +
  " wrapped=" + wrapped.map(e => JSON.stringify(e.textContent)).join(",") +
  " smallest=" + smallest + " dates=" + document.querySelectorAll(".t").length;
document.body.append(out);
</script>'
sed "s#</body>#${probe//$'\n'/ }</body>#" "$page" >"$work/probed.html"
for width in 390 1000; do
  timeout 180 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --window-size="$width,800" --dump-dom \
    "file://$work/probed.html" >"$work/dom.html" 2>"$work/browser.log" ||
    { cat "$work/browser.log"; fail "the page could not be laid out at $width px"; }
  measured=$(grep -oE 'PROBE sideways=-?[0-9][^<]*' "$work/dom.html") ||
    fail "no layout measured at $width px"
  echo "  at $width px: $measured"
  [[ $measured == *" sideways=0 "* ]] || fail "at $width px the page scrolls sideways"
  [[ $measured == *" wrapped= "* ]] || fail "at $width px dates are broken over two lines"
  [[ $measured =~ smallest=([0-9.]+) ]] && ((${BASH_REMATCH[1]%.*} >= 12)) ||
    fail "at $width px the headline or the lists use type under 12 px"
  [[ ! $measured == *" dates=0"* ]] || fail "no dates found to measure"
done

# Printed: one A4 page for this tree, and every date on the paper whole.
if ! command -v pdftotext >/dev/null || ! command -v pdfinfo >/dev/null; then
  echo "no pdftotext or pdfinfo: the print was not checked (scripts/check installs poppler-utils)"
  exit 77
fi
timeout 180 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --no-pdf-header-footer --print-to-pdf="$work/page.pdf" \
  "file://$page" >"$work/browser.log" 2>&1 || { cat "$work/browser.log"; fail "no print"; }
pages=$(pdfinfo "$work/page.pdf" | sed -n 's/^Pages: *//p')
echo "  printed: $pages page(s), $(pdfinfo "$work/page.pdf" | sed -n 's/^Page size: *//p')"
[[ $pages -eq 1 ]] || fail "the print of two days takes $pages pages"
pdftotext "$work/page.pdf" "$work/page.txt"
for whole in "2026-12-31 22:00 to 2027-01-01 07:00" "2027-01-01 00:00 to 2027-01-01 02:00" \
  "2027-01-01 03:00 to 2027-01-01 06:00" "2026-12-31 Thu" "12-31 Thu" \
  "01-01 Fri" "December 2026" "January 2027"; do
  grep -qF "$whole" "$work/page.txt" || fail "the print breaks \"$whole\""
done
# A date at the end of a line whose hour or weekday starts the next one.
if python3 - "$work/page.txt" <<'CHECK'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
for line, following in zip(lines, lines[1:]):
    if re.search(r"\d\d-\d\d$", line) and re.match(r"(\d\d:\d\d|Mon|Tue|Wed|Thu|Fri|Sat|Sun)\b",
                                                  following):
        print("a broken date: %r / %r" % (line, following))
        sys.exit(0)
sys.exit(1)
CHECK
then fail "the print breaks a date"; fi
echo "page_in_browser: all checks passed"
