#!/bin/bash
# The link swapper (scripts/link-swapper.sh) ends only itself: its stop ends
# the swapper its start made, and never a process that took over the pid of one
# that had already ended by itself (a stale pid file), which could be a program
# a test is starting. No Wine: a folder stands for the prefix.
# Usage: link_swapper_stop_test.sh WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
swapper="$here/../../scripts/link-swapper.sh"
work=$(realpath -m "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/prefix/drive_c/links/swap"
prefix="$work/prefix"
pidfile="$prefix.link-swapper.pid"
# Ended: gone, or a zombie no one has reaped yet.
ended() { ! grep -qs '^State:[[:space:]]*[^Z]' "/proc/$1/status"; }

"$swapper" start "$prefix" || fail "start failed"
pid=$(cat "$pidfile") || fail "start wrote no pid file"
sleep 0.3
ended "$pid" && fail "the swapper did not run"
"$swapper" stop "$prefix" || fail "stop failed"
for _ in $(seq 50); do ended "$pid" && break; sleep 0.1; done
ended "$pid" || fail "stop left the swapper running (pid $pid)"
[ -e "$pidfile" ] && fail "stop left its pid file"

# A pid file whose swapper ended long ago, its pid now another process's.
sleep 60 &
other=$!
echo "$other" >"$pidfile"
"$swapper" stop "$prefix" || fail "stop failed on a stale pid file"
sleep 0.3
if ended "$other"; then fail "stop ended a process that is not the swapper (pid $other)"; fi
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null
[ -e "$pidfile" ] && fail "stop left the stale pid file"
rm -rf "$work"
echo "PASS"
