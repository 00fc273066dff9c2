#!/bin/sh
# Makes (once) and checks a sandboxed Wine prefix:
#   - no drive but c: (Wine maps z: to this machine's / by default, and a faulty
#     removal would reach it as root);
#   - HOME inside the prefix, and the profile's Desktop, Documents ... links
#     replaced by plain folders, so no removal can reach this machine's files;
#   - the null graphics driver, so message boxes exist without a display
#     (pass --x11 to keep Wine's X11 driver, for pictures under Xvfb).
# --fresh ends the prefix's server and its programs and makes the prefix anew,
# whatever an earlier run left in it (the demo, the pictures and `make test`
# start from one that way).
# Usage: wine-prefix.sh [--fresh] PREFIX [--x11]
set -u
fresh=0 mode=null prefix=
for arg in "$@"; do
  case "$arg" in
    --fresh) fresh=1 ;;
    --x11) mode=--x11 ;;
    *) prefix=$(realpath -m "$arg") ;;
  esac
done
[ -n "$prefix" ] || { echo "usage: wine-prefix.sh [--fresh] PREFIX [--x11]: status 2" >&2; exit 2; }
. "$(dirname "$0")/wine-env.sh"
WINE=$WINE64
wine_env "$prefix"
mkdir -p "$(dirname "$prefix")" || { echo "wine-prefix: making the folder of $prefix: status $?" >&2; exit 1; }
lock="$prefix.lock"

# fail STATUS WHAT: one line saying what failed, and the end.
fail() {
  printf 'wine-prefix: %s: status %s\n' "$2" "$1" >&2
  exit "$1"
}

make_prefix() {
  rm -rf "$prefix" || fail $? "removing the unfinished prefix $prefix"
  mkdir -p "$prefix/home" || fail $? "making $prefix/home"
  "$WINE" wineboot -i >/dev/null 2>&1 || fail $? "making the prefix $prefix (wineboot -i)"
  if [ "$mode" = "--x11" ]; then
    # With no window manager, Wine draws the caption itself.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
      fail $? "setting the X11 driver's Managed value in $prefix (reg add)"
  else
    "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ||
      fail $? "choosing the null graphics driver in $prefix (reg add)"
  fi
  wine_server -w || fail $? "waiting for the Wine server of $prefix to end (wineserver -w)"
  for d in "$prefix"/dosdevices/*; do
    [ "$(basename "$d")" = "c:" ] || rm -f "$d" || fail $? "removing the drive $d"
  done
  for l in "$prefix"/drive_c/users/*/*; do
    if [ -L "$l" ]; then
      { rm -f "$l" && mkdir -p "$l"; } || fail $? "replacing the link $l by a folder"
    fi
  done
  touch "$prefix/.sandboxed" || fail $? "marking $prefix as made"
}

# All under the prefix's lock: a program of another runner never meets the
# prefix half made, or its server starting.
(
  flock 9 || fail $? "locking $lock"
  if [ "$fresh" = 1 ]; then
    # A server left from an earlier run holds files of the prefix open.
    wine_server -k 2>/dev/null 9>&-
    wine_server -w 2>/dev/null 9>&-
    make_prefix
  elif [ ! -f "$prefix/.sandboxed" ]; then
    make_prefix
  fi

  # Checked on every use, not only on creation. (Wine adds serial ports such as
  # com1 again on start; they are devices, not drives.)
  for d in "$prefix"/dosdevices/*; do
    case "$(basename "$d")" in
      c:|com[0-9]*|lpt[0-9]*) continue ;;
    esac
    fail 1 "refusing $prefix: it maps $(basename "$d") (only c: may be a drive)"
  done
  # A link of the profile's own (the tests plant some, as a user could) must
  # lead inside the prefix's C: drive; wineboot's lead to $HOME.
  drive_c=$(realpath -m "$prefix/drive_c")
  for l in "$prefix"/drive_c/users/*/*; do
    [ -L "$l" ] || continue
    case "$(realpath -m "$l")/" in
      "$drive_c"/*) ;;
      *) fail 1 "refusing $prefix: $l is a link out of the prefix" ;;
    esac
  done

  # Keep the prefix's server up between the many short runs of a test session
  # (a cold start costs a second or more); it ends a minute after its last
  # program. wineserver returns once its server listens, so the runner that
  # starts it holds the lock until then. When one is running already (or still
  # ending), this one ends at once with status 2, as it did not get the server's
  # own lock: that is no failure, any other status is. (It must not keep the
  # lock's file open: 9>&-. `make test` starts the
  # servers itself, with no end, and boots them before the first test.)
  status=0
  wine_server -p60 </dev/null >/dev/null 2>&1 9>&- || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || fail "$status" "starting the Wine server of $prefix (wineserver -p60)"
) 9>"$lock" || exit $?
