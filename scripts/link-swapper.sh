#!/bin/sh
# Swaps a folder for a link while a tree walk runs, on request of a test: Wine
# cannot make links itself, so this does it from the Linux side.
#   link-swapper.sh start PREFIX   starts the swapper in the background
#   link-swapper.sh stop PREFIX    ends it
# Protocol, in C:\links\swap of the prefix: a test writes "request.TAG" holding a
# folder path relative to C:\links\swap (backslashes); the swapper moves that
# folder aside, to C:\links\swap\moved-<the path with "-" for "\">, puts a link
# to C:\links\swap\target-TAG in its place, then writes "done.TAG". TAG tells
# tests that run at the same time apart. Only plain names below C:\links\swap are accepted.
set -eu
action=$1
prefix=$(realpath -m "$2")
base="$prefix/drive_c/links/swap"
pidfile="$prefix.link-swapper.pid"

# Written aside and renamed, so the test never reads half an answer.
answer() { echo "$1" > "$base/.answer"; mv -f "$base/.answer" "$base/done.$tag"; }

serve() {
  deadline=$(( $(date +%s) + 3600 ))
  while [ "$(date +%s)" -lt "$deadline" ] && [ -d "$base" ]; do
    # The test, too, writes its request aside and renames it.
    for request in "$base"/request.*; do
      [ -f "$request" ] || continue
      tag=${request##*/request.}
      rel=$(tr -d '\r\n' < "$request" | tr '\\' '/')
      rm -f "$request"
      case "$tag$rel" in
        *..*|*[!A-Za-z0-9_./-]*) answer refused; continue ;;
      esac
      folder="$base/$rel"
      if [ -n "$rel" ] && [ -d "$folder" ] && [ ! -L "$folder" ] &&
         mv "$folder" "$base/moved-$(echo "$rel" | tr / -)" &&
         [ -d "$base/target-$tag" ] &&
         ln -s "$(realpath --relative-to="$(dirname "$folder")" "$base/target-$tag")" "$folder"; then
        answer swapped
      else
        answer failed
      fi
    done
    sleep 0.01
  done
}

case "$action" in
  start)
    "$(dirname "$0")/link-swapper.sh" stop "$prefix"
    mkdir -p "$base"
    rm -f "$base"/request.* "$base"/done.*
    # Its own session and no inherited output, so CTest does not wait for it.
    setsid "$0" serve "$prefix" </dev/null >/dev/null 2>&1 &
    echo $! > "$pidfile"
    ;;
  serve) serve ;;
  stop)
    if [ -f "$pidfile" ]; then
      pid=$(cat "$pidfile")
      # Only while that pid still is this prefix's swapper: one that ended by
      # itself (its folder removed, its hour over) left its pid to be reused,
      # perhaps by a program a test is starting.
      case $pid in
        ''|*[!0-9]*) ;;
        *) if tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF "link-swapper.sh serve $prefix "; then
             kill "$pid" 2>/dev/null || true
           fi ;;
      esac
      rm -f "$pidfile"
    fi
    ;;
  *) echo "usage: $0 start|stop PREFIX" >&2; exit 2 ;;
esac
