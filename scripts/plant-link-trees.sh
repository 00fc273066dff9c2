#!/bin/sh
# Plants, inside the sandboxed prefix, trees that hold directory links made on
# the Linux side, for the tree-removal tests:
#   C:\links\tree\   files, a folder, "outside" -> C:\links\target, "sub\loop" -> C:\links\tree
#   C:\links\target\ files that must survive
# and the trees below. The tests name these places in tests/support/link_trees.h:
# a place moved here is moved there too.
set -eu
prefix=$(realpath -m "$1")
"$(dirname "$0")/wine-prefix.sh" "$prefix"
base="$prefix/drive_c/links"
rm -rf "$base"
mkdir -p "$base/tree/sub" "$base/target/deeper"
echo keep > "$base/target/keep.txt"
echo keep > "$base/target/deeper/keep.txt"
echo gone > "$base/tree/file.txt"
echo gone > "$base/tree/sub/file.txt"
ln -s ../target "$base/tree/outside"
ln -s .. "$base/tree/sub/loop"

# The folder guard's links:
#   C:\links\guard\Prot<a-umlaut>\  a folder to protect, named beyond ASCII
#   C:\links\guard\to-prot          -> that folder
#   C:\links\guard\to-guard         -> C:\links\guard, the folder holding it
#   C:\links\desktop                -> the user's Desktop
mkdir -p "$base/guard/Prot$(printf '\303\244')/inner" "$base/guard/other"
ln -s "Prot$(printf '\303\244')" "$base/guard/to-prot"
ln -s . "$base/guard/to-guard"
for user in "$prefix"/drive_c/users/*; do
  name=$(basename "$user")
  [ "$name" = Public ] || [ ! -d "$user/Desktop" ] || ln -sfn "../users/$name/Desktop" "$base/desktop"
done

# An installation folder with a link loop for the end-to-end run:
#   C:\links\install\data\loop -> C:\links\install\data (the folder holding it)
#   C:\links\install\up        -> C:\links (outside the product)
mkdir -p "$base/install/data"
echo gone > "$base/install/QX7.exe"
echo gone > "$base/install/data/level.dat"
ln -s . "$base/install/data/loop"
ln -s .. "$base/install/up"

# Links at the top of a removal, and planted by a user where the run reaches:
#   C:\links\top                 -> C:\links\top-target (files, a folder)
#   C:\links\programs\Tolvane 8  -> C:\links\group-target (a Programs folder whose group is a link)
#   C:\links\install-link        -> C:\links\install-target (an installation record naming a link)
for t in top-target group-target install-target; do
  mkdir -p "$base/$t/sub"
  echo keep > "$base/$t/keep.lnk"
  echo keep > "$base/$t/sub/keep.txt"
done
ln -s top-target "$base/top"
mkdir -p "$base/programs"
ln -s ../group-target "$base/programs/Tolvane 8"
ln -s install-target "$base/install-link"

# Links above the top of a removal, planted where a user could, each leading to
# a folder that is not the product's but holds its names:
#   C:\links\above\KIND\         what the link leads to, which must survive
#   C:\users\USER\linked-programs -> above\programs (a Programs folder spelled through it)
#   C:\users\USER\linked-apps     -> above\apps     (a per-user installation below it)
#   C:\Apps-link                  -> above\root     (a folder of the drive's root)
#   C:\links\above-desktop         -> above\desktop  (a Desktop folder spelled through it)
for kind in programs apps root; do
  mkdir -p "$base/above/$kind/Tolvane 8/sub"
  echo keep > "$base/above/$kind/Tolvane 8/keep.lnk"
  echo keep > "$base/above/$kind/Tolvane 8/sub/keep.txt"
done
mkdir -p "$base/above/desktop"
echo keep > "$base/above/desktop/Tolvane 8.LNK"
echo keep > "$base/above/desktop/Tolvane Sprite.LNK"
for user in "$prefix"/drive_c/users/*; do
  [ "$(basename "$user")" = Public ] || [ ! -d "$user" ] || [ -L "$user" ] || {
    ln -sfn ../../links/above/programs "$user/linked-programs"
    ln -sfn ../../links/above/apps "$user/linked-apps"
  }
done
ln -sfn links/above/root "$prefix/drive_c/Apps-link"
ln -s above/desktop "$base/above-desktop"
# A profile folder that an administrator moved, a link left at its old place:
# links above a profile folder of the profile list are the administrator's.
#   C:\links\profile-moved -> C:\links\profile-real
mkdir -p "$base/profile-real"
ln -s profile-real "$base/profile-moved"

# Log paths that lead elsewhere:
#   C:\links\log\link.log  -> target.log (a file link)
#   C:\links\log\hard.log     a second name of hard-target.log
mkdir -p "$base/log"
echo keep > "$base/log/target.log"
ln -s target.log "$base/log/link.log"
echo keep > "$base/log/hard-target.log"
ln "$base/log/hard-target.log" "$base/log/hard.log"

# The swap of a folder for a link during a walk (scripts/link-swapper.sh):
#   C:\links\swap\target-TAG\  what the link leads to, which must survive (a TAG a test)
for tag in listed checked; do
  mkdir -p "$base/swap/target-$tag/deeper"
  echo keep > "$base/swap/target-$tag/keep.txt"
  echo keep > "$base/swap/target-$tag/deeper/keep.txt"
done
