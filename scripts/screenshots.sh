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

# Xvfb and ImageMagick make the pictures; fonts-wine (which Debian's wine only
# recommends) has the font of the caption's buttons (below).
"$here/deps.sh" xvfb xauth imagemagick fonts-wine
# On a virtual screen of its own, which ends with this script.
if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
  SCREENSHOTS_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$build"
fi
. "$here/wine-sandbox.sh"
trap '"$here/wine-stop.sh" "$prefix"' EXIT
wine_sandbox --fresh --x11 "$prefix" "$build/demo.exe" "$build/Uninst.exe" "$build/window_owner.exe" || exit 1
mkdir -p "$docs"
# With no window manager Wine draws the caption's buttons itself, with its own
# Marlett font; without the font the close button shows as the letter "r".
# fonts-wine ships it in /usr/share/wine/fonts, but this Wine looks for its own
# fonts in /usr/share/wine/../fonts (WINEDEBUG=+font shows where), so the prefix
# gets it in its Fonts folder, which Wine always reads.
marlett=$(dpkg -L fonts-wine | grep -i '/marlett\.ttf$' | head -n 1)
[ -f "$marlett" ] || { echo "screenshots: fonts-wine holds no marlett.ttf" >&2; exit 1; }
cp "$marlett" "$prefix/drive_c/windows/Fonts/"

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
    # The box is held open for 10 s. On a loaded machine it may take seconds to
    # be drawn: the picture is the first that is not blank and is the same twice.
    local out=$docs/${names[$i]} last="" sum tries=0
    while :; do
      sleep 0.5
      import -window root -crop "${w}x${h}+${x}+${y}" +repage -strip "$out"
      sum=$(md5sum <"$out")
      [ "$(identify -format %k "$out")" -gt 1 ] && [ "$sum" = "$last" ] && break
      last=$sum
      tries=$((tries + 1))
      [ "$tries" -lt 16 ] || { echo "screenshots: ${names[$i]} was never drawn still" >&2; exit 1; }
    done
    echo "screenshots: docs/${names[$i]}  ${line#  shows }"
    i=$((i + 1))
  done < <("$WINE" 'C:\bin\demo.exe' --hold 10000 --record "$record" -- $args)
  [ "$i" -eq "${#names[@]}" ] || { echo "screenshots: saw $i boxes, wanted ${#names[@]}" >&2; exit 1; }
}

shoot planted "" confirm.png finish.png
shoot absent "/y" not-found.png
shoot dword "/y" application-error.png
