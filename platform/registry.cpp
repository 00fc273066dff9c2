// The registry accessor: reading and deleting keys and values in the program's view (registry.h).
#include "platform/registry.h"

#include <algorithm>

LONG RegistryAccessor::OpenKey(const std::string& keyPath, REGSAM access, DWORD options) {
    return RegOpenKeyExA(root_, keyPath.c_str(), options, access, current_.put());
}

namespace {

// Registry text as stored: up to the first NUL, or all of size bytes when no
// NUL ends it (a value may be stored without one).
std::string TextUpToNul(const char* data, std::size_t size) {
    std::size_t end = 0;
    while (end < size && data[end] != '\0') ++end;
    return std::string(data, end);
}

}  // namespace

std::string RegistryAccessor::ReadString(const std::string& valueName) const {
    DWORD size = 0;
    if (RegQueryValueExA(current_.get(), valueName.c_str(), nullptr, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return "";
    std::vector<char> data(size);
    DWORD type = 0;
    if (RegQueryValueExA(current_.get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        throw RegistryReadError("Failed to get data for '" + valueName + "'");
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw RegistryReadError("Invalid data type for '" + valueName + "'");
    // The text ends at the first NUL or at the end of the data the registry
    // returned, whichever comes first.
    return TextUpToNul(data.data(), std::min<std::size_t>(size, data.size()));
}

LONG RegistryAccessor::ReadBounded(const std::string& valueName, DWORD maxBytes, DWORD& type,
                                   std::string& text) const {
    // Never an empty buffer: a query without one only asks for the size.
    std::vector<char> data(std::max<DWORD>(maxBytes, 1));
    DWORD size = maxBytes;
    type = REG_NONE;
    text.clear();
    const LONG status = RegQueryValueExA(current_.get(), valueName.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_SUCCESS) text = TextUpToNul(data.data(), std::min<std::size_t>(size, maxBytes));
    return status;
}

LONG RegistryAccessor::ReadBoundedWide(const std::wstring& valueName, DWORD maxBytes, DWORD& type,
                                       std::wstring& text) const {
    std::vector<wchar_t> data(std::max<DWORD>(maxBytes / sizeof(wchar_t), 1));
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    type = REG_NONE;
    text.clear();
    const LONG status = RegQueryValueExW(current_.get(), valueName.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &size);
    if (status != ERROR_SUCCESS) return status;
    // An odd last byte is no letter; the text ends at the first NUL, as narrow text does.
    const std::size_t letters = std::min<std::size_t>(size / sizeof(wchar_t), data.size());
    std::size_t end = 0;
    while (end < letters && data[end] != L'\0') ++end;
    text.assign(data.data(), end);
    return status;
}

bool RegistryAccessor::HasValue(const std::string& valueName) const {
    return RegQueryValueExA(current_.get(), valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::vector<RegistryAccessor::StringValue> RegistryAccessor::StringValues(DWORD maxBytes) const {
    std::vector<StringValue> values;
    // The longest value name the registry holds, with its NUL.
    std::vector<char> name(16384);
    std::vector<char> data(std::max<DWORD>(maxBytes, 1));
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = maxBytes;
        const LONG status = RegEnumValueA(current_.get(), index, name.data(), &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data.data()), &size);
        // A value too long for maxBytes is passed over; any other failure ends the list.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
        values.push_back({type, TextUpToNul(data.data(), std::min<std::size_t>(size, maxBytes))});
    }
    return values;
}

std::vector<std::string> RegistryAccessor::SubkeyNames() const {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256] = {};
        DWORD length = sizeof name;
        const LONG status = RegEnumKeyExA(current_.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

LoadedHive::LoadedHive(const std::string& name, const std::string& file)
    : name_(name), status_(RegLoadKeyA(HKEY_USERS, name_.c_str(), file.c_str())) {
    // Wine leaves an empty key of that name behind a load that failed.
    if (status_ != ERROR_SUCCESS && RegUnLoadKeyA(HKEY_USERS, name_.c_str()) != ERROR_SUCCESS)
        RegDeleteKeyA(HKEY_USERS, name_.c_str());
}

LONG LoadedHive::Unload() {
    if (status_ != ERROR_SUCCESS) return ERROR_SUCCESS;
    status_ = ERROR_INVALID_HANDLE;
    return RegUnLoadKeyA(HKEY_USERS, name_.c_str());
}

LONG LoadAppHive(const std::wstring& file, UniqueHKey& root) {
    HKEY key = nullptr;
    const LONG status = RegLoadAppKeyW(file.c_str(), &key, KEY_READ, 0, 0);
    if (status == ERROR_CALL_NOT_IMPLEMENTED || status == ERROR_NOT_SUPPORTED) return ERROR_NOT_SUPPORTED;
    if (status != ERROR_SUCCESS) return status;
    // Wine's stub answers success, for any file, with a handle that is no key
    // (never closed here: it is not ours): a key that answers no query is none.
    if (!key || RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return ERROR_NOT_SUPPORTED;
    root.reset(key);
    return ERROR_SUCCESS;
}
