#!/bin/bash
# `make test` after `make build`: every test of both builds in one CTest run,
# each build in a fresh sandboxed prefix of its own. On a machine whose kernel
# runs no 32-bit programs (scripts/win32-runs asks it, once), the run goes on
# under scripts/win32-emulator (qemu-i386, registered for this run only): every
# test of the 64-bit build, the 32-bit build's checks that start no program, and
# its cases labelled "emulated" (tests/CMakeLists.txt chooses them), with its
# helper programs taken from the 64-bit build. Where that cannot be set up
# either, the 32-bit build's checks that start no program only. The end of the
# output says which of the 32-bit build's tests ran, how, and which did not.
# Usage: scripts/test.sh [BUILD_ROOT]   (default build: build/win64, build/win32)
# Environment:
#   REQUIRE_WIN32=1       where the 32-bit build's programs cannot run, natively
#                         or emulated, fail at once (for a pipeline that must
#                         not ship an untested build)
#   UNINST_WINE32         the 32-bit Wine loader (scripts/win32-runs: a seam)
#   UNINST_WIN32_EMULATED set by scripts/win32-emulator inside the run it starts
#   CTEST_ARGS            further arguments of ctest (e.g. "-R ^win64/Uninstall")
#   TEST_LIST_DIR         where CTest's top list is written and run (default BUILD_ROOT)
#   TEST_KEEP_PREFIXES=1  use the builds' prefixes as they are instead of anew
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath -m "${1:-$root/build}")
list=$(realpath -m "${TEST_LIST_DIR:-$build}")

labels=()
if [ -n "${UNINST_WIN32_EMULATED:-}" ]; then
  # This run, started again below inside the emulator's namespace.
  why=$UNINST_WIN32_NATIVE
  export UNINST_WIN32_RUNS=yes
  echo "make test: the 32-bit build's programs run under emulation, since $why: $UNINST_WIN32_EMULATED;"
  echo "  its cases labelled \"emulated\" run, with the 64-bit build's helper programs; each start of a 32-bit program takes seconds"
  archs=(win64 win32)
  dirs=("$build/win64" "$build/win32")
  labels=(-L '^(win64|static|emulated)$')
elif why=$("$here/win32-runs"); then
  export UNINST_WIN32_RUNS=yes
  echo "make test: the 32-bit build's programs run natively"
  archs=(win64 win32)
  dirs=("$build/win64" "$build/win32")
elif emulator=$("$here/win32-emulator" check); then
  # The same run again, inside a namespace of its own where qemu-i386 runs the
  # 32-bit programs; the registration ends with it.
  export UNINST_WIN32_NATIVE="$why"
  exec "$here/win32-emulator" run "$0" "$@"
else
  # Told once, and passed on: wine-run and wine-loader need not ask again.
  why="$why, and they cannot be emulated: $emulator"
  export UNINST_WIN32_RUNS="$why"
  echo "make test: the 32-bit build's programs will not be run: $why"
  if [ "${REQUIRE_WIN32:-0}" = 1 ]; then
    echo "make test: FAILED: REQUIRE_WIN32=1, and the 32-bit build cannot be tested on this machine" >&2
    exit 1
  fi
  archs=(win64)
  dirs=("$build/win64" "$build/win32/tests/static")
fi

if [ "${TEST_KEEP_PREFIXES:-0}" != 1 ]; then
  pids=()
  for a in "${archs[@]}"; do "$here/wine-prefix.sh" --fresh "$build/$a/wineprefix" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || exit 1; done
  # One Wine server per prefix for the whole run, started and booted here,
  # before the first test, and ended at the end: no test meets a server that is
  # starting, booting (the first program of a server starts Wine's boot, which
  # carries out the deletions left for the next restart) or ending (a server
  # idle for its minute, while the other build's tests ran, ends its programs
  # and closes its socket). Started after wine-prefix.sh, which checks the
  # prefix; its own -p60 server is replaced by one with no end.
  trap 'for a in "${archs[@]}"; do "$here/wine-stop.sh" "$build/$a/wineprefix"; done' EXIT
  for a in "${archs[@]}"; do
    (
      # The desktop's holder (below) in C:\holder.
      . "$here/wine-sandbox.sh"
      wine_sandbox --bin holder "$build/$a/wineprefix" "$build/win64/window_owner.exe" || exit 1
      wine_server -k 2>/dev/null
      wine_server -w
      wine_server -p </dev/null >/dev/null 2>&1 ||
        { echo "make test: starting the Wine server of $WINEPREFIX (wineserver -p): status $?" >&2; exit 1; }
      # The first program waits for the boot to finish.
      "$WINE64" cmd /c exit 0 </dev/null >/dev/null 2>&1 ||
        { echo "make test: booting the Wine server of $WINEPREFIX (cmd /c exit 0): status $?" >&2; exit 1; }
      # Wine's desktop (explorer.exe) ends about three seconds after the last
      # program that used it, and each time it starts it rewrites the user's
      # "Desktop" shell folder: a test started in that gap meets a desktop that
      # is ending, and the next one's rewrite undoes the value it set. So one
      # window owner holds the desktop for the whole run. It starts once the
      # boot's desktop has ended, with "Desktop" made no string, and the new
      # desktop's rewrite of it is awaited: no test meets a desktop starting or ending.
      sleep 5
      folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
      "$WINE64" reg add "$folders" /v Desktop /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1 ||
        { echo "make test: setting the Desktop folder of $WINEPREFIX aside (reg add): status $?" >&2; exit 1; }
      "$WINE64" 'C:\holder\window_owner.exe' UninstTestDesktopHolder </dev/null >/dev/null 2>&1 &
      for ((tries = 0; tries < 60; tries++)); do
        "$WINE64" reg query "$folders" /v Desktop </dev/null 2>/dev/null | grep -q REG_SZ && break
        sleep 0.5
      done
      [ "$tries" -lt 60 ] || { echo "make test: the desktop of $WINEPREFIX never set its Desktop folder" >&2; exit 1; }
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
if [ -n "${UNINST_WIN32_EMULATED:-}" ]; then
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
elif [ "$UNINST_WIN32_RUNS" != yes ]; then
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
  echo "  with \`make test\` on a machine that runs 32-bit programs (scripts/win32-runs says which); REQUIRE_WIN32=1 makes this a failure."
fi
exit $status
