#!/bin/bash
# The emulator's inner mode (scripts/win32-emulator --inside) mounts binfmt_misc
# and registers qemu-i386 only in the user and mount namespace of its own that
# the outer mode makes: called anywhere else it does nothing, says why, and ends
# with status 4. A table of the places it is called from, each with the mark the
# outer mode would hand it. Nothing here can mount or register anything: a
# `mount` of the test's own comes first on the PATH, records that it was reached
# and fails, so even an inner mode that refused nothing stops before registering.
# Usage: win32_emulator_inside_test.sh WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=$(cd "$here/../.." && pwd)/scripts/win32-emulator
work=$(realpath -m "$1")
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
rm -rf "$work" && mkdir -p "$work/bin" || exit 1
printf '#!/bin/sh\necho "$*" >>"%s/mount.calls"\nexit 1\n' "$work" >"$work/bin/mount"
chmod +x "$work/bin/mount"

mark() { printf '%s,%s,%s' "$(readlink /proc/self/ns/user)" "$(readlink /proc/self/ns/mnt)" "$(id -u)"; }
own=$(mark)
forged="user:[1],mnt:[1],$(id -u)"
refusal="win32-emulator: --inside runs only in the user and mount namespace of its own"
# The machine's own user namespace maps every user id; one made by unshare maps a few.
machine_wide=no
awk 'NR == 1 && $1 == 0 && $2 == 0 && $3 == 4294967295 { all = 1 } END { exit !all }' /proc/self/uid_map &&
  machine_wide=yes
can_unshare=no
unshare --user --map-root-user --mount true 2>/dev/null && can_unshare=yes

# Each case: its name, what it needs (any, machine: run in the machine's own
# user namespace, unshare: new namespaces can be made here), how the inner mode
# is started, the mark it is handed ("-": none), and whether it must be refused.
ns="unshare --user --map-root-user --mount --propagation private"
cases=(
  "no_mark|any||-|refused"
  "mark_of_the_caller_itself|any||$own|refused"
  "forged_mark_on_the_machine|machine||$forged|refused"
  "user_namespace_mapping_no_one|unshare|unshare --user --mount|$own|refused"
  "user_namespace_without_its_own_mounts|unshare|unshare --user --map-root-user|$own|refused"
  "the_namespace_the_outer_mode_makes|unshare|$ns|$own|accepted"
)
ran=0
for row in "${cases[@]}"; do
  IFS='|' read -r name needs start given expected <<<"$row"
  case "$needs" in
    machine) [ "$machine_wide" = yes ] || { echo "skipped $name: this test runs in a user namespace other than the machine's"; continue; } ;;
    unshare) [ "$can_unshare" = yes ] || { echo "skipped $name: no user and mount namespace can be made here"; continue; } ;;
  esac
  rm -f "$work/mount.calls"
  args=(--inside)
  [ "$given" = - ] || args+=("$given" /no-such-qemu-i386 true)
  status=0
  # shellcheck disable=SC2086  # $start: a command and its options
  PATH="$work/bin:$PATH" $start "$emulator" "${args[@]}" >"$work/$name.out" 2>"$work/$name.err" </dev/null || status=$?
  said=$(cat "$work/$name.out" "$work/$name.err")
  if [ "$expected" = refused ]; then
    [ "$status" -eq 4 ] || fail "$name: status $status, not 4 (refused); it said: $said"
    [[ "$said" == *"$refusal"* ]] || fail "$name: it did not say why it refused; it said: $said"
    [ ! -e "$work/mount.calls" ] || fail "$name: it went on to mount binfmt_misc ($(cat "$work/mount.calls"))"
  else
    [[ "$said" != *"$refusal"* ]] || fail "$name: refused in the namespace the outer mode makes: $said"
    [ -e "$work/mount.calls" ] || fail "$name: it never reached the mount of binfmt_misc (status $status): $said"
  fi
  ran=$((ran + 1))
done
echo "$ran of ${#cases[@]} places checked"
[ "$ran" -gt 0 ] || fail "no case could run here"
exit $failed
