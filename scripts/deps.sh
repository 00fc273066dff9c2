#!/bin/sh
# Installs what a fresh Debian machine lacks for building, testing and making a
# release (git: scripts/release.sh builds from the files git tracks).
# Runs apt-get update at most once, and only when something is missing.
# The 32-bit Wine (wine32:i386) runs the shipped 32-bit Uninst.exe in a 64-bit
# prefix as 64-bit Windows does (WoW64); it needs Debian's i386 architecture.
# Where the kernel runs no 32-bit programs, Debian's qemu-user (8.1 or later)
# runs that Wine under emulation (scripts/win32-emulator), without registering
# anything for the machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
need="make cmake git g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 wine32:i386 googletest osslsigncode openssl python3"
for extra in "$@"; do need="$need $extra"; done
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
# Other work on the machine may hold apt's lock: wait for it, and try again
# rather than fail on a passing error.
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# Installs what is named and what it depends on, and changes nothing else: no
# package of the machine is removed (--no-remove: apt stops instead) and none
# that registers programs with the kernel for the whole machine is brought in
# (qemu-user-binfmt, qemu-user-static: the install is refused, and the emulator
# then not used: status 2). ARGS: apt-get's options, then the package.
install_only() {
  eval "package=\${$#}"
  plan=$(apt_get -s install --no-install-recommends "$@" 2>/dev/null) || plan=""
  if printf '%s\n' "$plan" | grep -Eq '^Inst (qemu-user-binfmt|qemu-user-static) '; then
    echo "deps: installing $package here would bring a package that registers qemu for the whole machine; not installed" >&2
    return 2
  fi
  removed=$(printf '%s\n' "$plan" | sed -n 's/^Remv \([^ ]*\).*/\1/p' | tr '\n' ' ')
  if [ -n "$removed" ]; then
    echo "deps: installing $package here would remove the machine's ${removed% }; not installed" >&2
    return 2
  fi
  apt_get install -y -qq --no-install-recommends --no-remove "$@" >/dev/null
}

# qemu_user: installs Debian's qemu-user of 8.1 or later, from this release
# when it has one, else from its backports (read through a list of its own: the
# machine's sources stay as they are). Only its programs are installed, not
# qemu-user-binfmt, which would register them for the whole machine; a
# qemu-user-binfmt or qemu-user-static the machine has stays as it is.
qemu_user() {
  candidate=$(apt-cache policy qemu-user 2>/dev/null | sed -n 's/^ *Candidate: \([0-9]*:\)\{0,1\}//p')
  if [ -n "$candidate" ] && printf '8.1\n%s\n' "$candidate" | sort -C -V; then
    install_only qemu-user
    return
  fi
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  # The mirror this machine takes its release from.
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v s="$codename" '
    /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s && uri != "") { print uri; exit } }
    /^$/ { uri = "" }')
  [ -n "$mirror" ] || mirror=$(awk -v s="$codename" '$1 == "deb" && $0 ~ (" " s " ") { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; exit } }' \
                                 /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || { echo "deps: no Debian mirror of $codename in this machine's apt sources" >&2; return 1; }
  work=$(mktemp -d) && chmod 755 "$work" && mkdir -p "$work/parts" "$work/lists/partial" || return 1
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename-backports main" >"$work/sources.list"
  set -- -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/parts" \
         -o Dir::State::Lists="$work/lists"
  status=0
  { apt_get "$@" update -qq && install_only "$@" -t "$codename-backports" qemu-user; } || status=$?
  rm -rf "$work"
  return $status
}

emulator() {
  # Only where the 32-bit programs run neither natively nor emulated.
  mode=$("$here/win32-mode")
  case $mode in none:*) ;; *) return 0 ;; esac
  echo "installing: qemu-user, to run the 32-bit programs under emulation (${mode#none: })"
  for try in 1 2 3; do
    status=0
    qemu_user || status=$?
    [ "$status" -eq 0 ] && return 0
    [ "$status" -eq 2 ] && break  # refused: it would change the machine's packages
    echo "deps: installing qemu-user failed (try $try of 3)" >&2
    sleep 10
  done
  # Not fatal: make test then says why the 32-bit build was not tested.
  echo "deps: no qemu-user of 8.1 or later could be installed; the 32-bit build's programs cannot run here" >&2
}

if [ -z "$missing" ]; then
  emulator
  exit 0
fi
echo "installing:$missing"
case "$missing " in
  *:i386\ *)
    dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386 ;;
esac
for try in 1 2 3; do
  if apt_get update -qq && apt_get install -y -qq --no-remove $missing >/dev/null; then emulator; exit 0; fi
  echo "deps: apt-get failed (try $try of 3)" >&2
  sleep 10
done
exit 1
