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

namespace {

// A folded wide path as the rule takes it: not empty, ending with a backslash.
bool IsFolderForm(const std::wstring& path) { return !path.empty() && path.back() == L'\\'; }

}  // namespace

bool IsReachedAsSpelled(const std::wstring& real, const std::wstring& spelled,
                        const std::vector<ProfileRoot>& profiles) {
    if (!IsFolderForm(real) || !IsFolderForm(spelled)) return false;
    // The profile folder nearest above the top, where one is.
    const ProfileRoot* nearest = nullptr;
    for (const ProfileRoot& profile : profiles) {
        if (!IsFolderForm(profile.spelled) || spelled.compare(0, profile.spelled.size(), profile.spelled) != 0)
            continue;
        if (!nearest || profile.spelled.size() > nearest->spelled.size()) nearest = &profile;
    }
    if (!nearest) return real == spelled;
    return IsFolderForm(nearest->real) && real == nearest->real + spelled.substr(nearest->spelled.size());
}
