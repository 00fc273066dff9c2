#include "uninstall/folder_guard.h"

#include <windows.h>

#include "platform/folders.h"
#include "platform/handles.h"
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

std::string Expanded(const std::string& text) {
    std::vector<char> buffer(kMaxText);
    const DWORD length = ExpandEnvironmentStringsA(text.c_str(), buffer.data(), kMaxText);
    return length > 0 && length <= kMaxText ? std::string(buffer.data()) : std::string();
}

// Every string value of root\keyPath, read into bounded buffers (longer ones are
// passed over); REG_EXPAND_SZ values expanded.
void AddStringValues(HKEY root, const char* keyPath, std::vector<std::string>& out) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return;
    UniqueHKey key(opened);
    std::vector<char> name(16384);
    std::vector<char> data(kMaxText);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG status = RegEnumValueA(key.get(), index, name.data(), &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data.data()), &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        std::size_t end = 0;
        while (end < size && end < data.size() && data[end] != '\0') ++end;
        const std::string text(data.data(), end);
        out.push_back(type == REG_EXPAND_SZ ? Expanded(text) : text);
    }
}

}  // namespace

std::string FoldedLongForm(const std::string& path) {
    if (path.size() >= MAX_PATH) return "";
    char full[MAX_PATH + 1] = {};
    const DWORD fullLength = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (fullLength == 0 || fullLength >= sizeof full) return "";
    char longForm[MAX_PATH + 1] = {};
    const DWORD longLength = GetLongPathNameA(full, longForm, sizeof longForm);
    std::string result = longLength > 0 && longLength < sizeof longForm ? longForm : full;
    if (!result.empty()) CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
    return CanonicalFolderPath(result);
}

std::string FinalPathOf(HANDLE file) {
    std::vector<char> buffer(32768);
    const DWORD length = GetFinalPathNameByHandleA(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= buffer.size()) return "";
    std::string path(buffer.data(), length);
    if (path.rfind("\\\\?\\UNC\\", 0) == 0)
        path = "\\\\" + path.substr(8);
    else if (path.rfind("\\\\?\\", 0) == 0)
        path = path.substr(4);
    return FoldedLongForm(path);
}

namespace {

struct FileId {
    DWORD volume, high, low;
    bool operator==(const FileId& o) const { return volume == o.volume && high == o.high && low == o.low; }
};

bool IdentityOf(HANDLE file, FileId& id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// What path opens, behind any link: false when it cannot be opened.
bool IdentityOf(const std::string& path, FileId& id) {
    if (path.size() >= MAX_PATH) return false;
    const HANDLE opened = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    UniqueHandle file(opened);
    return IdentityOf(file.get(), id);
}

// The canonical folder and every folder above it, up to its root.
std::vector<std::string> SelfAndAncestors(std::string canonical) {
    std::vector<std::string> chain;
    while (!canonical.empty()) {
        chain.push_back(canonical);
        if (FolderDepth(canonical) < 1) break;
        canonical.erase(canonical.find_last_of('\\', canonical.size() - 2) + 1);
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
    return folders;
}

bool InstallFolderIsRemovable(const std::string& installDir,
                              const std::vector<std::string>& protectedFolders) {
    if (installDir.size() >= MAX_PATH || !InstallDirIsRemovable(installDir, protectedFolders)) return false;
    const std::string folded = FoldedLongForm(installDir);
    if (folded.empty()) return false;
    FileId id{};
    const bool exists = IdentityOf(installDir, id);
    for (const std::string& folder : protectedFolders) {
        // A relative or empty entry would resolve against the current directory.
        const std::string canonical = CanonicalFolderPath(folder);
        if (canonical.empty()) continue;
        const std::string kept = FoldedLongForm(canonical);
        if (kept.empty()) continue;
        if (IsSameOrInside(kept, folded)) return false;
        if (!exists) continue;
        for (const std::string& above : SelfAndAncestors(canonical)) {
            FileId other{};
            if (IdentityOf(above, other) && other == id) return false;
        }
    }
    return true;
}

bool IsInsideProgramFiles(const std::string& installDir) {
    const std::string folded = FoldedLongForm(installDir);
    if (folded.empty()) return false;
    HKEY opened = nullptr;
    // The 64-bit view names all three on 64-bit Windows; 32-bit Windows ignores the flag.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return false;
    UniqueHKey key(opened);
    for (const char* name : {"ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir"}) {
        char data[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH;  // one byte short of the buffer: the text always ends with a NUL
        DWORD type = 0;
        // Plain strings only: expanding one would take the user's environment.
        if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            continue;
        const std::string programFiles = FoldedLongForm(data);
        if (!programFiles.empty() && folded.size() > programFiles.size() &&
            IsSameOrInside(folded, programFiles))
            return true;
    }
    return false;
}

bool IsSameFile(void* a, void* b) {
    FileId first, second;
    return IdentityOf(static_cast<HANDLE>(a), first) && IdentityOf(static_cast<HANDLE>(b), second) && first == second;
}
