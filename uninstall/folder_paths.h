// The guard of the installation-folder removal as far as the spelling alone
// tells (folder_guard.h asks the system the rest). Portable: no windows.h here,
// so it builds and fuzzes natively.
#pragma once
#include <string>
#include <vector>

#include "platform/paths.h"

// True only when installDir is an absolute path with at least one folder below
// its root that neither is nor contains any of the protected folders (protected
// entries that are empty or not absolute are ignored).
bool InstallDirIsRemovable(const std::string& installDir,
                           const std::vector<std::string>& protectedFolders);
