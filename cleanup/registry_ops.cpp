// Reading a string value, and removing a key with its whole tree or a single value (registry_ops.h).
#include "cleanup/registry_ops.h"

#include <winternl.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

std::string ReadRegString(HKEY root, const std::string& keyPath, const std::string& valueName) {
    RegistryAccessor registry(root);
    if (registry.OpenKey(keyPath, RegistryAccessor::kReadAccess) != ERROR_SUCCESS) return "";
    return registry.ReadString(valueName);
}

namespace {

// Not declared by the SDK headers; exported by ntdll.dll since NT 3.1.
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

constexpr NTSTATUS kKeyDeleted = static_cast<NTSTATUS>(0xC000017C);

// One key on the way down: opened, with the number of its first subkeys that
// could not be removed (they stay, and so does it).
struct OpenLevel {
    UniqueHKey key;
    DWORD kept = 0;
};

// What the listing of a key's next subkey found.
enum class Listed { Name, NameTooLong, None };

// The name of the first subkey of level not given up, as the registry holds it:
// wide, since through the code page a name outside it comes back as question
// marks, or with best-fit letters as another key's name or a path ("L", a
// fullwidth backslash U+FF3C, "Services" reads "L\Services", through a link L).
// One request: the subkeys past those given up move down as each one goes, so
// no count of them is needed.
Listed NextSubkey(const OpenLevel& level, std::wstring& name) {
    // Room for a name of 256 characters (Windows allows 255) and its NUL; a longer one is given up.
    wchar_t buffer[257];
    DWORD length = ARRAYSIZE(buffer);
    const LONG status =
        RegEnumKeyExW(level.key.get(), level.kept, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) return Listed::NameTooLong;
    if (status != ERROR_SUCCESS) return Listed::None;
    name.assign(buffer, length);
    return Listed::Name;
}

// Deletes the key the walk holds through its own handle (one request, where a
// deletion by name opens it again and closes it): the key walked is the key
// deleted. The same status as a deletion by name, a key gone meanwhile included.
LONG DeleteHeldKey(const OpenLevel& level) {
    const NTSTATUS status = NtDeleteKey(level.key.get());
    if (status == kKeyDeleted) return ERROR_FILE_NOT_FOUND;
    return static_cast<LONG>(RtlNtStatusToDosError(status));
}

// Opens name below parent as the key it is: a registry link (a key whose
// SymbolicLinkValue names another key) opens as the link itself, never as the
// key it leads to, so a link in a removed tree goes and what it names stays.
// The top of a removal comes as the run's tables spell it (the code page).
LONG OpenAsItself(HKEY parent, const std::string& path, REGSAM access, UniqueHKey& key) {
    return RegOpenKeyExA(parent, path.c_str(), REG_OPTION_OPEN_LINK, access, key.put());
}

// A subkey by the wide name it was listed by, which no other spelling stands
// for: one with a NUL inside (which only the native calls can make) would open
// as the shorter name before it, so it is not opened, and it stays.
LONG OpenAsItself(HKEY parent, const std::wstring& name, REGSAM access, UniqueHKey& key) {
    if (name.find(L'\0') != std::wstring::npos) return ERROR_INVALID_NAME;
    return RegOpenKeyExW(parent, name.c_str(), REG_OPTION_OPEN_LINK, access, key.put());
}

// Deletes a key that the walk cannot open to list (a leaf, or it stays), as
// itself: a deletion by name (RegDeleteKey) would follow a link.
template <typename Name>
LONG DeleteLeafAsItself(HKEY parent, const Name& name) {
    OpenLevel leaf;
    const LONG opened = OpenAsItself(parent, name, DELETE, leaf.key);
    return opened == ERROR_SUCCESS ? DeleteHeldKey(leaf) : opened;
}

// Deletes keyPath below base with its subtree, deepest keys first, and returns
// the status of the deletion of keyPath itself. The way down is a list of open
// keys on the heap, not the stack: Wine puts no limit on depth. Subkeys go from
// the lowest index up, so the ones given up stay at the start. Each is reached
// by its wide name through its parent's handle; one that cannot be (its name
// too long to list, or it cannot be opened as itself) is given up, and stays
// with the keys above it, whose deletion then reports it. Past maxKeys subkeys
// (a tree that a user keeps growing as it is removed) nothing more is listed,
// and keyPath stays with what it still holds.
LONG DeleteKeyBelow(HKEY base, const std::string& keyPath, std::size_t maxKeys) {
    // An empty path would open base itself and empty it.
    if (keyPath.empty()) return ERROR_INVALID_PARAMETER;
    std::vector<OpenLevel> way;
    auto descend = [&](HKEY parent, const auto& name) {
        UniqueHKey opened;
        if (OpenAsItself(parent, name, RegistryAccessor::kTreeDeleteAccess, opened) != ERROR_SUCCESS) return false;
        way.push_back({std::move(opened), 0});
        return true;
    };
    if (!descend(base, keyPath)) return DeleteLeafAsItself(base, keyPath);
    LONG status = ERROR_SUCCESS;
    std::wstring name;
    std::size_t listedKeys = 0;
    while (!way.empty()) {
        const Listed listed = NextSubkey(way.back(), name);
        if (listed == Listed::NameTooLong) {
            ++way.back().kept;
            continue;
        }
        if (listed == Listed::Name) {
            if (++listedKeys > maxKeys) return ERROR_KEY_HAS_CHILDREN;
            if (descend(way.back().key.get(), name)) continue;
            // Cannot be opened: delete it if it is a leaf, else give it up.
            if (DeleteLeafAsItself(way.back().key.get(), name) != ERROR_SUCCESS) ++way.back().kept;
            continue;
        }
        status = DeleteHeldKey(way.back());
        way.pop_back();  // closed once deleted
        if (status != ERROR_SUCCESS && !way.empty()) ++way.back().kept;
    }
    return status;
}

}  // namespace

LONG DeleteRegKey(HKEY root, const std::string& keyPath, std::size_t maxKeys) {
    RegistryAccessor registry(root);
    return DeleteKeyBelow(registry.Root(), keyPath, maxKeys);
}

LONG DeleteRegValue(HKEY root, const std::string& keyPath, const std::string& valueName) {
    RegistryAccessor registry(root);
    const LONG opened = registry.OpenKey(keyPath, RegistryAccessor::kValueDeleteAccess);
    if (opened != ERROR_SUCCESS) return opened;
    return RegDeleteValueA(registry.CurrentKey(), valueName.c_str());
}
