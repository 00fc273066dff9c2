#include "cleanup/registry_ops.h"

#include <vector>

#include "platform/registry.h"

std::string ReadRegString(HKEY root, const std::string& keyPath, const std::string& valueName) {
    RegistryAccessor registry(root);
    if (registry.OpenKey(keyPath, RegistryAccessor::kReadAccess) != ERROR_SUCCESS) return "";
    return registry.ReadString(valueName);
}

namespace {

// One key on the way down: opened, with its name below the key above it and the
// number of its last subkeys that could not be removed (they stay, and so does it).
struct OpenLevel {
    UniqueHKey key;
    std::string name;
    DWORD kept = 0;
};

// The name of the last subkey of key not yet given up, or false when none is left.
bool NextSubkey(const OpenLevel& level, std::string& name) {
    DWORD subkeys = 0;
    DWORD longest = 0;
    if (RegQueryInfoKeyA(level.key.get(), nullptr, nullptr, nullptr, &subkeys, &longest, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys <= level.kept)
        return false;
    // Room for longest + 1 characters, in bytes of a double-byte code page.
    std::vector<char> buffer(2 * (static_cast<std::size_t>(longest) + 1));
    DWORD length = static_cast<DWORD>(buffer.size());
    if (RegEnumKeyExA(level.key.get(), subkeys - level.kept - 1, buffer.data(), &length, nullptr,
                      nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    name.assign(buffer.data(), length);
    return true;
}

// Deletes keyPath below base with its subtree, deepest keys first, and returns
// the status of the deletion of keyPath itself. The way down is a list of open
// keys on the heap, not the stack: Wine puts no limit on depth. Subkeys go from
// the highest index down, so the ones given up stay at the end.
LONG DeleteKeyBelow(HKEY base, const std::string& keyPath) {
    // An empty path would open base itself and empty it.
    if (keyPath.empty()) return ERROR_INVALID_PARAMETER;
    std::vector<OpenLevel> way;
    auto parentOf = [&](std::size_t depth) { return depth == 0 ? base : way[depth - 1].key.get(); };
    auto descend = [&](const std::string& name) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(parentOf(way.size()), name.c_str(), 0, RegistryAccessor::kTreeDeleteAccess, &opened) !=
            ERROR_SUCCESS)
            return false;
        way.push_back({UniqueHKey(opened), name, 0});
        return true;
    };
    if (!descend(keyPath)) return RegDeleteKeyA(base, keyPath.c_str());
    LONG status = ERROR_SUCCESS;
    while (!way.empty()) {
        std::string name;
        if (NextSubkey(way.back(), name)) {
            if (descend(name)) continue;
            // Cannot be opened: delete it if it is a leaf, else give it up.
            if (RegDeleteKeyA(way.back().key.get(), name.c_str()) != ERROR_SUCCESS) ++way.back().kept;
            continue;
        }
        const std::string done = way.back().name;
        way.pop_back();  // closed before it is deleted
        status = RegDeleteKeyA(parentOf(way.size()), done.c_str());
        if (status != ERROR_SUCCESS && !way.empty()) ++way.back().kept;
    }
    return status;
}

}  // namespace

LONG DeleteRegKey(HKEY root, const std::string& keyPath) {
    RegistryAccessor registry(root);
    return DeleteKeyBelow(registry.Root(), keyPath);
}

LONG DeleteRegValue(HKEY root, const std::string& keyPath, const std::string& valueName) {
    RegistryAccessor registry(root);
    const LONG opened = registry.OpenKey(keyPath, RegistryAccessor::kValueDeleteAccess);
    if (opened != ERROR_SUCCESS) return opened;
    return RegDeleteValueA(registry.CurrentKey(), valueName.c_str());
}
