#!/bin/bash
# `make test` after `make build`: every test of both builds in one CTest run,
# each build in a fresh sandboxed prefix of its own, as scripts/win32-mode says
# the 32-bit build runs here (natively, emulated or not at all: what each runs
# and says is told in docs/development.md#machines-that-run-no-32-bit-programs).
# Usage: scripts/test.sh [BUILD_ROOT]   (default build: build/win64, build/win32)
# Environment:
#   REQUIRE_WIN32=1       where the 32-bit build's programs cannot run, natively
#                         or emulated, fail at once (for a pipeline that must
#                         not ship an untested build)
#   UNINST_WINE32         the 32-bit Wine loader (scripts/win32-runs: a seam)
#   UNINST_WIN32_MODE     the answer of scripts/win32-mode, asked when unset
#   CTEST_ARGS            further arguments of ctest (e.g. "-R ^win64/Uninstall")
#   TEST_LIST_DIR         where CTest's top list is written and run (default BUILD_ROOT)
#   TEST_KEEP_PREFIXES=1  use the builds' prefixes as they are instead of anew
set -uo pipefail
# Every program of the run (Wine's and the tests') starts with its address space
# laid out without randomisation, which its children inherit: Debian's Wine has
# no preloader to reserve what Windows programs need, and its loader sits at a
# fixed address, so a randomised heap now and then took the place of the shared
# user data (0x7ffe0000), and Wine ended the new program at once with status 1
# ("failed to map the shared user data: c0000018", seen only with WINEDEBUG=err+all).
if [ -z "${UNINST_FIXED_LAYOUT:-}" ]; then
  UNINST_FIXED_LAYOUT=1 exec setarch "$(uname -m)" -R "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath -m "${1:-$root/build}")
list=$(realpath -m "${TEST_LIST_DIR:-$build}")

# Asked once, and passed on: what this run starts (wine-loader) need not ask again.
UNINST_WIN32_MODE=$("$here/win32-mode")
export UNINST_WIN32_MODE
why=${UNINST_WIN32_MODE#*: }
labels=()
case $UNINST_WIN32_MODE in
  native)
    echo "make test: the 32-bit build's programs run natively"
    archs=(win64 win32)
    dirs=("$build/win64" "$build/win32") ;;
  emulated:*)
    # The whole run inside the emulator's namespace, where qemu-i386 runs the
    # 32-bit programs, so that the prefixes are made there too; the
    # registration ends with it.
    [ -n "${UNINST_WIN32_EMULATED:-}" ] || exec "$here/win32-emulator" run "$0" "$@"
    echo "make test: the 32-bit build's programs run under emulation, since $why: $UNINST_WIN32_EMULATED;"
    echo "  its cases labelled \"emulated\" run, with the 64-bit build's helper programs; each start of a 32-bit program takes seconds"
    archs=(win64 win32)
    dirs=("$build/win64" "$build/win32")
    labels=(-L '^(win64|static|emulated)$') ;;
  none:*)
    echo "make test: the 32-bit build's programs will not be run: $why"
    if [ "${REQUIRE_WIN32:-0}" = 1 ]; then
      echo "make test: FAILED: REQUIRE_WIN32=1, and the 32-bit build cannot be tested on this machine" >&2
      exit 1
    fi
    archs=(win64)
    dirs=("$build/win64" "$build/win32/tests/static") ;;
  *) echo "make test: scripts/win32-mode gave no answer it knows: $UNINST_WIN32_MODE" >&2; exit 1 ;;
esac

if [ "${TEST_KEEP_PREFIXES:-0}" != 1 ]; then
  pids=()
  for a in "${archs[@]}"; do "$here/wine-prefix.sh" --fresh "$build/$a/wineprefix" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || exit 1; done
  # One Wine server and desktop per prefix for the whole run, held before the
  # first test and ended at the end (wine_hold_desktop says why).
  trap 'for a in "${archs[@]}"; do "$here/wine-stop.sh" "$build/$a/wineprefix"; done' EXIT
  for a in "${archs[@]}"; do
    (
      . "$here/wine-sandbox.sh"
      wine_sandbox --bin holder "$build/$a/wineprefix" "$build/win64/window_owner.exe" &&
        wine_hold_desktop 'C:\holder\window_owner.exe'
    ) || exit 1
  done
