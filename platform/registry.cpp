#include "platform/registry.h"

#include <vector>

LONG RegistryAccessor::OpenKey(const std::string& keyPath, REGSAM access) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(root_, keyPath.c_str(), 0, access, &key);
    if (status == ERROR_SUCCESS) current_.reset(key);
    return status;
}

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
    // returned, whichever comes first: a value stored without its NUL reads as its bytes.
    const std::size_t length = std::min<std::size_t>(size, data.size());
    std::size_t end = 0;
    while (end < length && data[end] != '\0') ++end;
    return std::string(data.data(), end);
}
