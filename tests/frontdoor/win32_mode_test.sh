#!/bin/bash
# How the 32-bit build runs here (scripts/win32-mode: native, emulated or none,
# with the reason), each answer reached on any machine through the 32-bit
# loader seam and a qemu-i386 of the test's own first on the PATH: a loader
# that starts, one that starts only where that qemu-i386 is registered (inside
# the emulator's namespace), one refused everywhere, one missing; an answer told
# by a caller, taken as told. Then the callers: `make test`'s runner with each
# answer, and `make demo` refusing DEMO_ARCH=win32 with its reason.
# Usage: win32_mode_test.sh WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(realpath -m "$1")
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
rm -rf "$work" && mkdir -p "$work/qemu-9.2" "$work/qemu-7.2" || exit 1

# The loaders: each records its start, then starts or is refused as a kernel
# without 32-bit programs refuses them.
loader() {  # loader NAME TEST: a loader that starts where the shell TEST succeeds
  printf '#!/bin/sh\necho "$0" >>"%s/loader.calls"\n%s && exit 0\necho "%s: Exec format error" >&2\nexit 1\n' \
    "$work" "$2" "$work/$1" >"$work/$1"
  chmod +x "$work/$1"
}
loader starts true
loader refused false
# Registered with this test's own qemu-i386: a run of make test on a machine
# that emulates runs this test inside a namespace where the real one is.
loader registered "grep -qs '^interpreter $work/qemu-' /proc/sys/fs/binfmt_misc/uninst-qemu-i386"
# qemu-i386 of each version, never run as an interpreter here: the loaders above are scripts.
for v in 9.2 7.2; do
  for q in qemu-i386-static qemu-i386; do
    printf '#!/bin/sh\necho "qemu-i386 version %s.0"\n' "$v" >"$work/qemu-$v/$q"
    chmod +x "$work/qemu-$v/$q"
  done
done
# The emulator's own namespace, where binfmt_misc can be mounted (Linux 6.7 and later).
can_emulate=no
unshare --user --map-root-user --mount --propagation private \
  sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null && can_emulate=yes

kernel="this machine's kernel runs no 32-bit programs (Exec format error)"
old="no qemu-i386 of version 8.1 or later (found: $work/qemu-7.2/qemu-i386-static 7.2 $work/qemu-7.2/qemu-i386 7.2;"
missing="the 32-bit Wine is not installed ($work/no-such-loader is missing; scripts/deps.sh installs wine32:i386)"
# Each case: its name, what it needs (any; emulate: the emulator's namespace
# can be made here), the loader, the qemu-i386 on the PATH, the answer told
# (UNINST_WIN32_MODE, "-": none), the script asked, its status, the start of
# its line, and whether the loader may start.
cases=(
  "native|any|starts|9.2|-|win32-mode|0|native|yes"
  "emulated|emulate|registered|9.2|-|win32-mode|0|emulated: $kernel|yes"
  "none_refused_under_qemu_too|emulate|refused|9.2|-|win32-mode|0|none: $kernel, and they cannot be emulated: $work/refused is refused under $work/qemu-9.2/qemu-i386-static too (Exec format error)|yes"
  "none_without_a_recent_qemu|any|refused|7.2|-|win32-mode|0|none: $kernel, and they cannot be emulated: $old|yes"
  "none_without_the_32_bit_wine|any|no-such-loader|9.2|-|win32-mode|0|none: $missing, and they cannot be emulated: $missing|no"
  "told_emulated|any|starts|9.2|emulated: told so|win32-mode|0|emulated: told so|no"
  "told_emulated_outside_the_emulator|any|starts|9.2|emulated: told so|win32-runs|1|told so|no"
  "told_none|any|starts|9.2|none: told so|win32-runs|1|told so|no"
  "told_native|any|refused|9.2|native|win32-runs|0||no"
)
ran=0
for row in "${cases[@]}"; do
  IFS='|' read -r name needs loader qemu told script want line starts <<<"$row"
  if [ "$needs" = emulate ] && [ "$can_emulate" = no ]; then
    echo "skipped $name: binfmt_misc cannot be mounted in a user namespace here"
    continue
  fi
  [ "$told" = - ] && told=
  rm -f "$work/loader.calls"
  status=0
  said=$(PATH="$work/qemu-$qemu:$PATH" UNINST_WINE32="$work/$loader" UNINST_WIN32_MODE="$told" UNINST_WIN32_EMULATED='' \
    "$root/scripts/$script" 2>&1 </dev/null) || status=$?
  if [ "$status" -ne "$want" ]; then
    fail "$name: $script ended with $status, not $want; it said: $said"
  elif [ "$(wc -l <<<"$said")" -ne 1 ] || [[ "$said" != "$line"* ]]; then
    fail "$name: $script said \"$said\", not one line starting \"$line\""
  elif [ "$starts" = no ] && [ -e "$work/loader.calls" ]; then
    fail "$name: the loader was started, though the answer was told or there is no loader"
  else
    echo "$name: $script: $said"
  fi
  ran=$((ran + 1))
