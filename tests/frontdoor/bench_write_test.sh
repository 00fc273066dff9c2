#!/bin/bash
# `make bench BENCH_WRITE=1` rewrites only the figures of bench/results.md
# (bench/write-figures, between its two marks): on a copy of the file, written
# twice, everything outside the marks, the goals and the notes written by hand,
# stays byte for byte, and the figures are the new ones alone. A table of
# copies whose marks are missing, doubled or out of order: each refused, left
# as it was, with a line saying why.
# Usage: bench_write_test.sh WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
write=$root/bench/write-figures
work=$(realpath -m "$1")
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
rm -rf "$work" && mkdir -p "$work" || exit 1
begin='<!-- the figures, which `bench/run.sh` with BENCH_WRITE=1 writes from here -->'
end='<!-- to here -->'

# outside FILE: FILE without what lies between its marks.
outside() { sed "\\|^$end\$|,\$!{\\|^$begin\$|,\\|^$end\$|{\\|^$begin\$|!d}}" "$1"; }

copy=$work/results.md
cp "$root/bench/results.md" "$copy" || exit 1
grep -q '^## Goals$' "$copy" && grep -q '^Notes (written by hand):$' "$copy" ||
  fail "bench/results.md has no goals or no notes to keep"
kept=$(outside "$copy")
for round in 1 2; do
  printf 'Made in round %s.\n\n| measure | median |\n|---|---|\n| new figure %s | 1 ms |\n\n' "$round" "$round" |
    "$write" "$copy" || fail "round $round: the write failed"
  [ "$(outside "$copy")" = "$kept" ] || { fail "round $round: what lies outside the figures changed:"; diff <(echo "$kept") <(outside "$copy") >&2; }
  figures=$(sed -n "\\|^$begin\$|,\\|^$end\$|p" "$copy")
  [ "$(grep -c '^| new figure' <<<"$figures")" -eq 1 ] && grep -q "^| new figure $round |" <<<"$figures" ||
    fail "round $round: the figures between the marks are not this round's alone: $figures"
  ! grep -q 'RemoveDirTree, 20,000 files in 2,000 folders | 6505 ms' "$copy" ||
    fail "round $round: the old figures are still there"
done
[ "$(stat -c %a "$copy")" = "$(stat -c %a "$root/bench/results.md")" ] || fail "the rewrite changed the file's mode"

# Each case: its name and its text (\n between lines); each must be refused.
cases=(
  "no_marks|# Bench results\nfigures\n## Goals"
  "no_end|# Bench results\n$begin\nfigures\n## Goals"
  "no_begin|# Bench results\nfigures\n$end\n## Goals"
  "end_before_begin|# Bench results\n$end\nfigures\n$begin\n## Goals"
  "two_begins|$begin\nold\n$begin\nfigures\n$end\n## Goals"
  "two_ends|$begin\nfigures\n$end\nhand\n$end\n## Goals"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name text <<<"$row"
  printf '%b\n' "$text" >"$work/$name.md"
  cp "$work/$name.md" "$work/$name.before"
  status=0
  said=$(echo "new figures" | "$write" "$work/$name.md" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    fail "$name: written, not refused"
  elif ! cmp -s "$work/$name.md" "$work/$name.before"; then
    fail "$name: refused, but the file changed"
  elif [[ "$said" != *"nothing written"* ]]; then
    fail "$name: refused without saying why: $said"
  else
    echo "$name: refused: $said"
  fi
done
[ -z "$(find "$work" -name 'results.md.*' -o -name '*.md.??????')" ] || fail "a temporary file was left behind"
echo "bench/results.md written twice with its goals and notes kept; ${#cases[@]} files without the right marks refused"
exit $failed
