// The guard of the installation-folder removal as far as the spelling alone
// tells (folder_guard.h asks the system the rest). Portable: no windows.h here,
// so it builds and fuzzes natively.
#pragma once
#include <string>
#include <vector>

#include "platform/paths.h"

// Judged by its spelling alone (OpenedInstallFolderIsRemovable, folder_guard.h,
// asks the system): true only when installDir is an absolute path with at
// least one folder below its root that neither is nor contains any of the
// protected folders (protected entries that are empty or not absolute are ignored).
bool InstallDirSpellingIsRemovable(const std::string& installDir, const std::vector<std::string>& protectedFolders);

// A profile folder as the machine's profile list names it, and the path it is
// really reached by, each in one folded canonical spelling ending with a
// backslash ("" when it cannot be had).
struct ProfileRoot {
    std::string spelled;
    std::string real;
};

// Whether a top of a removal (an installation folder, a Start-menu group, a
// shortcut), opened by its spelling without following a link at its own name,
// is what that spelling names: real, the path its handle is really reached by,
// must be spelled itself. The one link allowed is above a profile folder of
// the machine's profile list (an administrator's moved profile): behind it,
// real must be that profile's real path followed by the rest of the spelling.
// All three in one folded canonical spelling; anything that could not be had
// ("" on either side, or a profile's real path) is never the same.
bool IsReachedAsSpelled(const std::string& real, const std::string& spelled,
                        const std::vector<ProfileRoot>& profiles);
