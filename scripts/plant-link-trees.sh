#!/bin/sh
# Plants, inside the sandboxed prefix, trees that hold directory links made on
# the Linux side, for the tree-removal tests:
#   C:\links\tree\   files, a folder, "outside" -> C:\links\target, "loop" -> C:\links\tree
#   C:\links\target\ files that must survive
set -eu
prefix=$(realpath -m "$1")
"$(dirname "$0")/wine-prefix.sh" "$prefix"
base="$prefix/drive_c/links"
rm -rf "$base"
mkdir -p "$base/tree/sub" "$base/target/deeper"
echo keep > "$base/target/keep.txt"
echo keep > "$base/target/deeper/keep.txt"
echo gone > "$base/tree/file.txt"
echo gone > "$base/tree/sub/file.txt"
ln -s ../target "$base/tree/outside"
ln -s .. "$base/tree/sub/loop"
