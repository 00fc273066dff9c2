// The portable rules on folder spellings: the guard's spelling check, and
// whether a top is reached as spelled (folder_paths.h).
#include "uninstall/folder_paths.h"

bool InstallDirSpellingIsRemovable(const std::string& installDir, const std::vector<std::string>& protectedFolders) {
    const std::string dir = CanonicalFolderPath(installDir);
    if (dir.empty() || FolderDepth(dir) < 1) return false;
    for (const auto& folder : protectedFolders) {
        const std::string kept = CanonicalFolderPath(folder);
        if (!kept.empty() && IsSameOrInside(kept, dir)) return false;
    }
    return true;
}

bool IsReachedAsSpelled(const std::string& real, const std::string& spelled,
                        const std::vector<ProfileRoot>& profiles) {
    if (real.empty() || spelled.empty()) return false;
    // The profile folder nearest above the top, where one is.
    const ProfileRoot* nearest = nullptr;
    for (const ProfileRoot& profile : profiles) {
        if (profile.spelled.empty() || !IsSameOrInside(spelled, profile.spelled)) continue;
        if (!nearest || profile.spelled.size() > nearest->spelled.size()) nearest = &profile;
    }
    if (!nearest) return real == spelled;
    return !nearest->real.empty() && real == nearest->real + spelled.substr(nearest->spelled.size());
}
