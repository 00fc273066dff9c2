#!/bin/bash
# Times our tree and registry removal against the platform's own tools and the
# file system's floor, and a whole uninstall run, in a sandboxed Wine prefix of
# its own (build/benchprefix). Prints one table; nothing here fails on a time.
# Usage: bench/run.sh [BUILD_DIR]   (default build/win64, after `make build`;
#        build/win32 times the shipped program, where this machine runs 32-bit programs)
# Environment: BENCH_ROUNDS (default 6), BENCH_PARTS (default "files keys uninst"),
#              BENCH_WRITE=1 also writes the table to bench/results.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath "${1:-$root/build/win64}")
rounds=${BENCH_ROUNDS:-6}
parts=${BENCH_PARTS:-files keys uninst}
prefix=$root/build/benchprefix

for exe in tree_bench.exe Uninst.exe; do
  [ -f "$build/$exe" ] || { echo "bench: $build/$exe is missing (make build first)" >&2; exit 1; }
done
WINE=$("$root/scripts/wine-loader" "$build/tree_bench.exe")
"$root/scripts/wine-prefix.sh" "$prefix"
. "$root/scripts/wine-env.sh"
wine_env "$prefix"
drive="$prefix/drive_c"
mkdir -p "$drive/bin" "$drive/bench"
cp "$build/tree_bench.exe" "$build/Uninst.exe" "$drive/bin/"
# A working directory Wine can open: one outside the prefix's drives reads as
# "unix\..." in the program, which can never change back to it.
cd "$drive"
# One server for the whole bench, so no run pays for starting it.
wine_server -p 2>/dev/null || true  # one running already serves
trap '"$root/scripts/wine-stop.sh" "$prefix"' EXIT

bench() { "$WINE" 'C:\bin\tree_bench.exe' "$@" | tr -d '\r'; }
now_ns() { date +%s%N; }
fail() { echo "bench: $*" >&2; exit 1; }

# A native removal, timed from here: what the file system itself costs.
floor_ms() {
  local start end
  start=$(now_ns); rm -rf "$1"; end=$(now_ns)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'
}
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f\n", a - b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The per-round ratios of two series (files of one figure a line), their median.
ratio_median() { paste "$1" "$2" | awk '$2 > 0 { print $1 / $2 }' | median; }
fmt() { awk -v v="$1" -v d="${2:-0}" 'BEGIN { if (v == "n/a") print v; else printf "%.*f\n", d, v }'; }

data=$(mktemp -d)
trap 'rm -rf "$data"; "$root/scripts/wine-stop.sh" "$prefix"' EXIT
rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); }

# The order of the contenders turns every round, so none always goes first.
order() {
  local -a names=("$@")
  local n=${#names[@]} i
  for ((i = 0; i < n; i++)); do echo "${names[(i + round) % n]}"; done
}

files_part() {
  local B="$drive/bench" c t s all="ours before naive rd floor"
  rm -rf "$B/template" "$B/ours" "$B/before" "$B/naive" "$B/rd" "$B/floor"
  bench plant-files 'C:\bench\template' 20000 2000 >/dev/null
  local counts
  counts=$(bench count-files 'C:\bench\template')
  case "$counts" in "20000 files 2000 folders "*) ;; *) fail "planted tree: $counts" ;; esac
  for ((round = 0; round < rounds; round++)); do
    for c in $all; do cp -a "$B/template" "$B/$c"; done
    if [ "$round" -eq 0 ]; then
      # The copies keep the hidden and system attributes (Wine keeps them in xattrs).
      [ "$(bench count-files 'C:\bench\rd')" = "$counts" ] || fail "copy differs from the planted tree"
    fi
    for c in $(order $all); do
      sync
      case $c in
        ours|before|naive) bench remove-files "$c" "C:\\bench\\$c" >>"$data/files.$c" ;;
        rd)
          s=$(bench spawn cmd /c rd /s /q 'C:\bench\absent')
          t=$(bench spawn cmd /c rd /s /q 'C:\bench\rd')
          echo "$s" >>"$data/files.rdstart"
          minus "$t" "$s" >>"$data/files.rd" ;;
        floor) floor_ms "$B/floor" >>"$data/files.floor" ;;
      esac
    done
    for c in $all; do
      [ ! -e "$B/$c" ] || fail "round $((round + 1)): $c left $(find "$B/$c" | wc -l) entries"
    done
    echo "files round $((round + 1)): ours $(tail -1 "$data/files.ours") before $(tail -1 "$data/files.before") naive $(tail -1 "$data/files.naive") rd $(tail -1 "$data/files.rd") floor $(tail -1 "$data/files.floor") ms" >&2
  done
  rm -rf "$B/template"
  row "RemoveDirTree, 20,000 files in 2,000 folders" "$(fmt "$(median <"$data/files.ours")") ms" "" ""
  row "the walk before it went through handles (through the current directory)" "$(fmt "$(median <"$data/files.before")") ms" "" ""
  row "naive recursive delete (full paths, FindFirstFileA, DeleteFileA, RemoveDirectoryA, no checks)" "$(fmt "$(median <"$data/files.naive")") ms" "" ""
  row "cmd /c rd /s /q, net of cmd's start ($(fmt "$(median <"$data/files.rdstart")") ms)" "$(fmt "$(median <"$data/files.rd")") ms" "" ""
  row "rm -rf, native (floor)" "$(fmt "$(median <"$data/files.floor")") ms" "" ""
  row "ours / naive (rounds $(paste "$data/files.ours" "$data/files.naive" | awk '$2 > 0 { print $1 / $2 }' | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { printf "%.2f to %.2f", a, b }'))" "" "$(fmt "$(ratio_median "$data/files.ours" "$data/files.naive")" 2)" "<= 1.15"
  row "before / naive" "" "$(fmt "$(ratio_median "$data/files.before" "$data/files.naive")" 2)" ""
  row "ours / rd" "" "$(fmt "$(ratio_median "$data/files.ours" "$data/files.rd")" 3)" "<= 0.15"
  row "before / rd" "" "$(fmt "$(ratio_median "$data/files.before" "$data/files.rd")" 3)" ""
  row "ours / floor" "" "$(fmt "$(ratio_median "$data/files.ours" "$data/files.floor")" 2)" "<= 10"
  row "before / floor" "" "$(fmt "$(ratio_median "$data/files.before" "$data/files.floor")" 2)" ""
}

