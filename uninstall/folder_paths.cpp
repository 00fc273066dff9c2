#include "uninstall/folder_paths.h"

bool InstallDirIsRemovable(const std::string& installDir,
                           const std::vector<std::string>& protectedFolders) {
    const std::string dir = CanonicalFolderPath(installDir);
    if (dir.empty() || FolderDepth(dir) < 1) return false;
    for (const auto& folder : protectedFolders) {
        const std::string kept = CanonicalFolderPath(folder);
        if (!kept.empty() && IsSameOrInside(kept, dir)) return false;
    }
    return true;
}
