# What the scenario scripts share: the expected bytes of settings files and logs, and the
# checks that compare them. Sourced, not run.

fail() { echo "    FAIL: $*"; scenario_ok=0; }

year=$(date +%Y)
lines() { printf '%s\r\n' "$@"; }
# The program's name and version, as the build has them (set by the tests' registration).
product_name=${SKEIN_PRODUCT_NAME:?the test registration names the product}
product_version=${SKEIN_PRODUCT_VERSION:?the test registration gives the version}
saved_settings() { # directory last
  printf '[Global]\r\nApplicationName = %s\r\nVersion = %s %s \xA9 %s\r\n[Setting]\r\nDirectory = %s\r\nLast = %s\r\n' \
    "$product_name" "$product_name" "$product_version" "$year" "$1" "$2"
}
first_run_settings() {
  printf '[Global]\r\nApplicationName = #app_name\r\nVersion = #version \xA9 %s\r\n[Setting]\r\nDirectory = \r\nLast = \r\n' "$year"
}
record() { # date hour flag tag: a 40-character record
  local text="$1 $2:00:00 "
  while ((${#text} < 39)); do text+=$4; done
  printf '%s%s' "$text" "$3"
}
expect_file() { # path command args...: the file holds exactly what the command prints
  local path=$1
  shift
  if [[ ! -f "$path" ]]; then fail "missing $path"; return; fi
  if ! cmp -s "$path" <("$@"); then
    fail "$path differs"
    echo "      expected: $("$@" | od -c | head -n 4 | tr -s ' ')"
    echo "      got:      $(od -c "$path" | head -n 4 | tr -s ' ')"
  fi
}
# A text for Notepad: every line ends in CR LF, the last one too.
expect_crlf_text() {
  [[ -s $1 && $(grep -cv $'\r$' "$1") == 0 && $(tail -c 1 "$1") == "" ]] ||
    fail "$1 has lines without CR LF"
}
# What `skein-feed --sample --print` printed (SAMPLE), logged below BASE: sixty records, each once
# and in order in its own hour's log.
expect_sample_logged() { # base sample
  local sample
  mapfile -t sample <"$2"
  ((${#sample[@]} == 60)) || fail "skein-feed --sample published ${#sample[@]} records, not 60"
  expect_file "$1/2026/12/31/22.log" lines "${sample[@]:0:20}"
  expect_file "$1/2026/12/31/23.log" lines "${sample[@]:20:20}"
  expect_file "$1/2027/01/01/00.log" lines "${sample[@]:40:20}"
}
# skein-report's page, and its summary in OUTPUT (what it printed) counting COUNT records.
expect_report() { # page output count
  [[ -s $1 ]] && grep -qi '^<!doctype html>' "$1" ||
    fail "skein-report wrote no page: $(head -c 300 "$2")"
  grep -q "$3 records" "$2" || fail "skein-report's summary: $(head -c 300 "$2")"
}
