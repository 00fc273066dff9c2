#!/bin/sh
# Plants, inside the sandboxed prefix, what the tree walk's tests need beyond
# scripts/plant-link-trees.sh (which runs first and empties C:\links):
#   C:\links\walk\tree\          a file, and "file-link.txt" -> C:\links\walk\target.txt
#   C:\links\walk\target.txt     what the link to a file leads to
# Wine cannot make links itself; they are made here, from the Linux side. The
# tests name these places in tests/support/link_trees.h.
set -eu
base="$(realpath -m "$1")/drive_c/links/walk"
rm -rf "$base"
mkdir -p "$base/tree"
echo gone > "$base/tree/a.txt"
echo keep > "$base/target.txt"
ln -s ../target.txt "$base/tree/file-link.txt"
