// Registry helpers for tests and their tools: keys held by the product's owner.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

// The key opened with access; an empty owner when it cannot be opened.
inline UniqueHKey OpenKey(HKEY root, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return UniqueHKey();
    return UniqueHKey(key);
}

// The key created (or opened when it is there); status says how it went.
inline UniqueHKey CreateKey(HKEY root, const std::string& path, LONG& status, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    status = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr);
    return UniqueHKey(status == ERROR_SUCCESS ? key : nullptr);
}

// Removes a key with all it holds: RegDeleteTreeA what the key holds, then
// RegDeleteKeyA the key itself wherever RegDeleteTreeA left it.
inline void RemoveKeyTree(HKEY root, const std::string& path) {
    RegDeleteTreeA(root, path.c_str());
    RegDeleteKeyA(root, path.c_str());
}
