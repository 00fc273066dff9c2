// The installation folder's guard on a real system: protected folders, judged by handle (folder_guard.h).
#include "uninstall/folder_guard.h"

#include <windows.h>

#include <set>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/token.h"
#include "uninstall/folder_paths.h"
#include "uninstall/profiles.h"

namespace {

const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

constexpr DWORD kMaxText = 32768;

// text (a REG_EXPAND_SZ value) expanded from the machine, with %USERPROFILE%
// as profile (the profile list's folder of the user whose values these are).
std::string ExpandedFor(const std::string& text, const std::wstring& profile) {
    std::wstring wide = WidePath(text);
    const std::wstring reference = L"%USERPROFILE%";
    if (!profile.empty())
        for (std::size_t at = 0; at + reference.size() <= wide.size();) {
            if (CompareStringOrdinal(wide.c_str() + at, static_cast<int>(reference.size()), reference.c_str(),
                                     static_cast<int>(reference.size()), TRUE) != CSTR_EQUAL) {
                ++at;
                continue;
            }
            wide.replace(at, reference.size(), profile);
            at += profile.size();
        }
    return FileApiText(SystemExpanded(wide, kMaxText));
}

// Every string value of root\keyPath, read into bounded buffers (longer ones are
// passed over); REG_EXPAND_SZ values expanded from the machine (ExpandedFor).
void AddStringValues(HKEY root, const char* keyPath, const std::wstring& profile, std::vector<std::string>& out) {
    RegistryAccessor registry(root);
    if (registry.OpenKey(keyPath, RegistryAccessor::kReadAccess) != ERROR_SUCCESS) return;
    for (const auto& value : registry.StringValues(kMaxText))
        out.push_back(value.type == REG_EXPAND_SZ ? ExpandedFor(value.text, profile) : value.text);
}

// Every profile folder of the machine's profile list, whoever's, and the
// list's own folders (the profiles' folder, the default and public profiles).
void AddProfileFolders(std::vector<std::string>& out) {
    for (const std::string& folder : ProfileListFolders()) out.push_back(folder);
    for (const std::string& sid : ProfileSids()) {
        std::string why;
        out.push_back(ProfileFolderOf(sid, why));
    }
}

// A canonical spelling with its ASCII letters in lower case: two spellings the
// same but for the case of those letters name one folder (other letters are
// compared as they are: never fewer folders judged).
std::string AsciiFolded(std::string text) {
    for (char& c : text) c = AsciiLower(c);
    return text;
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
    // The machine's Program Files, Common Files and all users' folders, never the
    // run's environment: whoever starts the run sets that one.
    for (const std::wstring& folder : MachineFolders()) folders.push_back(FileApiText(folder));
    std::string why;
    const std::wstring ownProfile = WidePath(ProfileFolderOf(OwnSid(), why));
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        AddStringValues(root, kUserShellFolders, root == HKEY_CURRENT_USER ? ownProfile : L"", folders);
        AddStringValues(root, kShellFolders, L"", folders);
    }
    AddProfileFolders(folders);
    return folders;
}

bool OpenedInstallFolderIsRemovable(const std::string& installDir,
                                    const std::vector<std::string>& protectedFolders, const UniqueFile& top) {
    if (installDir.size() >= MAX_PATH || !InstallDirSpellingIsRemovable(installDir, protectedFolders)) return false;
    // Compared in wide form: a long name read through the code page could take
    // a best-fit letter and read as another folder's.
    const std::wstring folded = FoldedWideForm(installDir);
    if (folded.empty()) return false;
    FileIdentity id;
    // An opened folder whose identity cannot be told could be any folder; one
    // that is there but could not be opened (held without sharing) as well.
    if (top ? !IdentityOf(top.get(), id) : PathExists(installDir)) return false;
    // Each folder, and each folder above one, asked of the system once: the
    // shell folders' two keys and the profile list name many of them twice,
    // and most share the folders above them (each spelling's long form and
    // identity cost a run through Wine several requests and listings).
    std::set<std::string> spelled, judged;
    for (const std::string& folder : protectedFolders) {
        // A relative or empty entry would resolve against the current directory.
        const std::string canonical = CanonicalFolderPath(folder);
        if (canonical.empty() || !spelled.insert(AsciiFolded(canonical)).second) continue;
        const std::wstring kept = FoldedWideForm(canonical);
        if (kept.empty()) continue;
        if (IsSameOrInside(kept, folded)) return false;
        if (!top) continue;
        for (const std::string& above : SelfAndAncestors(canonical)) {
            // Those above it were judged with a folder judged before.
            if (!judged.insert(AsciiFolded(above)).second) break;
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
