#!/bin/bash
# Makes the release: the shipped 32-bit Uninst.exe, built twice from copies of
# this tree in two different folders and checked to be byte-identical (the
# build is reproducible), its debugging data moved into a symbols file beside it
# (Uninst.dbg, named in the program's .gnu_debuglink with its CRC), then signed
# with Authenticode when a certificate is given, and written with the symbols
# and both SHA-256 sums to DIST_DIR.
# Usage: scripts/release.sh [DIST_DIR]        (default dist)
# Environment:
#   SIGN_PFX            a PKCS#12 file with the code-signing certificate and its key
#   SIGN_PASS_FILE      the file holding its password (never on a command line)
#   SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional)
#   RELEASE_WORK        the scratch folder of the two builds (default build/release)
# Writes DIST_DIR/Uninst.exe, DIST_DIR/Uninst.dbg and DIST_DIR/SHA256SUMS; prints
# the version and the sums.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
dist=$(realpath -m "${1:-$root/dist}")
work=$(realpath -m "${RELEASE_WORK:-$root/build/release}")
name=Uninst.exe
symbols=Uninst.dbg
# The MinGW binutils of the 32-bit program. They stamp the PE header with the
# time unless SOURCE_DATE_EPOCH says otherwise: 0, as the link leaves it.
objcopy=(env SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy)
strip=(env SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip)

if [ -n "${SIGN_PFX:-}" ]; then
  [ -f "$SIGN_PFX" ] || { echo "release: SIGN_PFX=$SIGN_PFX is no file" >&2; exit 1; }
  [ -n "${SIGN_PASS_FILE:-}" ] && [ -f "$SIGN_PASS_FILE" ] ||
    { echo "release: SIGN_PFX needs SIGN_PASS_FILE, a file holding its password" >&2; exit 1; }
fi

# The tree as it is (tracked files and new ones not ignored), in a folder of
# its own: nothing of this checkout's build/ comes along.
copy_tree() {
  mkdir -p "$1"
  # (a tracked file deleted in this checkout is left out: --ignore-failed-read)
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    tar -C "$root" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$1" -xf -
}

build_copy() {
  local src=$1
  copy_tree "$src"
  cmake -S "$src" -B "$src/build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$src.log" 2>&1 &&
    cmake --build "$src/build" --target Uninst -j2 >>"$src.log" 2>&1 ||
    { cat "$src.log" >&2; echo "release: the build in $src failed" >&2; exit 1; }
}

rm -rf "$work"
# Two folders of different names and depths: a path that reached the binary
# would make the two differ.
first=$work/a/src
second=$work/another-folder/deeper/src
echo "release: building $name twice, in $first and $second" >&2
build_copy "$first"
build_copy "$second"
sum1=$(sha256sum <"$first/build/$name" | cut -d' ' -f1)
sum2=$(sha256sum <"$second/build/$name" | cut -d' ' -f1)
if [ "$sum1" != "$sum2" ]; then
  echo "release: NOT REPRODUCIBLE: the two builds differ ($sum1, $sum2); first differing bytes:" >&2
  cmp -l "$first/build/$name" "$second/build/$name" | head -20 >&2 || true
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$first/build/CMakeCache.txt")
echo "release: both builds are identical: sha256 $sum1" >&2

# The shipped program carries no debugging data: its .debug_* sections and its
# COFF symbol table go into the symbols file, which the program names (with
# the file's CRC) in its .gnu_debuglink section, for a debugger to find beside it.
split_symbols() {
  local b=$1/build
  rm -rf "$b/stripped"
  mkdir -p "$b/stripped"
  (cd "$b/stripped" &&
    "${objcopy[@]}" --only-keep-debug "../$name" "$symbols" &&
    "${strip[@]}" --strip-all -o "$name.nolink" "../$name" &&
    "${objcopy[@]}" --add-gnu-debuglink="$symbols" "$name.nolink" "$name" &&
    rm -f "$name.nolink") ||
    { echo "release: moving the symbols of $b/$name into $symbols failed" >&2; exit 1; }
}
split_symbols "$first"
split_symbols "$second"
for f in "$name" "$symbols"; do
  cmp -s "$first/build/stripped/$f" "$second/build/stripped/$f" ||
    { echo "release: NOT REPRODUCIBLE: the two builds' stripped $f differ" >&2; exit 1; }
done
stripped=$(sha256sum <"$first/build/stripped/$name" | cut -d' ' -f1)
echo "release: symbols moved into $symbols, the same in both builds: $name sha256 $stripped" >&2

mkdir -p "$dist"
rm -f "$dist/$name" "$dist/$symbols" "$dist/SHA256SUMS"
if [ -n "${SIGN_PFX:-}" ]; then
  ts=()
  [ -z "${SIGN_TIMESTAMP_URL:-}" ] || ts=(-ts "$SIGN_TIMESTAMP_URL")
  osslsigncode sign -pkcs12 "$SIGN_PFX" -readpass "$SIGN_PASS_FILE" -h sha256 \
    -n "Tolvane 8 Uninstaller $version" "${ts[@]}" \
    -in "$first/build/stripped/$name" -out "$dist/$name.tmp" >"$work/sign.log" 2>&1 ||
    { cat "$work/sign.log" >&2; rm -f "$dist/$name.tmp"; echo "release: signing failed" >&2; exit 1; }
  mv "$dist/$name.tmp" "$dist/$name"
  signed="signed with $(basename "$SIGN_PFX")${SIGN_TIMESTAMP_URL:+, time-stamped by $SIGN_TIMESTAMP_URL}"
else
  cp "$first/build/stripped/$name" "$dist/$name"
  signed="unsigned (SIGN_PFX not given)"
fi
cp "$first/build/stripped/$symbols" "$dist/$symbols"
(cd "$dist" && sha256sum "$name" "$symbols" >SHA256SUMS)
echo "release $version: $dist/$name, $signed; its symbols: $dist/$symbols"
echo "  unsigned build: $stripped (before the symbols moved out: $sum1)"
sed 's/^/  SHA256SUMS: /' "$dist/SHA256SUMS"
