#!/bin/bash
# `make test`'s runner (scripts/test.sh) on a machine that runs no 32-bit
# programs, made so on any machine through the 32-bit loader seam: it must run
# the 64-bit tests and the 32-bit build's checks that start no program, start no
# 32-bit program, end green and say what of the 32-bit build was not run, and why;
# with REQUIRE_WIN32=1 it must end red before running anything.
# A few tests stand for the whole run (CTEST_ARGS), in the builds' prefixes as
# they are, with a test list of its own: the suite this runs in goes on.
# Usage: no_win32_test.sh BUILD_ROOT WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "$1") work=$(realpath -m "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
# What such a kernel does with a 32-bit program: an ELF file of a machine it
# does not know is refused the same way (Exec format error).
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\377\377' >"$work/wine32"
chmod +x "$work/wine32"

run() {  # run NAME REQUIRE_WIN32: the runner's status; its output in WORK/NAME.log
  UNINST_WINE32="$work/wine32" UNINST_WIN32_MODE= UNINST_WIN32_EMULATED= REQUIRE_WIN32=$2 TEST_KEEP_PREFIXES=1 \
    TEST_LIST_DIR="$work/$1" CTEST_ARGS='-R ^(win64/Title\.|win32/Build\.Uninst)' \
    "$root/scripts/test.sh" "$build" >"$work/$1.log" 2>&1
}

status=0
run plain 0 || status=$?
log=$(tr -d '\r' <"$work/plain.log")
echo "$log"
[ "$status" -eq 0 ] || fail "the run ended with $status"
grep -q "will not be run: this machine's kernel runs no 32-bit programs (Exec format error)" <<<"$log" ||
  fail "no line saying at the start why the 32-bit build is not run"
grep -Eq 'win64/Title\..* Passed' <<<"$log" || fail "the 64-bit test did not run"
grep -Eq 'win32/Build\.Uninst.* Passed' <<<"$log" || fail "the 32-bit build check that starts no program did not run"
ran32=$(grep -E 'Test +#[0-9]+: win32/' <<<"$log" | grep -v ': win32/Build\.' || true)
[ -z "$ran32" ] || fail "a 32-bit test that runs the build was started: $ran32"
grep -q '100% tests passed, 0 tests failed out of 2$' <<<"$log" || fail "not both tests passed"
notrun=$(sed -n 's/^  \([0-9][0-9]*\) of its tests were not run, because .*(Exec format error).*\.$/\1/p' <<<"$log")
[ -n "$notrun" ] && [ "$notrun" -gt 100 ] || fail "the closing words do not say how many 32-bit tests were not run, and why"
[ "$(tail -n 6 <<<"$log" | head -n 1)" = "NOT TESTED: the 32-bit build (build/win32, the shipped program) was not run on this machine:" ] ||
  fail "the output does not end with what was not tested"

status=0
run required 1 || status=$?
log=$(tr -d '\r' <"$work/required.log")
echo "$log"
[ "$status" -ne 0 ] || fail "REQUIRE_WIN32=1 ended green"
grep -q "FAILED: REQUIRE_WIN32=1" <<<"$log" || fail "REQUIRE_WIN32=1 did not say why it failed"
! grep -q "tests passed" <<<"$log" || fail "REQUIRE_WIN32=1 ran tests before failing"
echo "front door without 32-bit programs: $notrun tests of the 32-bit build reported as not run; REQUIRE_WIN32=1 red"
