#!/bin/sh
# `make demo` after `make build`: scripts/demo.sh on the shipped 32-bit program
# as scripts/win32-mode says it runs here, else on the 64-bit build, after a
# line saying why when it is not run natively (what each answer means:
# docs/development.md#machines-that-run-no-32-bit-programs).
# Usage: scripts/demo-run.sh [BUILD_ROOT]   (default build: build/win32, build/win64)
# Environment:
#   DEMO_ARCH     win64 or win32 chooses the build (win64 asks nothing; win32
#                 fails where the 32-bit build cannot run at all)
#   DEMO_ARGS, INTERACTIVE   passed on to scripts/demo.sh, which tells them
# Ends with scripts/demo.sh's status, or 1 when DEMO_ARCH=win32 cannot run.
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build}
arch=${DEMO_ARCH:-}
mode=
set --  # what runs scripts/demo.sh: nothing, or the emulator
if [ "$arch" != win64 ]; then mode=$("$here/win32-mode"); fi
case "$mode" in
  emulated:*)
    echo "make demo: the shipped 32-bit program runs under emulation (qemu-i386, registered for this demo only), since ${mode#*: };"
    echo "  each start of a 32-bit program then takes seconds (the emulator translates Wine's start-up code anew every time)"
    set -- "$here/win32-emulator" run ;;
  none:*)
    if [ "$arch" = win32 ]; then echo "make demo: DEMO_ARCH=win32 cannot run here: ${mode#*: }" >&2; exit 1; fi
    echo "make demo: showing the 64-bit build, since ${mode#*: }"
    arch=win64 ;;
esac
# Asked once, and passed on: what the demo starts (wine-loader) need not ask again.
UNINST_WIN32_MODE="$mode" DEMO_ARGS="${DEMO_ARGS:-}" INTERACTIVE="${INTERACTIVE:-}" \
  exec "$@" "$here/demo.sh" "$build/${arch:-win32}"
