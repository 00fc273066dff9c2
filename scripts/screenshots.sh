#!/bin/bash
# Remakes the pictures of Uninst.exe's message boxes in docs/, as Wine's X11
# driver draws them on a virtual screen (Xvfb), in a sandboxed prefix of their
# own (build/shotprefix). Each box is cropped to its window rectangle, which the
# demo driver prints while it holds the box open.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default build/win64, after `make build`;
#        build/win32 shows the shipped program, where this machine runs 32-bit programs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath "${1:-$root/build/win64}")
prefix=$root/build/shotprefix
docs=$root/docs

for exe in demo.exe Uninst.exe window_owner.exe; do
  [ -f "$build/$exe" ] || { echo "screenshots: $build/$exe is missing (make build first)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null && command -v import >/dev/null || "$here/deps.sh" xvfb xauth imagemagick
WINE=$("$here/wine-loader" "$build/demo.exe")
# On a virtual screen of its own, which ends with this script.
if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
  SCREENSHOTS_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$build"
fi
trap '"$here/wine-stop.sh" "$prefix"' EXIT

"$here/wine-stop.sh" "$prefix"
rm -rf "$prefix" "$prefix.lock"
"$here/wine-prefix.sh" "$prefix" --x11
. "$here/wine-env.sh"
wine_env "$prefix"
mkdir -p "$prefix/drive_c/bin" "$docs"
cp "$build/demo.exe" "$build/Uninst.exe" "$build/window_owner.exe" "$prefix/drive_c/bin/"
cd "$prefix/drive_c"

# shoot RECORD "ARGS" NAME...: one run of the driver, the Nth box it shows saved as NAME N.
shoot() {
  local record=$1 args=$2 line geometry x y w h
  shift 2
  local -a names=("$@")
  local i=0
  # shellcheck disable=SC2086  # ARGS are words
  while IFS= read -r line; do
    line=${line%$'\r'}
    geometry=$(sed -n 's/^  shows .* at \(-\?[0-9]*\),\(-\?[0-9]*\) size \([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/p' <<<"$line")
    [ -n "$geometry" ] || continue
    read -r x y w h <<<"$geometry"
    [ "$i" -lt "${#names[@]}" ] || { echo "screenshots: an unexpected box: $line" >&2; exit 1; }
    sleep 1  # the box is held open for 3 s; let it be drawn
    import -window root -crop "${w}x${h}+${x}+${y}" +repage -strip "$docs/${names[$i]}"
    echo "screenshots: docs/${names[$i]}  ${line#  shows }"
    i=$((i + 1))
  done < <("$WINE" 'C:\bin\demo.exe' --hold 3000 --record "$record" -- $args)
  [ "$i" -eq "${#names[@]}" ] || { echo "screenshots: saw $i boxes, wanted ${#names[@]}" >&2; exit 1; }
}

shoot planted "" confirm.png finish.png
shoot absent "/y" not-found.png
shoot dword "/y" application-error.png
