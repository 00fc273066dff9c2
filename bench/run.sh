#!/bin/bash
# Times our tree and registry removal against the platform's own tools and the
# file system's floor, and a whole uninstall run, in a sandboxed Wine prefix of
# its own (build/benchprefix). Prints one table; nothing here fails on a time.
# Usage: bench/run.sh [BUILD_DIR]   (default build/win64, after `make build`;
#        build/win32 times the shipped program, where this machine runs 32-bit programs)
# Environment: BENCH_ROUNDS (default 6), BENCH_PARTS (default "files grow keys uninst quiet requests"),
#              BENCH_FILES: the files part's contenders besides ours and the naive
#              delete (default "before rd floor"; rd takes minutes a round),
#              BENCH_LARGE=1 adds 200,000 files to the growth rows,
#              BENCH_PARTS="syscalls" (not by default) counts the system calls of
#              a removal, in the program and in the Wine server (strace),
#              BENCH_WRITE=1 also writes the tables into bench/results.md (bench/write-figures).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath "${1:-$root/build/win64}")
rounds=${BENCH_ROUNDS:-6}
parts=${BENCH_PARTS:-files grow keys uninst quiet requests}
prefix=$root/build/benchprefix

. "$root/scripts/wine-sandbox.sh"
wine_sandbox "$prefix" "$build/tree_bench.exe" "$build/Uninst.exe" || exit 1
drive="$prefix/drive_c"
mkdir -p "$drive/bench"
# One server for the whole bench, so no run pays for starting it.
wine_server -p 2>/dev/null || true  # one running already serves
# One clean-up for every way out: the scratch folder and the prefix's server.
data=$(mktemp -d)
trap 'rm -rf "$data"; "$root/scripts/wine-stop.sh" "$prefix"' EXIT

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

rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); }

# The order of the contenders turns every round, so none always goes first.
order() {
  local -a names=("$@")
  local n=${#names[@]} i
  for ((i = 0; i < n; i++)); do echo "${names[(i + round) % n]}"; done
}

# Whether the files part timed a contender (BENCH_FILES leaves some out).
ran() { [ -s "$data/files.$1" ]; }

files_part() {
  local B="$drive/bench" c t s all="ours naive ${BENCH_FILES-before rd floor}"
  rm -rf "$B/template" "$B/ours" "$B/before" "$B/naive" "$B/rd" "$B/floor"
  bench plant-files 'C:\bench\template' 20000 2000 >/dev/null
  local counts
  counts=$(bench count-files 'C:\bench\template')
  case "$counts" in "20000 files 2000 folders "*) ;; *) fail "planted tree: $counts" ;; esac
  for ((round = 0; round < rounds; round++)); do
    for c in $all; do cp -a "$B/template" "$B/$c"; done
    if [ "$round" -eq 0 ]; then
      # The copies keep the hidden and system attributes (Wine keeps them in xattrs).
      [ "$(bench count-files 'C:\bench\naive')" = "$counts" ] || fail "copy differs from the planted tree"
    fi
    for c in $(order $all); do
      sync
      case $c in
        ours|before|naive)
          t=$(bench remove-files "$c" "C:\\bench\\$c")
          echo "${t%% *}" >>"$data/files.$c" ;;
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
    echo "files round $((round + 1)):$(for c in $all; do echo -n " $c $(tail -1 "$data/files.$c")"; done) ms" >&2
  done
  rm -rf "$B/template"
  row "RemoveDirTree, 20,000 files in 2,000 folders" "$(fmt "$(median <"$data/files.ours")") ms" "" ""
  ran before && row "the walk through the current directory, not through handles" "$(fmt "$(median <"$data/files.before")") ms" "" "" || true
  row "naive recursive delete (full paths, FindFirstFileA, DeleteFileA, RemoveDirectoryA, no checks)" "$(fmt "$(median <"$data/files.naive")") ms" "" ""
  ran rd && row "cmd /c rd /s /q, net of cmd's start ($(fmt "$(median <"$data/files.rdstart")") ms)" "$(fmt "$(median <"$data/files.rd")") ms" "" "" || true
  ran floor && row "rm -rf, native (floor)" "$(fmt "$(median <"$data/files.floor")") ms" "" "" || true
  row "ours / naive (rounds $(paste "$data/files.ours" "$data/files.naive" | awk '$2 > 0 { print $1 / $2 }' | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { printf "%.2f to %.2f", a, b }'))" "" "$(fmt "$(ratio_median "$data/files.ours" "$data/files.naive")" 2)" "<= 1.0"
  ran before && row "before / naive" "" "$(fmt "$(ratio_median "$data/files.before" "$data/files.naive")" 2)" "" || true
  ran rd && row "ours / rd" "" "$(fmt "$(ratio_median "$data/files.ours" "$data/files.rd")" 3)" "<= 0.13" || true
  ran before && ran rd && row "before / rd" "" "$(fmt "$(ratio_median "$data/files.before" "$data/files.rd")" 3)" "" || true
  ran floor && row "ours / floor" "" "$(fmt "$(ratio_median "$data/files.ours" "$data/files.floor")" 2)" "<= 10" || true
  ran before && ran floor && row "before / floor" "" "$(fmt "$(ratio_median "$data/files.before" "$data/files.floor")" 2)" "" || true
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
  row "ours / RegDeleteTreeA" "" "$(fmt "$(ratio_median "$data/keys.ours" "$data/keys.tree")" 2)" "<= 1.0"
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

