#!/bin/bash
# Runs Uninst.exe on a planted Tolvane 8 installation, in a sandboxed Wine prefix
# made fresh for each run (build/demoprefix), and prints what happened.
# Usage: scripts/demo.sh [BUILD_DIR]   (default build/win32, after `make build`;
#        a 32-bit build runs under Wine's 32-bit loader in the 64-bit prefix: WoW64)
# Environment: DEMO_ARGS      Uninst.exe's arguments (e.g. DEMO_ARGS=/y)
#              INTERACTIVE=1  with DISPLAY set: the message boxes appear on the
#                             screen and wait for you
#              DEMO_OPTIONS   further options of the driver (tests/tools/demo.cpp)
# Ends with the driver's status: 0 when the run ended as expected.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath "${1:-$root/build/win32}")
prefix=${DEMO_PREFIX:-$root/build/demoprefix}

driver=()
mode=()
if [ "${INTERACTIVE:-0}" = 1 ]; then
  [ -n "${DISPLAY:-}" ] || { echo "demo: INTERACTIVE=1 needs DISPLAY" >&2; exit 1; }
  mode=(--x11)
  driver+=(--ask-user)
fi
read -r -a options <<<"${DEMO_OPTIONS:-}"
driver+=("${options[@]}")

. "$here/wine-sandbox.sh"
echo "demo: making the sandboxed prefix $prefix" >&2
trap '"$here/wine-stop.sh" "$prefix"' EXIT
wine_sandbox --fresh "${mode[@]}" "$prefix" "$build/demo.exe" "$build/Uninst.exe" "$build/window_owner.exe" || exit 1
echo "demo: $build/Uninst.exe ($(basename "$build"), run by $WINE)" >&2
read -r -a args <<<"${DEMO_ARGS:-}"
"$WINE" 'C:\bin\demo.exe' "${driver[@]}" -- "${args[@]}" | tr -d '\r'
