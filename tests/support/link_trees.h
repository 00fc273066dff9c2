// The places of C:\links that the tests use, each named once. Wine cannot make
// links, so they are planted from the Linux side before the tests that need them
// run (CTest's link_trees fixture): by scripts/plant-link-trees.sh, which empties
// C:\links first, then by tests/windows/plant-walk-links.sh. The scripts are the
// truth: the comment above each name quotes the line that plants it ($base is
// C:\links there, C:\links\walk in the second script). No path ends with a
// backslash.
#pragma once
#include <string>

namespace links {

// base="$prefix/drive_c/links"
inline const std::string kRoot = "C:\\links";

// A tree to remove that holds a link out of it and a link back into it.
// mkdir -p "$base/tree/sub" "$base/target/deeper"
inline const std::string kTree = kRoot + "\\tree";
// echo gone > "$base/tree/sub/file.txt": a file in a plain folder of the tree
inline const std::string kTreeSubFile = kTree + "\\sub\\file.txt";
// ln -s ../target "$base/tree/outside": a link out of the tree, to kTarget
inline const std::string kTreeOutside = kTree + "\\outside";
// mkdir -p "$base/tree/sub" "$base/target/deeper": what kTreeOutside leads to
inline const std::string kTarget = kRoot + "\\target";
// echo keep > "$base/target/keep.txt"
inline const std::string kTargetFile = kTarget + "\\keep.txt";
// echo keep > "$base/target/deeper/keep.txt"
inline const std::string kTargetDeeperFile = kTarget + "\\deeper\\keep.txt";

// The folder guard's folders.
// mkdir -p "$base/guard/Prot$(printf '\303\244')/inner" "$base/guard/other"
inline const std::string kGuard = kRoot + "\\guard";
// The same line: the folder to protect, named beyond ASCII (an a-umlaut, 0xE4 in the code page).
inline const std::string kGuardProtected = kGuard + "\\Prot\xE4";
// The same line: a folder inside the protected one.
inline const std::string kGuardProtectedInner = kGuardProtected + "\\inner";
// The same line: a plain folder beside the protected one.
inline const std::string kGuardOther = kGuard + "\\other";
// ln -s "Prot$(printf '\303\244')" "$base/guard/to-prot": a link to kGuardProtected
inline const std::string kGuardToProtected = kGuard + "\\to-prot";
// ln -s . "$base/guard/to-guard": a link to kGuard, the folder holding it
inline const std::string kGuardToGuard = kGuard + "\\to-guard";
// ln -sfn "../users/$name/Desktop" "$base/desktop": a link to the prefix user's Desktop
inline const std::string kDesktopLink = kRoot + "\\desktop";

// An installation folder with a link loop inside it.
// mkdir -p "$base/install/data"
inline const std::string kInstall = kRoot + "\\install";
// echo gone > "$base/install/QX7.exe"
inline const std::string kInstallProgram = kInstall + "\\QX7.exe";
// echo gone > "$base/install/data/level.dat"
inline const std::string kInstallDataFile = kInstall + "\\data\\level.dat";
// ln -s . "$base/install/data/loop": a link to the folder holding it
inline const std::string kInstallLoop = kInstall + "\\data\\loop";

// Links at the top of a removal, each to a folder of its own that must survive.
// for t in top-target group-target install-target; do ... each target holds:
//   echo keep > "$base/$t/keep.lnk"
inline std::string TargetFile(const std::string& target) { return target + "\\keep.lnk"; }
//   echo keep > "$base/$t/sub/keep.txt"
inline std::string TargetSubFile(const std::string& target) { return target + "\\sub\\keep.txt"; }
// ln -s top-target "$base/top": the link's name, and the link itself
inline const char kTopName[] = "top";
inline const std::string kTop = kRoot + "\\" + kTopName;
inline const std::string kTopTarget = kRoot + "\\top-target";
// ln -s ../group-target "$base/programs/Tolvane 8": a Programs folder whose group is a link
inline const std::string kPrograms = kRoot + "\\programs";
inline const std::string kGroupTarget = kRoot + "\\group-target";
// ln -s install-target "$base/install-link": an installation folder that is a link
inline const std::string kInstallLink = kRoot + "\\install-link";
inline const std::string kInstallTarget = kRoot + "\\install-target";

// Links above the top of a removal, each to a folder holding the product's
// names that must survive (what the link leads to, and a file in it).
// mkdir -p "$base/above/$kind/Tolvane 8/sub"; echo keep > ".../Tolvane 8/keep.lnk"
inline std::string AboveTarget(const std::string& kind) { return kRoot + "\\above\\" + kind; }
// ln -sfn ../../links/above/programs "$user/linked-programs", in the user's profile
inline const char kProfileProgramsLink[] = "%USERPROFILE%\\linked-programs";
// ln -sfn ../../links/above/apps "$user/linked-apps", in the user's profile
inline const char kProfileAppsLink[] = "%USERPROFILE%\\linked-apps";
// ln -sfn links/above/root "$prefix/drive_c/Apps-link", in the drive's root
inline const char kRootLink[] = "C:\\Apps-link";
// ln -s above/desktop "$base/above-desktop": a Desktop folder through a link
inline const std::string kDesktopAboveLink = kRoot + "\\above-desktop";
// ln -s profile-real "$base/profile-moved": a profile folder moved, reached through a link
inline const std::string kProfileMoved = kRoot + "\\profile-moved";
// mkdir -p "$base/profile-real": where the moved profile really is
inline const std::string kProfileReal = kRoot + "\\profile-real";

// Log paths that lead to another file, which holds "keep\n".
// ln -s target.log "$base/log/link.log": a link to a file
inline const std::string kLogLink = kRoot + "\\log\\link.log";
// echo keep > "$base/log/target.log"
inline const std::string kLogLinkTarget = kRoot + "\\log\\target.log";
// ln "$base/log/hard-target.log" "$base/log/hard.log": a second name of a file
inline const std::string kLogHard = kRoot + "\\log\\hard.log";
// echo keep > "$base/log/hard-target.log"
inline const std::string kLogHardTarget = kRoot + "\\log\\hard-target.log";

// The swap of a folder for a link during a walk, by scripts/link-swapper.sh on
// a test's request (its protocol is described at the top of that script).
// base="$prefix/drive_c/links/swap" (link-swapper.sh)
inline const std::string kSwap = kRoot + "\\swap";
// mkdir -p "$base/swap/target-$tag/deeper": what the link for the request TAG leads to
inline std::string SwapTarget(const std::string& tag) { return kSwap + "\\target-" + tag; }
// link-swapper.sh: where the swapped folder (a path below kSwap) is moved aside,
// mv "$folder" "$base/moved-$(echo "$rel" | tr / -)"
inline std::string SwapMovedAside(std::string relative) {
    for (char& c : relative)
        if (c == '\\') c = '-';
    return kSwap + "\\moved-" + relative;
}
// link-swapper.sh: the request a test writes, for "$base"/request.*
inline std::string SwapRequest(const std::string& tag) { return kSwap + "\\request." + tag; }
// link-swapper.sh: the swapper's answer, mv -f "$base/.answer" "$base/done.$tag"
inline std::string SwapDone(const std::string& tag) { return kSwap + "\\done." + tag; }

// The tree walk's link to a file (tests/windows/plant-walk-links.sh).
// base="$(realpath -m "$1")/drive_c/links/walk"; mkdir -p "$base/tree"
inline const std::string kWalkTree = kRoot + "\\walk\\tree";
// echo gone > "$base/tree/a.txt"
inline const std::string kWalkTreeFile = kWalkTree + "\\a.txt";
// ln -s ../target.txt "$base/tree/file-link.txt": a link to kWalkTarget
inline const std::string kWalkFileLink = kWalkTree + "\\file-link.txt";
// echo keep > "$base/target.txt"
inline const std::string kWalkTarget = kRoot + "\\walk\\target.txt";

}  // namespace links
