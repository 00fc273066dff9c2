#!/bin/sh
# Ends the Wine server of one of our prefixes, and with it that prefix's programs.
. "$(dirname "$0")/wine-env.sh"
export WINEPREFIX="$(realpath -m "$1")"
wine_server -k 2>/dev/null
exit 0