fi

mkdir -p "$list"
printf 'subdirs("%s")\n' "${dirs[@]}" >"$list/CTestTestfile.cmake"
read -r -a extra <<<"${CTEST_ARGS:-}"
status=0
(cd "$list" && ctest --output-on-failure -j2 "${labels[@]}" "${extra[@]}") || status=$?
if [ "${TEST_KEEP_PREFIXES:-0}" != 1 ]; then
  for a in "${archs[@]}"; do "$here/wine-stop.sh" "$build/$a/wineprefix"; done
fi

# ctest_list DIR [ARGS...]: the tests CTest lists in the build folder DIR (with
# ctest's ARGS, e.g. -L), a line each: the name, a tab, and the name of the
# Windows program it runs (none for a script). Where CTest cannot list them,
# one line saying so, and status 1: no count below is made up.
ctest_list() {
  local dir=$1
  shift
  (cd "$dir" && ctest --show-only=json-v1 "$@") | python3 -c '
import json, ntpath, sys
for test in json.load(sys.stdin)["tests"]:
    programs = [a for a in test.get("command", []) if a.lower().endswith(".exe")]
    print(test["name"] + "\t" + (ntpath.basename(programs[0]) if programs else ""))' ||
    { echo "make test: CTest could not list the tests of $dir" >&2; return 1; }
}
# lines TEXT: how many lines TEXT has (none for an empty one).
lines() { if [ -z "$1" ]; then echo 0; else wc -l <<<"$1"; fi; }
case $UNINST_WIN32_MODE in
emulated:*)
  # Its test programs' lists were made by this run, where they ran.
  all=$(ctest_list "$build/win32") && ran=$(ctest_list "$build/win32" -L '^(static|emulated)$') || exit 1
  ran=$(cut -f1 <<<"$ran" | sed 's,^win32/,,')
  echo
  echo "EMULATED: the 32-bit build (build/win32, the shipped program) ran under $UNINST_WIN32_EMULATED,"
  echo "  since $why. Its tests run here ($(lines "$ran") of $(lines "$all"); CTest's summary above gives each result):"
  sed 's/^/    /' <<<"$ran"
  echo "  Not run here: its other $(($(lines "$all") - $(lines "$ran"))) tests: its unit tests, its tree and registry removal and its folder guard"
  echo "  (their sources run in the 64-bit build above), and the end-to-end cases not labelled \"emulated\""
  echo "  (tests/CMakeLists.txt). All of them run on a machine that runs 32-bit programs natively."
  ;;
none:*)
  # CTest cannot list the 32-bit build's test cases where its programs cannot
  # run (it lists a program's cases by running it). Its test programs are built
  # from the same sources as the 64-bit build's, whose lists this run made: the
  # cases counted are the 64-bit build's tests whose program the 32-bit build has too.
  listed=$(ctest_list "$build/win64") || exit 1
  listed=$(while IFS=$'\t' read -r name program; do
             [ -n "$program" ] && [ -f "$build/win32/$program" ] && echo "$name"
           done <<<"$listed")
  listed=$(lines "$listed")
  echo
  echo "NOT TESTED: the 32-bit build (build/win32, the shipped program) was not run on this machine:"
  echo "  $listed of its tests were not run, because $why."
  echo "  (Its test programs' cases, as CTest lists the same programs of the 64-bit build; its fixtures and scripts did not run either.)"
  echo "  Run on it: only the build checks that start no program (label \"static\": a PE32 GUI program, no MinGW runtime"
  echo "  DLLs, manifest and version resource; the release built twice to the same bytes, signed and verified). Test it"
  echo "  with \`make test\` on a machine that runs 32-bit programs (scripts/win32-mode says how this one runs them); REQUIRE_WIN32=1 makes this a failure."
  ;;
esac
exit $status
