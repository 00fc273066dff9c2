// The installation folder's guard on a real system: protected folders, judged by handle (folder_guard.h).
#include "uninstall/folder_guard.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "uninstall/folder_paths.h"

namespace {

const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

constexpr const char* kFolderVariables[] = {
    "USERPROFILE",  "ALLUSERSPROFILE",   "PUBLIC",           "ProgramData",
    "APPDATA",      "LOCALAPPDATA",      "ProgramFiles",     "ProgramFiles(x86)",
    "ProgramW6432", "CommonProgramFiles", "CommonProgramFiles(x86)", "CommonProgramW6432",
};

constexpr DWORD kMaxText = 32768;

// Every string value of root\keyPath, read into bounded buffers (longer ones are
// passed over); REG_EXPAND_SZ values expanded.
void AddStringValues(HKEY root, const char* keyPath, std::vector<std::string>& out) {
    RegistryAccessor registry(root);
    if (registry.OpenKey(keyPath, RegistryAccessor::kReadAccess) != ERROR_SUCCESS) return;
    for (const auto& value : registry.StringValues(kMaxText))
        out.push_back(value.type == REG_EXPAND_SZ ? ExpandedEnvironment(value.text, kMaxText) : value.text);
}

const char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// Every profile folder of the machine's profile list, whoever's (each
// account's ProfileImagePath), and the list's own folders (the profiles'
// folder, the default and public profiles), as the 64-bit view holds them.
void AddProfileFolders(std::vector<std::string>& out) {
    RegistryAccessor list(HKEY_LOCAL_MACHINE);
    const REGSAM access = RegistryAccessor::kReadAccess | RegistryAccessor::kMachineView;
    if (list.OpenKey(kProfileList, access | RegistryAccessor::kListAccess) != ERROR_SUCCESS) return;
    for (const auto& value : list.StringValues(kMaxText))
        out.push_back(value.type == REG_EXPAND_SZ ? ExpandedEnvironment(value.text, kMaxText) : value.text);
    for (const std::string& sid : list.SubkeyNames()) {
        RegistryAccessor profile(HKEY_LOCAL_MACHINE);
        DWORD type = 0;
        std::string path;
        if (profile.OpenKey(std::string(kProfileList) + "\\" + sid, access) != ERROR_SUCCESS ||
            profile.ReadBounded("ProfileImagePath", kMaxText, type, path) != ERROR_SUCCESS)
            continue;
        if (type == REG_EXPAND_SZ) out.push_back(ExpandedEnvironment(path, kMaxText));
        if (type == REG_SZ) out.push_back(path);
    }
}

// The canonical folder and every folder above it, up to its root.
std::vector<std::string> SelfAndAncestors(std::string canonical) {
    std::vector<std::string> chain;
    while (!canonical.empty()) {
        chain.push_back(canonical);
        if (FolderDepth(canonical) < 1) break;
        canonical = ParentOf(canonical);
    }
    return chain;
}

}  // namespace

std::vector<std::string> ProtectedFolders(const std::string& programsDir) {
    std::vector<std::string> folders = {WindowsDirectory(), SystemDirectory(), programsDir};
    // On 64-bit Windows the system folder of the other view too: SysWOW64, and the
    // 64-bit System32 by the name a 32-bit program reaches it (its System32 is redirected).
    folders.push_back(SystemWow64Directory());
    folders.push_back(WindowsDirectory() + "\\Sysnative");
    for (const char* variable : kFolderVariables) folders.push_back(Environment(variable));
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        AddStringValues(root, kUserShellFolders, folders);
        AddStringValues(root, kShellFolders, folders);
    }
    AddProfileFolders(folders);
    return folders;
}

bool OpenedInstallFolderIsRemovable(const std::string& installDir,
                                    const std::vector<std::string>& protectedFolders, HANDLE top) {
    if (installDir.size() >= MAX_PATH || !InstallDirSpellingIsRemovable(installDir, protectedFolders)) return false;
    // Compared in wide form: a long name read through the code page could take
    // a best-fit letter and read as another folder's.
    const std::wstring folded = FoldedWideForm(installDir);
    if (folded.empty()) return false;
    FileIdentity id;
    const bool opened = top && top != INVALID_HANDLE_VALUE;
    // An opened folder whose identity cannot be told could be any folder; one
    // that is there but could not be opened (held without sharing) as well.
    if (opened ? !IdentityOf(top, id) : PathExists(installDir)) return false;
    for (const std::string& folder : protectedFolders) {
        // A relative or empty entry would resolve against the current directory.
        const std::string canonical = CanonicalFolderPath(folder);
        if (canonical.empty()) continue;
        const std::wstring kept = FoldedWideForm(canonical);
        if (kept.empty()) continue;
        if (IsSameOrInside(kept, folded)) return false;
        if (!opened) continue;
        for (const std::string& above : SelfAndAncestors(canonical)) {
            FileIdentity other;
            if (IdentityOf(above, other) && other == id) return false;
        }
    }
    return true;
}

std::string ProgramFilesHolding(const std::string& folded) {
    std::string holding;
    if (folded.empty()) return holding;
    RegistryAccessor registry(HKEY_LOCAL_MACHINE);
    // The 64-bit view names all three on 64-bit Windows; 32-bit Windows ignores the flag.
    if (registry.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion",
                         RegistryAccessor::kReadAccess | RegistryAccessor::kMachineView) != ERROR_SUCCESS)
        return holding;
    for (const char* name : {"ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir"}) {
        DWORD type = 0;
        std::string data;
        // Plain strings only: expanding one would take the user's environment.
        if (registry.ReadBounded(name, MAX_PATH, type, data) != ERROR_SUCCESS || type != REG_SZ) continue;
        const std::string programFiles = FoldedLongForm(data);
        if (!programFiles.empty() && folded.size() > programFiles.size() && IsSameOrInside(folded, programFiles))
            holding = programFiles;
    }
    return holding;
}

bool IsInsideProgramFiles(const std::string& installDir) {
    return !ProgramFilesHolding(FoldedLongForm(installDir)).empty();
}