# A whole unattended run, from its process's start to its exit (its own start,
# its guard, its log and its exit included), beside a naive delete of the same
# tree: what a deployment tool waits for, against the least a removal of those
# files costs through Wine. The ratio leaves out the five pauses of 400 ms after
# the window classes (the time its log gives that step), which the run's order
# requires whatever the tree.
quiet_part() {
  local B="$drive/bench" c t s install="$drive/bench/QX 8"
  rm -rf "$B/quiet-template" "$install" "$B/quiet-naive"
  bench plant-files 'C:\bench\quiet-template' 20000 2000 >/dev/null
  for ((round = 0; round < rounds; round++)); do
    cp -a "$B/quiet-template" "$install"
    cp -a "$B/quiet-template" "$B/quiet-naive"
    bench set-install 'C:\bench\QX 8' >/dev/null
    for c in $(order quiet naive); do
      sync
      case $c in
        quiet)
          t=$(bench spawn 'C:\bin\Uninst.exe' /quiet '/log=C:\bench\quiet.log')
          echo "$t" >>"$data/quiet.run"
          s=$(tr -d '\r' <"$B/quiet.log" | sed -n "s/^time: ending the product's programs by their window classes: \([0-9]*\) ms$/\1/p")
          [ -n "$s" ] || fail "round $((round + 1)): the run's log has no time for its pauses"
          minus "$t" "$s" >>"$data/quiet.beyond" ;;
        naive) bench remove-files naive 'C:\bench\quiet-naive' | cut -d' ' -f1 >>"$data/quiet.naive" ;;
      esac
    done
    for c in "$install" "$B/quiet-naive"; do
      [ ! -e "$c" ] || fail "round $((round + 1)): $c left $(find "$c" | wc -l) entries"
    done
    echo "quiet round $((round + 1)): whole run $(tail -1 "$data/quiet.run"), beyond its pauses $(tail -1 "$data/quiet.beyond"), naive $(tail -1 "$data/quiet.naive") ms;" \
      "$(tr -d '\r' <"$B/quiet.log" | grep -E '^time: (starting|the whole)' | tr '\n' ' ')" >&2
  done
  rm -rf "$B/quiet-template" "$B/quiet.log"
  row "Uninst.exe /quiet /log, from its start to its exit, 20,000 files in 2,000 folders (its 2.0 s of pauses included)" "$(fmt "$(median <"$data/quiet.run")") ms" "" ""
  row "the same run beyond its pauses after the window classes" "$(fmt "$(median <"$data/quiet.beyond")") ms" "" ""
  row "naive recursive delete of the same tree" "$(fmt "$(median <"$data/quiet.naive")") ms" "" ""
  row "whole run beyond its pauses / naive (rounds $(paste "$data/quiet.beyond" "$data/quiet.naive" | awk '$2 > 0 { print $1 / $2 }' | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { printf "%.2f to %.2f", a, b }'))" "" "$(fmt "$(ratio_median "$data/quiet.beyond" "$data/quiet.naive")" 2)" "<= 1.20"
}

# 20000 as 20,000.
fmt_n() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }

