// What the process's own access token says: the SID of the user it runs as (token.h).
#include "platform/token.h"

#include <sddl.h>

#include <vector>

// Queries and adjusts the process's own token. The SID is read afresh on each call, while the
// privilege object keeps its token handle and the earlier state from constructor to destructor,
// which undoes the change.
std::string OwnSid() {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return "";
    std::vector<BYTE> buffer(512);
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size))
        return "";
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return "";
    // Takes over the string the system allocated; the returned copy is made before it is released.
    UniqueLocal owned(text);
    return text;
}

HivePrivileges::HivePrivileges() {
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token_.put())) return;
    Privileges wanted = {2, {}};
    if (!LookupPrivilegeValueA(nullptr, SE_BACKUP_NAME, &wanted.entries[0].Luid) ||
        !LookupPrivilegeValueA(nullptr, SE_RESTORE_NAME, &wanted.entries[1].Luid))
        return;
    wanted.entries[0].Attributes = wanted.entries[1].Attributes = SE_PRIVILEGE_ENABLED;
    DWORD size = sizeof previous_;
    // The system fills previous_ with only the privileges this call changes, so one already
    // enabled stays enabled afterwards.
    if (!AdjustTokenPrivileges(token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&wanted), sizeof previous_,
                               reinterpret_cast<TOKEN_PRIVILEGES*>(&previous_), &size))
        return;
    adjusted_ = true;
    // The call also succeeds when a privilege is missing; only the last error tells, so it is read
    // at once.
    held_ = GetLastError() == ERROR_SUCCESS;  // not ERROR_NOT_ALL_ASSIGNED
}

HivePrivileges::~HivePrivileges() {
    if (adjusted_)
        AdjustTokenPrivileges(token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&previous_), 0, nullptr,
                              nullptr);
}
