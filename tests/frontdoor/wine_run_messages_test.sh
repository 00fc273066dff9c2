#!/bin/bash
# The runner of every Windows program of the tests (scripts/wine-run) never
# fails without a line saying what failed and with which status: a table of the
# ways it can fail, each run in a throwaway prefix of its own (made here, inside
# WORK, and ended at the end), each checking its line, its status, and that the
# runner said it once.
# Usage: wine_run_messages_test.sh BUILD_DIR WORK   (BUILD_DIR: the 64-bit build)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "$1") work=$(realpath -m "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$work/prefix
stop() { "$root/scripts/wine-stop.sh" "$prefix"; }
trap stop EXIT
stop
rm -rf "$work" "$prefix.lock"
mkdir -p "$work/programs" "$work/notwin" "$work/nodll"
"$root/scripts/wine-prefix.sh" "$prefix" || fail "the throwaway prefix $prefix could not be made"

# The programs, in folders of their own (wine-run copies the programs beside
# the one it runs into the prefix).
cp "$build/exit_status.exe" "$work/programs/" || fail "no exit_status.exe in $build"
echo "plain text, no program" >"$work/notwin/text.exe"
# A program that needs a DLL no Windows has: its import of the C runtime renamed.
sed 's/msvcrt\.dll/msvcrq.dll/gI' "$build/exit_status.exe" >"$work/nodll/needs_missing_dll.exe"
cmp -s "$build/exit_status.exe" "$work/nodll/needs_missing_dll.exe" && fail "exit_status.exe names no msvcrt.dll to rename"
# A loader this kernel refuses to start, as a 64-bit loader of another machine
# would be: an ELF file of an unknown machine (Exec format error).
printf '\177ELF\002\001\001\000\000\000\000\000\000\000\000\000\002\000\377\377' >"$work/wine64"
chmod +x "$work/wine64"

# In the link's own prefix: a drive d: leading to a folder inside the prefix.
mkdir -p "$prefix/drive_c/mapped"
map_drive() { ln -sfn ../drive_c/mapped "$prefix/dosdevices/d:"; }
unmap_drive() { rm -f "$prefix/dosdevices/d:"; }

run() {  # run NAME [ENV=VALUE...] -- PROGRAM ARGS...: status in $status, output in WORK/NAME.out/.err
  local name=$1; shift
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  status=0
  env "${env[@]}" "$root/scripts/wine-run" --prefix "$prefix" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null ||
    status=$?
}

# Each case: its name, how it is set up and undone, the program and its
# arguments, the status wine-run must end with, and its line (after "wine-run: ").
p=$work/programs/exit_status.exe
program='C:\bin\exit_status.exe'
loader=/usr/lib/wine/wine64
cases=(
  "drive|map_drive|unmap_drive|$p 0|1|the prefix $prefix was refused or could not be made (scripts/wine-prefix.sh): status 1"
  "not_a_program|:|:|$work/notwin/text.exe|1|no Wine loader for $work/notwin/text.exe (scripts/wine-loader): status 1"
  "missing_dll|:|:|$work/nodll/needs_missing_dll.exe 0|53|C:\\bin\\needs_missing_dll.exe, run by $loader, ended, having printed nothing (Wine could not open the program or a DLL it needs: c0000135): status 53"
  "loader_refused|:|:|UNINST_WINE64=$work/wine64 -- $p 0|126|$program, run by $work/wine64, ended (the loader could not be executed: not a program this machine runs, or not executable): status 126"
  "loader_missing|:|:|UNINST_WINE64=$work/no-such-loader -- $p 0|127|$program, run by $work/no-such-loader, ended (the loader was not found): status 127"
  "silent|:|:|$p 3|3|$program, run by $loader, ended, having printed nothing: status 3"
  "said_why|:|:|$p 4 it-said-why|4|$program, run by $loader, ended: status 4"
)
failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r name setup undo command want line <<<"$c"
  read -r -a words <<<"$command"
  [[ " ${words[*]} " == *" -- "* ]] || words=(-- "${words[@]}")
  $setup
  run "$name" "${words[@]}"
  $undo
  err=$(tr -d '\r' <"$work/$name.err")
  said=$(grep -c '^wine-run: ' <<<"$err")
  if [ "$status" -ne "$want" ]; then
    echo "case $name: ended with $status, not $want"; failures=$((failures + 1))
  elif ! grep -Fxq "wine-run: $line" <<<"$err"; then
    echo "case $name: no line \"wine-run: $line\""; failures=$((failures + 1))
  elif [ "$said" -ne 1 ]; then
    echo "case $name: $said lines of wine-run, not one"; failures=$((failures + 1))
  else
    echo "case $name: status $status, \"wine-run: $line\""
  fi
  [ "$status" -eq "$want" ] && [ "$said" -eq 1 ] || { echo "  its error output:"; sed 's/^/    /' <<<"$err"; }
done

# The line of the refusal itself comes from the prefix check.
grep -Fxq "wine-prefix: refusing $prefix: it maps d: (only c: may be a drive): status 1" "$work/drive.err" ||
  { echo "case drive: no line of the prefix check saying which drive"; failures=$((failures + 1)); }
# What a program prints is passed on, and a program that ends with 0 gets no line.
grep -Fxq "it-said-why" <(tr -d '\r' <"$work/said_why.out") ||
  { echo "case said_why: the program's own output was not passed on"; failures=$((failures + 1)); }
run fine -- "$p" 0
if [ "$status" -ne 0 ] || [ -s "$work/fine.err" ]; then
  echo "case fine: a program ending with 0 gave status $status and error output:"; cat "$work/fine.err"
  failures=$((failures + 1))
else
  echo "case fine: status 0, no line"
fi
[ "$failures" -eq 0 ] || fail "$failures of $((${#cases[@]} + 3)) checks of the runner's lines failed"
echo "the runner's lines: all ${#cases[@]} ways of failing said what failed, with their status"
