# shellcheck shell=bash
# Sourced by the bash scripts that run the build's programs by hand in a
# sandboxed prefix of their own (scripts/demo.sh, scripts/screenshots.sh,
# bench/run.sh, and scripts/test.sh for its server and desktop): the one way
# such a prefix is set up. (The tests' programs go through scripts/wine-run instead.)
wine_sandbox_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$wine_sandbox_scripts/wine-env.sh"

# wine_sandbox [--fresh] [--x11] [--bin NAME] PREFIX PROGRAM...
#   Checks that each PROGRAM (a path) is there and that this machine has a Wine
#   loader for the first; makes PREFIX (anew with --fresh; with Wine's X11
#   driver with --x11) or checks it, through scripts/wine-prefix.sh: no drive
#   but c:, the profile's links leading nowhere out of its drive_c; sets this
#   shell's Wine environment to it (wine_env: HOME inside it); copies each
#   PROGRAM into its C:\bin (C:\NAME with --bin); and enters its C: drive, since
#   a working directory outside it reads as "unix\..." in the programs, which
#   can never change back to it. WINE is then the first PROGRAM's loader.
#   What fails says so in one line on stderr, and the status is 1. The caller
#   ends the prefix's server when done (scripts/wine-stop.sh PREFIX).
wine_sandbox() {
  local fresh=() x11=() bin=bin prefix program
  while :; do
    case "${1:-}" in
      --fresh) fresh=(--fresh); shift ;;
      --x11) x11=(--x11); shift ;;
      --bin) bin=$2; shift 2 ;;
      *) break ;;
    esac
  done
  [ $# -ge 2 ] || { echo "wine_sandbox: usage: wine_sandbox [--fresh] [--x11] [--bin NAME] PREFIX PROGRAM..." >&2; return 1; }
  prefix=$(realpath -m "$1")
  shift
  for program in "$@"; do
    [ -f "$program" ] || { echo "wine_sandbox: $program is missing (make build first)" >&2; return 1; }
  done
  # shellcheck disable=SC2034  # WINE is for the caller
  WINE=$("$wine_sandbox_scripts/wine-loader" "$1") || return 1
  "$wine_sandbox_scripts/wine-prefix.sh" "${fresh[@]}" "$prefix" "${x11[@]}" || return 1
  wine_env "$prefix"
  mkdir -p "$prefix/drive_c/$bin" || { echo "wine_sandbox: making $prefix/drive_c/$bin failed" >&2; return 1; }
  cp "$@" "$prefix/drive_c/$bin/" || { echo "wine_sandbox: copying the programs into $prefix/drive_c/$bin failed" >&2; return 1; }
  cd "$prefix/drive_c" || return 1
}

# wine_hold_desktop OWNER: after wine_sandbox, one Wine server for the prefix
# with no end, booted, and Wine's desktop held by OWNER (window_owner.exe, as a
# Windows path in the prefix) until the server ends (scripts/wine-stop.sh): no
# program started meanwhile meets a server or a desktop that is starting,
# booting or ending. What fails says so in one line on stderr, and the status is 1.
wine_hold_desktop() {
  local owner=$1 tries
  local folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
  # A server that ends, idle for its minute, ends its programs and closes its
  # socket; the one wine-prefix.sh left (-p60) is replaced by one with no end.
  wine_server -k 2>/dev/null
  wine_server -w
  wine_server -p </dev/null >/dev/null 2>&1 ||
    { echo "wine_hold_desktop: starting the Wine server of $WINEPREFIX (wineserver -p): status $?" >&2; return 1; }
  # The first program of a server starts Wine's boot (which carries out the
  # deletions left for the next restart), and waits for it to finish.
  "$WINE64" cmd /c exit 0 </dev/null >/dev/null 2>&1 ||
    { echo "wine_hold_desktop: booting the Wine server of $WINEPREFIX (cmd /c exit 0): status $?" >&2; return 1; }
  # Wine's desktop (explorer.exe) ends about three seconds after the last
  # program that used it, and each time it starts it rewrites the user's
  # "Desktop" shell folder: a program started in that gap meets a desktop that
  # is ending, and the next one's rewrite undoes the value it set. So the owner
  # starts once the boot's desktop has ended, with "Desktop" made no string,
  # and the new desktop's rewrite of it is awaited.
  sleep 5
  "$WINE64" reg add "$folders" /v Desktop /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1 ||
    { echo "wine_hold_desktop: setting the Desktop folder of $WINEPREFIX aside (reg add): status $?" >&2; return 1; }
  "$WINE64" "$owner" UninstTestDesktopHolder </dev/null >/dev/null 2>&1 &
  for ((tries = 0; tries < 60; tries++)); do
    "$WINE64" reg query "$folders" /v Desktop </dev/null 2>/dev/null | grep -q REG_SZ && return 0
    sleep 0.5
  done
  echo "wine_hold_desktop: the desktop of $WINEPREFIX never set its Desktop folder" >&2
  return 1
}
