// Registry links for the tests: made to lead to a key, locked against the
// removal under test, and removed as themselves afterwards.
#pragma once
#include <windows.h>
#include <sddl.h>
#include <winternl.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/handles.h"

// Not declared by the SDK headers; exported by ntdll.dll since NT 3.1.
extern "C" NTSTATUS NTAPI NtQueryKey(HANDLE key, int infoClass, PVOID info, ULONG length, PULONG resultLength);
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

// The key's full name as the kernel knows it ("\REGISTRY\USER\S-1-5-...\..."),
// which a link names; "" when it cannot be read.
inline std::wstring KernelNameOf(HKEY key) {
    constexpr int kKeyNameInformation = 3;
    std::vector<ULONG> buffer(8192);
    ULONG size = 0;
    if (NtQueryKey(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size() * sizeof(ULONG)),
                   &size) != 0)
        return L"";
    return std::wstring(reinterpret_cast<const wchar_t*>(&buffer[1]), buffer[0] / sizeof(wchar_t));
}

// Makes root\path a registry link leading to target; ERROR_SUCCESS, or why not.
inline LONG MakeRegistryLink(HKEY root, const std::wstring& path, HKEY target) {
    const std::wstring targetName = KernelNameOf(target);
    if (targetName.empty()) return ERROR_INVALID_HANDLE;
    HKEY link = nullptr;
    const LONG made = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                                      KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr);
    if (made != ERROR_SUCCESS) return made;
    const UniqueHKey owned(link);
    return RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(targetName.data()),
                          static_cast<DWORD>(targetName.size() * sizeof(wchar_t)));
}

// Rights that let no one list or delete a key, only read and change its rights.
// Owned by the system, since the user who plants such a link is not the one who
// runs the removal (under Wine an owner may always delete its own key).
inline constexpr const wchar_t* kLockedKey = L"O:SYD:P(A;;RCWD;;;WD)";

// Gives key the rights sddl names (its owner too, when it names one).
inline bool SetKeyRights(HKEY key, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const SECURITY_INFORMATION parts =
        DACL_SECURITY_INFORMATION | (std::wcsncmp(sddl, L"O:", 2) == 0 ? OWNER_SECURITY_INFORMATION : 0);
    const LONG status = RegSetKeySecurity(key, parts, descriptor);
    LocalFree(descriptor);
    return status == ERROR_SUCCESS;
}

// Gives the link root\path the rights sddl names.
inline bool SetLinkRights(HKEY root, const std::wstring& path, const wchar_t* sddl) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, WRITE_DAC | WRITE_OWNER, &key) != ERROR_SUCCESS)
        return false;
    const UniqueHKey owned(key);
    return SetKeyRights(key, sddl);
}

// Whether root\path is there as itself (a link: not what it leads to), opened
// to read its rights, which kLockedKey lets anyone do.
inline bool ExistsAsItself(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, READ_CONTROL, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Whether root\path, a link as itself, may be deleted.
inline bool DeletableAsItself(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, DELETE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Removes the link root\path as itself (never what it leads to, as a deletion
// by name would), whatever rights it was given: anyone may change kLockedKey's.
inline void RemoveLinkAsItself(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, WRITE_DAC, &key) == ERROR_SUCCESS) {
        SetKeyRights(key, L"D:P(A;;KA;;;WD)");
        RegCloseKey(key);
    }
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, DELETE, &key) == ERROR_SUCCESS) {
        NtDeleteKey(key);
        RegCloseKey(key);
    }
}
