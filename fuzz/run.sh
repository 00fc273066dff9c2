#!/bin/sh
# Builds the fuzz targets natively with clang's libFuzzer and runs each for
# SECONDS (default 60), or for RUNS executions when RUNS is given (no time
# limit then), then prints per target its executions, time and findings.
# Working corpora and findings live under build/fuzz/ (never committed); the
# small seeds in fuzz/corpus/<target>/ start each working corpus.
# Usage: fuzz/run.sh [SECONDS [RUNS [TARGET...]]]   (RUNS 0: by time)
set -eu
seconds=${1:-60}
runs=${2:-0}
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build/fuzz"
# Every *_fuzz.cpp of fuzz/ is a target, as fuzz/Makefile builds them; the
# targets named after RUNS, when any are, alone.
[ $# -gt 2 ] && shift 2 && targets="$*" || targets=$(cd "$top/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//')
if [ "$runs" -gt 0 ]; then limit="-runs=$runs"; budget="$runs executions"; else
  limit="-max_total_time=$seconds"; budget="${seconds}s"; fi

make -s -C "$top/fuzz" OUT="$out"

summary=""
failed=0
for t in $targets; do
  corpus="$out/corpus/$t"
  findings="$out/findings/$t"
  log="$out/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  before=$(ls "$findings" | wc -l)
  echo "== $t: $budget"
  dict=""
  [ -f "$top/fuzz/$t.dict" ] && dict="-dict=$top/fuzz/$t.dict"
  status=0
  started=$(date +%s)
  # A finding ends the run of that target; its input is kept in $findings.
  "$out/$t" $limit -print_final_stats=1 -max_len=512 $dict \
    -artifact_prefix="$findings/" "$corpus" "$top/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  took=$(( $(date +%s) - started ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # Without final statistics (a hard crash), the last progress line tells.
  [ -n "$execs" ] || execs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  new=$(( $(ls "$findings" | wc -l) - before ))
  if [ "$status" -ne 0 ] && [ "$new" -eq 0 ]; then new=1; fi
  if [ "$new" -ne 0 ]; then
    failed=1
    grep -E "property violated|ERROR: |SUMMARY: |Test unit written" "$log" | head -n 8 || true
  fi
  summary="$summary$(printf '%-22s executions %12s   time %6ss   findings %d' "$t" "${execs:-0}" "$took" "$new")
"
done
echo "== summary ($budget each; logs in build/fuzz/logs/)"
printf '%s' "$summary"
exit $failed