# How the tree removal's cost grows: time per file and the program's peak memory
# (GetProcessMemoryInfo in tree_bench.exe) on trees of ten files a folder in four
# levels: 2,000 and 20,000 files, and 200,000 with BENCH_LARGE=1.
grow_part() {
  local B="$drive/bench" size folders sizes="2000 20000" first="" t
  [ "${BENCH_LARGE:-0}" != 1 ] || sizes="$sizes 200000"
  # Every size timed the same way, one tree at a time, the sizes taking turns
  # in each round so that a drift of the machine (this disk's speed moves by
  # half within minutes) falls on all of them alike.
  for size in $sizes; do
    rm -rf "$B/grow-template-$size"
    bench plant-files "C:\\bench\\grow-template-$size" "$size" $((size / 10)) >/dev/null
  done
  rm -rf "$B/grow"
  for ((round = 0; round < rounds; round++)); do
    for size in $(order $sizes); do
      cp -a "$B/grow-template-$size" "$B/grow"
      sync
      bench remove-files ours 'C:\bench\grow' >>"$data/grow.$size"
      [ ! -e "$B/grow" ] || fail "growth round $((round + 1)): $size files left $(find "$B/grow" | wc -l) entries"
      echo "growth $size round $((round + 1)): $(tail -1 "$data/grow.$size") (ms, peak KiB working set and committed)" >&2
    done
  done
  for size in $sizes; do rm -rf "$B/grow-template-$size"; done
  for size in $sizes; do
    folders=$((size / 10))
    awk -v n="$size" '{ print 1000 * $1 / n }' "$data/grow.$size" >"$data/grow.$size.perfile"
    t=$(median <"$data/grow.$size.perfile")
    # The peaks over the rounds, in KiB.
    awk 'BEGIN { w = 0; c = 0 } $2 > w { w = $2 } $3 > c { c = $3 } END { print w, c }' "$data/grow.$size" >"$data/grow.$size.peak"
    row "RemoveDirTree, $(fmt_n "$size") files in $(fmt_n "$folders") folders: time per file; peak working set, peak committed" \
      "$(fmt "$t" 1) µs; $(cut -d' ' -f1 "$data/grow.$size.peak") KiB, $(cut -d' ' -f2 "$data/grow.$size.peak") KiB" "" ""
    if [ -z "$first" ]; then
      first=$size
    else
      row "time per file, $(fmt_n "$size") / $(fmt_n "$first") files" "" \
        "$(fmt "$(ratio_median "$data/grow.$size.perfile" "$data/grow.$first.perfile")" 2)" "0.85 to 1.15"
      row "peak working set, $(fmt_n "$size") minus $(fmt_n "$first") files" \
        "$(paste -d' ' "$data/grow.$size.peak" "$data/grow.$first.peak" | awk '{ printf "%+d KiB (committed %+d KiB)\n", $1 - $3, $2 - $4 }')" "" "<= 2048 KiB"
    fi
  done
}