keys_part() {
  local K='Software\UninstBench' c t s
  for c in ours tree reg; do "$WINE" reg delete "HKCU\\$K\\$c" /f >/dev/null 2>&1 || true; done
  for ((round = 0; round < rounds; round++)); do
    for c in ours tree reg; do
      [ "$(bench plant-keys "$K\\$c" 5000)" = "5000 keys" ] || fail "planting HKCU\\$K\\$c"
    done
    for c in $(order ours tree reg); do
      case $c in
        ours) bench remove-keys ours "$K\\ours" >>"$data/keys.ours" ;;
        tree) bench remove-keys tree "$K\\tree" >>"$data/keys.tree" ;;
        reg)
          s=$(bench spawn reg delete "HKCU\\$K\\absent" /f)
          t=$(bench spawn reg delete "HKCU\\$K\\reg" /f)
          echo "$s" >>"$data/keys.regstart"
          minus "$t" "$s" >>"$data/keys.reg" ;;
      esac
    done
    for c in ours tree reg; do
      [ "$(bench count-keys "$K\\$c")" = "0 keys" ] || fail "round $((round + 1)): HKCU\\$K\\$c is still there"
    done
    echo "keys round $((round + 1)): ours $(tail -1 "$data/keys.ours") RegDeleteTreeA $(tail -1 "$data/keys.tree") reg $(tail -1 "$data/keys.reg") ms" >&2
  done
  "$WINE" reg delete "HKCU\\$K" /f >/dev/null 2>&1 || true
  row "DeleteRegKey, 5,000 keys in five levels" "$(fmt "$(median <"$data/keys.ours")") ms" "" ""
  row "RegDeleteTreeA" "$(fmt "$(median <"$data/keys.tree")") ms" "" ""
  row "reg delete /f, net of reg's start ($(fmt "$(median <"$data/keys.regstart")") ms)" "$(fmt "$(median <"$data/keys.reg")") ms" "" ""
  row "ours / RegDeleteTreeA" "" "$(fmt "$(ratio_median "$data/keys.ours" "$data/keys.tree")" 2)" "<= 1.2"
  row "ours / reg delete" "" "$(fmt "$(ratio_median "$data/keys.ours" "$data/keys.reg")" 2)" ""
}

uninst_part() {
  local B="$drive/bench" c t install="$drive/bench/QX 8"
  rm -rf "$B/install-template" "$install" "$B/install-floor"
  bench plant-files 'C:\bench\install-template' 5000 500 >/dev/null
  for ((round = 0; round < rounds; round++)); do
    cp -a "$B/install-template" "$install"
    cp -a "$B/install-template" "$B/install-floor"
    bench set-install 'C:\bench\QX 8' >/dev/null
    for c in $(order uninst floor); do
      sync
      case $c in
        uninst)
          t=$(bench run-uninst 'C:\bin\Uninst.exe')
          [ "$t" != skipped ] || fail "Uninst.exe /y ended without its finish box"
          minus "$t" 2000 >>"$data/uninst.run" ;;
        floor) floor_ms "$B/install-floor" >>"$data/uninst.floor" ;;
      esac
    done
    for c in "$install" "$B/install-floor"; do
      [ ! -e "$c" ] || fail "round $((round + 1)): $c left $(find "$c" | wc -l) entries"
    done
    echo "uninst round $((round + 1)): beyond pauses $(tail -1 "$data/uninst.run") floor $(tail -1 "$data/uninst.floor") ms" >&2
  done
  rm -rf "$B/install-template"
  row "Uninst.exe /y until its finish box, 5,000 files, beyond its 2.0 s of pauses" "$(fmt "$(median <"$data/uninst.run")") ms" "" ""
  row "rm -rf of the same tree, native (floor)" "$(fmt "$(median <"$data/uninst.floor")") ms" "" ""
  row "run beyond pauses / floor" "" "$(fmt "$(ratio_median "$data/uninst.run" "$data/uninst.floor")" 2)" "<= 10"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for part in $parts; do "${part}_part"; done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
table=$(
  echo "Machine: $(nproc) cores, $cpu, $("$WINE" --version), $(uname -sr); load average $load_before before, $load_after after"
  echo "Rounds: $rounds of each, order turned every round; medians of the rounds, ratios are medians of the per-round ratios."
  echo
  echo "| measure | median | ratio | goal |"
  echo "|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
)
echo
echo "$table"
if [ "${BENCH_WRITE:-0}" = 1 ]; then
  { echo "# Bench results"; echo; echo "Written by \`make bench BENCH_WRITE=1\` on $(date -u +%Y-%m-%d)."; echo; echo "$table"; } >"$here/results.md"
  echo "written to bench/results.md"
fi
