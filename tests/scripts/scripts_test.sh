#!/usr/bin/env bash
# The scripts as a newcomer meets them, run from a copy of scripts/ with every command they could
# start replaced by a stand-in that only notes its call: --help prints the usage, what the script
# does and how long it takes, and starts nothing; scripts/check runs the presets it is given, in
# order, goes on past a failing one and lists it at the end; scripts/install-deps shows apt's
# output only when apt fails.
# Usage: scripts_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d /tmp/skein-scripts-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

mkdir -p "$work/tree" "$work/stubs"
cp -r "$source_dir/scripts" "$work/tree/"
calls=$work/calls
for command in apt-get sudo dpkg-query cmake ctest git clang-format xargs unshare mount python3 \
  valgrind nproc uptime c++ tar sha256sum; do
  cat >"$work/stubs/$command" <<STUB
#!/bin/bash
echo "$command \$*" >>"$calls"
case "$command" in
  apt-get) echo "apt noise: \$*"; exit \${STUB_APT_STATUS:-0} ;;
  sudo) exec "\$@" ;;
esac
exit 1
STUB
  chmod +x "$work/stubs/$command"
done
export PATH="$work/stubs:$PATH"
files_now() { (cd "$work/tree" && find . | sort); }
before=$(files_now)

# --help and -h, on every script.
for script in demo check bench fuzz soak install-deps check-includes release; do
  for flag in --help -h; do
    : >"$calls"
    output=$("$work/tree/scripts/$script" "$flag" 2>"$work/errors")
    rc=$?
    ((rc == 0)) || fail "$script $flag: exit status $rc"
    [[ $output == *"Usage: scripts/$script"* ]] || fail "$script $flag: no usage line: $output"
    [[ $output =~ (second|minute|hour) ]] || fail "$script $flag: does not say how long it takes"
    (($(wc -l <<<"$output") >= 3)) || fail "$script $flag: does not say what it does"
    [[ -s $work/errors ]] && fail "$script $flag: wrote to standard error: $(<"$work/errors")"
    [[ -s $calls ]] && fail "$script $flag: started $(tr '\n' ';' <"$calls")"
  done
done
[[ $(files_now) == "$before" ]] || fail "--help left files behind: $(diff <(echo "$before") <(files_now))"

# scripts/check's steps, without running them.
check() { "$work/tree/scripts/check" --dry-run "$@" 2>&1; }
expect_steps() { # ARGUMENTS... -- STEP...
  local args=() steps=() wanted
  while [[ $1 != -- ]]; do args+=("$1"); shift; done
  shift
  steps=("$@")
  wanted=""
  for i in "${!steps[@]}"; do wanted+="== [$((i + 1))/${#steps[@]}] ${steps[$i]}"$'\n'; done
  : >"$calls"
  output=$(check "${args[@]}")
  rc=$?
  ((rc == 0)) || fail "check ${args[*]}: exit status $rc: $output"
  [[ $(grep '^== \[' <<<"$output")$'\n' == "$wanted" ]] ||
    fail "check ${args[*]}: steps $(grep '^== \[' <<<"$output" | tr '\n' ';'), not ${steps[*]}"
  grep -qv '^dpkg-query' "$calls" && fail "check --dry-run ${args[*]} started $(tr '\n' ';' <"$calls")"
}
expect_steps -- "formatting and include rules" "preset linux" "preset asan" "preset tsan" \
  "preset windows" "fuzzing, a minute a target" "release"
expect_steps tsan -- "formatting and include rules" "preset tsan"
# The order of a whole run, whatever order they are named in; a preset named twice runs once.
expect_steps release windows linux windows -- "formatting and include rules" "preset linux" \
  "preset windows" "release"
expect_steps fuzz -- "formatting and include rules" "fuzzing, a minute a target"
output=$(check linux tsan)
[[ $output == *"install-deps: would install"*"chromium"* ]] || fail "check linux: no packages for linux: $output"
[[ $output == *"wine"* ]] && fail "check linux tsan would install wine: $output"

output=$(SKEIN_CHECK_DRY_FAIL="asan" check linux asan tsan)
rc=$?
((rc == 1)) || fail "a failing preset: exit status $rc"
[[ $output == *"== [4/4] preset tsan"* ]] || fail "the preset after a failing one did not run: $output"
[[ $(tail -n 1 <<<"$output") == "scripts/check: failed: preset asan" ]] ||
  fail "the end does not list what failed: $output"
[[ $output == *"  FAILED  preset asan"* && $output == *"  passed  preset tsan"* ]] ||
  fail "the summary: $output"

for bad in bogus --bogus; do
  output=$(check "$bad")
  rc=$?
  ((rc == 2)) || fail "check $bad: exit status $rc"
  (($(wc -l <<<"$output") == 1)) || fail "check $bad: more than one line: $output"
done

# install-deps is quiet while apt succeeds, and shows apt's output when it fails.
: >"$calls"
output=$("$work/tree/scripts/install-deps" some-package 2>&1)
rc=$?
((rc == 0)) || fail "install-deps: exit status $rc"
[[ $output == "install-deps: installing "*"some-package" ]] || fail "install-deps said: $output"
grep -q "^apt-get install -y -qq .*some-package" "$calls" || fail "apt-get was not asked: $(<"$calls")"
output=$(STUB_APT_STATUS=100 "$work/tree/scripts/install-deps" some-package 2>&1)
rc=$?
((rc == 1)) || fail "install-deps with apt failing: exit status $rc"
[[ $output == *"apt noise: "*"installing"*"some-package failed"* ]] ||
  fail "install-deps hid apt's failure: $output"

((status == 0)) && echo "scripts_test: every check passed"
exit "$status"
