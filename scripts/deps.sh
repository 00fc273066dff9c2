#!/bin/sh
# Installs what a fresh Debian machine lacks for building and testing.
# Runs apt-get update at most once, and only when something is missing.
set -eu
need="make cmake g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 googletest"
for extra in "$@"; do need="$need $extra"; done
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing >/dev/null
