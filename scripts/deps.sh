#!/bin/sh
# Installs what a fresh Debian machine lacks for building and testing.
# Runs apt-get update at most once, and only when something is missing.
# The 32-bit Wine (wine32:i386) runs the shipped 32-bit Uninst.exe in a 64-bit
# prefix as 64-bit Windows does (WoW64); it needs Debian's i386 architecture.
set -eu
need="make cmake g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 wine32:i386 googletest osslsigncode openssl python3"
for extra in "$@"; do need="$need $extra"; done
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
case "$missing " in
  *:i386\ *)
    dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386 ;;
esac
# Other work on the machine may hold apt's lock: wait for it, and try again
# rather than fail on a passing error.
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }
for try in 1 2 3; do
  if apt_get update -qq && apt_get install -y -qq $missing >/dev/null; then exit 0; fi
  echo "deps: apt-get failed (try $try of 3)" >&2
  sleep 10
done
exit 1