# Requests to the Wine server, counted in the server's own trace (exact, whatever
# the load): the prefix's server starts anew with its standard error in a file;
# each removal runs with WINEDEBUG=+server, which has the server trace every
# request from then on; tree_bench.exe marks the removal's start and end (a named
# event each, made only then) and the requests its thread made between the two
# marks are counted. Per file and per folder from three trees (1,000 files in
# 100 folders, 2,000 in 100, 1,000 in 200), per key from two (1,000 and 5,000 keys).
count_awk='
!on && !done && index($0, "uninst-bench-begin " what "\"") && $2 == "create_event(" { tid = $1; on = 1; next }
on && $1 == tid && index($0, "uninst-bench-end " what "\"") && $2 == "create_event(" { on = 0; done = 1; next }
on && $1 == tid && $2 ~ /^[a-z_0-9]+\($/ { n[substr($2, 1, length($2) - 1)]++; total++ }
END { if (!done) exit 1; print "total", total + 0; for (k in n) print k, n[k] }'
# count_diff A B N: each name of two counts ("name n" a line, "total" among
# them), with the difference from A to B divided by N.
count_diff() {
  join -a1 -a2 -e0 -o0,1.2,2.2 <(sort "$1") <(sort "$2") | awk -v n="$3" '{ printf "%s %g\n", $1, ($3 - $2) / n }'
}
# per_unit A B N: that difference as "total|name n, name n" (the names that differ).
per_unit() {
  count_diff "$@" | awk '$1 == "total" { total = $2; next } $2 != 0 { list = list (list ? ", " : "") $1 " " $2 }
                         END { print total "|" list }'
}
requests_part() {
  local B="$drive/bench" K='Software\UninstBench' trace="$data/server.trace" how s before
  "$root/scripts/wine-stop.sh" "$prefix"
  sleep 1
  wine_server -p 2>"$trace" || fail "cannot start a server of its own for the trace"
  traced() {  # traced WHAT ARGS...: runs tree_bench.exe ARGS with the trace on; prints its counts
    local what=$1
    shift
    before=$(wc -l <"$trace")
    WINEDEBUG=+server "$WINE" 'C:\bin\tree_bench.exe' "$@" >/dev/null || fail "traced run: $*"
    tail -n +$((before + 1)) "$trace" | awk -v what="$what" "$count_awk" || fail "no marks in the trace: $*"
  }
  for how in ours before naive; do
    for s in "a 1000 100" "b 2000 100" "c 1000 200"; do
      set -- $s
      rm -rf "$B/count-$how-$1"
      bench plant-files "C:\\bench\\count-$how-$1" "$2" "$3" >/dev/null
    done
  done
  for how in ours tree; do
    for s in 1000 5000; do
      "$WINE" reg delete "HKCU\\$K\\count-$how-$s" /f >/dev/null 2>&1 || true
      [ "$(bench plant-keys "$K\\count-$how-$s" "$s")" = "$s keys" ] || fail "planting HKCU\\$K\\count-$how-$s"
    done
  done
  for how in ours before naive; do
    for s in a b c; do traced "remove-files $how" remove-files "$how" "C:\\bench\\count-$how-$s" >"$data/count.$how.$s"; done
    [ ! -e "$B/count-$how-a" ] && [ ! -e "$B/count-$how-b" ] && [ ! -e "$B/count-$how-c" ] || fail "traced $how left a tree"
  done
  for how in ours tree; do
    for s in 1000 5000; do traced "remove-keys $how" remove-keys "$how" "$K\\count-$how-$s" >"$data/count.$how.$s"; done
  done
  "$root/scripts/wine-stop.sh" "$prefix"
  sleep 1
  wine_server -p 2>/dev/null || true
  "$WINE" reg delete "HKCU\\$K" /f >/dev/null 2>&1 || true
  local file folder fixed label
  for how in ours before naive; do
    case $how in
      ours) label="RemoveDirTree" ;;
      before) label="the walk through the current directory" ;;
      naive) label="naive recursive delete" ;;
    esac
    file=$(per_unit "$data/count.$how.a" "$data/count.$how.b" 1000)
    folder=$(per_unit "$data/count.$how.a" "$data/count.$how.c" 100)
    fixed=$(awk -v f="${file%%|*}" -v d="${folder%%|*}" '$1 == "total" { printf "%g\n", $2 - 1000 * f - 100 * d }' "$data/count.$how.a")
    requests+=("| $label | ${file%%|*} (${file#*|}) | ${folder%%|*} (${folder#*|}) | $fixed |")
  done
  for how in ours tree; do
    case $how in
      ours) label="DeleteRegKey" ;;
      tree) label="RegDeleteTreeA" ;;
    esac
    file=$(per_unit "$data/count.$how.1000" "$data/count.$how.5000" 4000)
    fixed=$(awk -v k="${file%%|*}" '$1 == "total" { printf "%g\n", $2 - 1000 * k }' "$data/count.$how.1000")
    requests+=("| $label | ${file%%|*} per key (${file#*|}) |  | $fixed |")
  done
}
requests=()

