#!/bin/sh
# Ends the Wine server of one of our prefixes, and with it that prefix's programs.
prefix=$(realpath -m "$1")
for s in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
  if [ -x "$s" ]; then WINEPREFIX="$prefix" "$s" -k 2>/dev/null; exit 0; fi
done