done

# `make test`'s runner takes each answer, over builds with no tests (nothing of
# Wine starts): its first line says it, under "emulated" the run goes on inside
# the emulator's namespace, and its last paragraph says what of the 32-bit build ran.
mkdir -p "$work/builds/win64" "$work/builds/win32/tests/static" || exit 1
for d in win64 win32 win32/tests/static; do : >"$work/builds/$d/CTestTestfile.cmake"; done
runs=(
  "starts|any|make test: the 32-bit build's programs run natively|"
  "registered|emulate|make test: the 32-bit build's programs run under emulation, since $kernel: qemu-i386 9.2 ($work/qemu-9.2/qemu-i386-static), registered for this run only|EMULATED: the 32-bit build (build/win32, the shipped program) ran under qemu-i386 9.2"
  "refused|any|make test: the 32-bit build's programs will not be run: $kernel, and they cannot be emulated: $work/refused is refused under|NOT TESTED: the 32-bit build (build/win32, the shipped program) was not run on this machine:"
)
for row in "${runs[@]}"; do
  IFS='|' read -r loader needs first last <<<"$row"
  if [ "$needs" = emulate ] && [ "$can_emulate" = no ]; then
    echo "skipped make test with the loader $loader: binfmt_misc cannot be mounted in a user namespace here"
    continue
  fi
  status=0
  said=$(PATH="$work/qemu-9.2:$PATH" UNINST_WINE32="$work/$loader" UNINST_WIN32_MODE='' UNINST_WIN32_EMULATED='' \
    TEST_KEEP_PREFIXES=1 TEST_LIST_DIR="$work/list-$loader" "$root/scripts/test.sh" "$work/builds" 2>&1 </dev/null) ||
    status=$?
  paragraphs=$(grep -E '^(EMULATED|NOT TESTED): ' <<<"$said")
  if [ "$status" -ne 0 ] || [[ "$(head -n 1 <<<"$said")" != "$first"* ]]; then
    fail "make test with the loader $loader: status $status, and it said: $said"
  elif [ -z "$last" ] && [ -n "$paragraphs" ]; then
    fail "make test with the loader $loader: a closing paragraph where every test ran: $paragraphs"
  elif [ -n "$last" ] && [[ "$paragraphs" != "$last"* ]]; then
    fail "make test with the loader $loader: no closing paragraph \"$last...\": $said"
  else
    echo "make test with the loader $loader: $(head -n 1 <<<"$said")"
  fi
done

# `make demo` takes the answer: DEMO_ARCH=win32 where the 32-bit build cannot run
# is refused at once, with the reason (-o build: nothing is built).
status=0
said=$(PATH="$work/qemu-7.2:$PATH" UNINST_WINE32="$work/refused" UNINST_WIN32_MODE='' \
  make -s -C "$root" -o build demo DEMO_ARCH=win32 BUILD="$work/no-build" 2>&1 </dev/null) || status=$?
if [ "$status" -eq 0 ] || [[ "$said" != *"make demo: DEMO_ARCH=win32 cannot run here: $kernel, and they cannot be emulated: $old"* ]]; then
  fail "make demo DEMO_ARCH=win32 without 32-bit programs: status $status, and it said: $said"
else
  echo "make demo: refused DEMO_ARCH=win32 with the reason"
fi
echo "$ran of ${#cases[@]} answers checked"
[ "$ran" -gt 0 ] || fail "no case could run here"
exit $failed