# The system calls a removal makes, in the program and in the Wine server,
# counted by strace -c (the server started under it, for this part alone), per
# file: the difference between trees of 2,000 and 4,000 files, ten to a folder,
# over 2,000. Shows where Wine spends a request, which the request counts do not.
syscall_count_awk='
$1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { n[$NF] += $4; total += $4 }
END { print "total", total + 0; for (k in n) print k, n[k] }'
syscalls_part() {
  "$root/scripts/deps.sh" strace
  local B="$drive/bench" how size server_pid tracer
  local -a sizes=("2000 200" "4000 400")
  # A server of this part's own, booted before anything is counted (the boot's
  # programs would otherwise be counted, and followed for as long as they live).
  "$root/scripts/wine-stop.sh" "$prefix"
  wine_server -w
  "$(wine_server_program)" -f -p 2>/dev/null &
  server_pid=$!
  "$WINE" cmd /c exit 0 >/dev/null 2>&1 || fail "booting a server for the system call counts"
  for how in ours naive; do
    for size in "${sizes[@]}"; do
      set -- $size
      rm -rf "$B/sys-$how-$1"
      bench plant-files "C:\\bench\\sys-$how-$1" "$1" "$2" >/dev/null
      strace -c -o "$data/srv.$how.$1" -p "$server_pid" 2>/dev/null &
      tracer=$!
      sleep 1  # attached
      strace -f -c -o "$data/cli.$how.$1" "$WINE" 'C:\bin\tree_bench.exe' remove-files "$how" "C:\\bench\\sys-$how-$1" \
        >/dev/null || fail "traced removal: $how $1"
      kill -INT "$tracer"
      wait "$tracer" || true
      for side in cli srv; do
        [ -s "$data/$side.$how.$1" ] || fail "strace counted nothing ($side, $how $1): may this user trace processes?"
        awk "$syscall_count_awk" "$data/$side.$how.$1" >"$data/count.$side.$how.$1"
      done
    done
  done
  "$root/scripts/wine-stop.sh" "$prefix"
  wait "$server_pid" || true
  wine_server -p 2>/dev/null || true
  local side label per
  for how in ours naive; do
    case $how in
      ours) label="RemoveDirTree" ;;
      naive) label="naive recursive delete" ;;
    esac
    for side in cli srv; do
      # The total per file, then each call of at least 0.5 a file, most first.
      per=$(count_diff "$data/count.$side.$how.2000" "$data/count.$side.$how.4000" 2000 | sort -k2,2gr |
        awk '$1 == "total" { total = sprintf("%.1f", $2); next }
             $2 >= 0.5 { list = list (list ? ", " : "") $1 " " sprintf("%.1f", $2) }
             END { print total "|" list }')
      syscalls+=("| $label | $([ $side = cli ] && echo "the program" || echo "the Wine server") | ${per%%|*} | ${per#*|} |")
    done
  done
}
syscalls=()

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for part in $parts; do "${part}_part"; done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
table=$(
  echo "Machine: $(nproc) cores, $cpu, $("$WINE" --version), $(uname -sr); load average $load_before before, $load_after after"
  echo "Rounds: $rounds of each, order turned every round; medians of the rounds, ratios are medians of the per-round ratios."
  if awk -v a="${load_before%% *}" -v b="${load_after%% *}" -v n="$(nproc)" 'BEGIN { exit !(a > n || b > n) }'; then
    echo "The machine is shared and was loaded (load average above its $(nproc) cores): times and their ratios move with"
    echo "the load of other work; the request counts below do not."
  fi
  echo
  echo "| measure | median | ratio | goal |"
  echo "|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  if [ ${#requests[@]} -gt 0 ]; then
    echo
    echo "Requests to the Wine server (counted in its trace: WINEDEBUG=+server on tree_bench.exe, the requests of its"
    echo "thread between two marks around the removal; exact whatever the load), from trees of 1,000 files in 100"
    echo "folders, 2,000 in 100 and 1,000 in 200, and of 1,000 and 5,000 keys:"
    echo
    echo "| removal | per file (or key) | per folder | fixed |"
    echo "|---|---|---|---|"
    printf '%s\n' "${requests[@]}"
  fi
  if [ ${#syscalls[@]} -gt 0 ]; then
    echo
    echo "System calls per file, ten files to a folder (strace -c on the program, and attached to a Wine server of its own,"
    echo "booted first; the difference between trees of 2,000 and 4,000 files, over 2,000):"
    echo
    echo "| removal | made by | per file | of which |"
    echo "|---|---|---|---|"
    printf '%s\n' "${syscalls[@]}"
  fi
)
echo
echo "$table"
if [ "${BENCH_WRITE:-0}" = 1 ]; then
  { echo "Made on $(date -u +%Y-%m-%d) by \`bench/run.sh ${build#"$root"/}\` with BENCH_PARTS=\"$parts\" BENCH_ROUNDS=$rounds BENCH_LARGE=${BENCH_LARGE:-0}."
    echo; echo "$table"; echo; } | "$here/write-figures" "$here/results.md"
  echo "written to bench/results.md (its figures; the goals and notes stay)"
fi
