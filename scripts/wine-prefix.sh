#!/bin/sh
# Makes (once) and checks a sandboxed Wine prefix:
#   - no drive but c: (Wine maps z: to this machine's / by default, and a faulty
#     removal would reach it as root);
#   - HOME inside the prefix, and the profile's Desktop, Documents ... links
#     replaced by plain folders, so no removal can reach this machine's files;
#   - the null graphics driver, so message boxes exist without a display
#     (pass --x11 to keep Wine's X11 driver, for pictures under Xvfb).
# Usage: wine-prefix.sh PREFIX [--x11]
set -eu
prefix=$(realpath -m "$1")
mode=${2:-null}
. "$(dirname "$0")/wine-env.sh"
WINE=$WINE64
wine_env "$prefix"
mkdir -p "$(dirname "$prefix")"
lock="$prefix.lock"

make_prefix() {
  rm -rf "$prefix"
  mkdir -p "$prefix/home"
  "$WINE" wineboot -i >/dev/null 2>&1
  if [ "$mode" = "--x11" ]; then
    # With no window manager, Wine draws the caption itself.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  else
    "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  fi
  wine_server -w
  for d in "$prefix"/dosdevices/*; do
    [ "$(basename "$d")" = "c:" ] || rm -f "$d"
  done
  for l in "$prefix"/drive_c/users/*/*; do
    if [ -L "$l" ]; then rm -f "$l"; mkdir -p "$l"; fi
  done
  touch "$prefix/.sandboxed"
}

(
  flock 9
  [ -f "$prefix/.sandboxed" ] || make_prefix
) 9>"$lock"

# Checked on every use, not only on creation. (Wine adds serial ports such as
# com1 again on start; they are devices, not drives.)
for d in "$prefix"/dosdevices/*; do
  case "$(basename "$d")" in
    c:|com[0-9]*|lpt[0-9]*) continue ;;
  esac
  if true; then
    echo "wine-prefix: refusing $prefix: it maps $(basename "$d")" >&2
    exit 1
  fi
done
for l in "$prefix"/drive_c/users/*/*; do
  if [ -L "$l" ]; then
    echo "wine-prefix: refusing $prefix: $l is a link out of the prefix" >&2
    exit 1
  fi
done

# Keep the prefix's server up between the many short runs of a test session
# (a cold start costs a second or more); it ends a minute after its last program.
# When one is running already, this one ends at once.
wine_server -p60 </dev/null >/dev/null 2>&1 || true
