// What waits for the next restart, the folders set aside for it, and folder
// rights as the tests read them and give them to the run (restart.h).
#include "restart.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/token.h"
#include "uninstall/restart_rights.h"

namespace {

// PendingDeletions reads one value of this key and ClearPendingDeletions deletes it.
// SetAsideFolders and RemoveSetAsideFolders find their folders only through that list, so the
// folders must be removed before the value is cleared.
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";

// Two well-known accounts get fixed words that are the same on any machine; others appear as their
// SID string, or "?" when it cannot be converted.
std::string TrusteeOf(PSID sid) {
    if (IsWellKnownSid(sid, WinLocalSystemSid)) return "system";
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) return "administrators";
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return "?";
    const UniqueLocal owned(text);
    // The returned string copies the text before owned frees it.
    return text;
}

}  // namespace

std::vector<std::string> PendingDeletions() {
    std::vector<char> data(1 << 20);
    DWORD size = static_cast<DWORD>(data.size());
    std::vector<std::string> deletions;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ,
                     nullptr, data.data(), &size) != ERROR_SUCCESS)
        return deletions;
    // Pairs of strings, a source and its destination ("" for a deletion), so the
    // data is split by its size, not at the first empty string.
    std::vector<std::string> strings;
    std::string current;
    for (std::size_t at = 0; at < size; ++at) {
        if (data[at] != '\0') {
            current += data[at];
        } else {
            strings.push_back(current);
            current.clear();
        }
    }
    for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
        std::string source = strings[i];
        // The prefix is the kernel's form of a path; without its four characters the rest is a
        // plain Win32 path.
        if (source.rfind("\\??\\", 0) == 0) source = source.substr(4);
        if (strings[i + 1].empty()) deletions.push_back(source);
    }
    return deletions;
}

// Drops the whole value, waiting renames as well as deletions. A value that is not there is no
// error.
void ClearPendingDeletions() {
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations");
}

std::vector<std::string> SetAsideFolders() {
    const std::string inTemp = WindowsDirectory() + "\\Temp\\Uninst-";
    std::vector<std::string> folders;
    for (const std::string& path : PendingDeletions()) {
        // In the Windows folder's Temp, or at the root of a volume ("D:\\Uninst-...").
        const std::string atRoot = path.substr(0, 3) + "Uninst-";
        for (const std::string& prefix : {inTemp, atRoot}) {
            if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(prefix.size()),
                               prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL &&
                path.find('\\', prefix.size()) == std::string::npos) {
                // Only the folder itself gets here: "D:\Uninst-1" is taken, but
                // "D:\Uninst-1\a.txt" has a further backslash after the prefix and is left out.
                folders.push_back(path);
                break;
            }
        }
    }
    return folders;
}

// The list is complete before the first removal. The registry value stays as it was, so the
// entries still count as pending afterwards.
void RemoveSetAsideFolders() {
    for (const std::string& folder : SetAsideFolders()) ForceRemoveTree(folder);
}

// Spelled exactly as AccessOf builds its text, order of entries included, so a test can compare
// the two strings. A change of wording in one must be made in the other.
std::string AdministratorsOnlyAccess() {
    const std::string inherited = " (inherited by what it holds)";
    return IsWine() ? "allow system" + inherited + ", allow " + OwnSid() + inherited
                : "protected, allow system" + inherited + ", allow administrators" + inherited;
}

std::string AccessOf(const std::string& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return "unreadable";
    // dacl points into the descriptor, so this one owner frees both, and must outlive the loop
    // below.
    const UniqueLocal owned(descriptor);
    std::string access;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    if (control & SE_DACL_PROTECTED) access = "protected";
    // A missing DACL grants everyone full access, while an empty one grants nothing; the empty one
    // adds no text, so the two stay apart.
    if (!dacl) access += access.empty() ? "no DACL" : ", no DACL";
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
        std::string entry;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            // The SID is stored inside the entry, starting at SidStart, so the address of that
            // field is the SID.
            entry = "allow " + TrusteeOf(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart);
        } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            entry = "deny " + TrusteeOf(&reinterpret_cast<ACCESS_DENIED_ACE*>(header)->SidStart);
        } else {
            // Other entry types may lay out their data differently, so no SID is read from them.
            entry = "entry of type " + std::to_string(header->AceType);
        }
        // Both flags are needed: an entry passed on only to files or only to folders does not get
        // this note.
        if ((header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) ==
            (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
            entry += " (inherited by what it holds)";
        if (header->AceFlags & INHERITED_ACE) entry += " (inherited)";
        access += (access.empty() ? "" : ", ") + entry;
    }
    return access;
}

void SetFolderRights(const std::vector<std::string>& others) {
    std::string lines;
    for (const std::string& line : others) lines += line + "\n";
    // The "*" line comes last, after the caller's lines in their order, and has no newline after
    // it. With no others it is the whole value.
    lines += std::string("*|") + kAdministratorsOnlySddl;
    // Set in this process's environment, so a program started afterwards inherits it by default;
    // one already running does not see it.
    SetEnvironmentVariableA(kFolderRightsVariable, lines.c_str());
}

// A null value deletes the variable instead of leaving it empty.
void ClearFolderRights() { SetEnvironmentVariableA(kFolderRightsVariable, nullptr); }
