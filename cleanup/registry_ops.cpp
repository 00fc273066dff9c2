#include "cleanup/registry_ops.h"

#include <vector>

#include "platform/registry.h"

std::string ReadRegString(HKEY root, const std::string& keyPath, const std::string& valueName) {
    RegistryAccessor registry(root);
    if (registry.OpenKey(keyPath) != ERROR_SUCCESS) return "";
    return registry.ReadString(valueName);
}

namespace {

// Deletes the subkeys of the opened key (by index, highest first, so the indices
// still to visit stay valid), then the key itself by its path below base.
LONG DeleteKeyBelow(HKEY base, const std::string& keyPath) {
    // An empty path would open base itself and empty it.
    if (keyPath.empty()) return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(base, keyPath.c_str(), 0, RegistryAccessor::kAccess, &opened) == ERROR_SUCCESS) {
        UniqueHKey key(opened);
        DWORD subkeys = 0;
        DWORD longest = 0;
        if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, &longest, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            // Room for longest + 1 characters, in bytes of a double-byte code page.
            std::vector<char> name(2 * (static_cast<std::size_t>(longest) + 1));
            for (DWORD i = subkeys; i-- > 0;) {
                DWORD length = static_cast<DWORD>(name.size());
                if (RegEnumKeyExA(key.get(), i, name.data(), &length, nullptr, nullptr, nullptr,
                                  nullptr) == ERROR_SUCCESS)
                    DeleteKeyBelow(key.get(), std::string(name.data(), length));
            }
        }
    }
    return RegDeleteKeyA(base, keyPath.c_str());
}

}  // namespace

LONG DeleteRegKey(HKEY root, const std::string& keyPath) {
    RegistryAccessor registry(root);
    return DeleteKeyBelow(registry.Root(), keyPath);
}

LONG DeleteRegValue(HKEY root, const std::string& keyPath, const std::string& valueName) {
    RegistryAccessor registry(root);
    const LONG opened = registry.OpenKey(keyPath);
    if (opened != ERROR_SUCCESS) return opened;
    return RegDeleteValueA(registry.CurrentKey(), valueName.c_str());
}
