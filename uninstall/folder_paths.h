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
// really reached by, each read and folded in wide form (platform/files.h) and
// ending with a backslash ("" when it cannot be had).
struct ProfileRoot {
    std::wstring spelled;
    std::wstring real;
};

// Whether a top of a removal (an installation folder, a Start-menu group, a
// shortcut), opened by its spelling without following a link at its own name,
// is what that spelling names: real, the path its handle is really reached by,
// must be spelled itself. The one link allowed is above a profile folder of
// the machine's profile list (an administrator's moved profile): behind it,
// real must be that profile's real path followed by the rest of the spelling.
// All of them in one folded wide form ending with a backslash, compared letter
// for letter (in wide form, so no best-fit letter of a code page can make two
// paths alike); anything that could not be had ("" or no backslash at the end,
// on either side or as a profile's real path) is never the same, and a profile
// spelled so counts for nothing.
bool IsReachedAsSpelled(const std::wstring& real, const std::wstring& spelled,
                        const std::vector<ProfileRoot>& profiles);
