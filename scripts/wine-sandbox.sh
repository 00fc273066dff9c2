# shellcheck shell=bash
# Sourced by the bash scripts that run the build's programs by hand in a
# sandboxed prefix of their own (scripts/demo.sh, scripts/screenshots.sh,
# bench/run.sh, and scripts/test.sh for its desktop holder): the one way such a
# prefix is set up. (The tests' programs go through scripts/wine-run instead.)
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
