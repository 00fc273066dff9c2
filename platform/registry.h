// The registry accessor the registry operations stand on: a root key, and a
// current key that is closed when the accessor goes, opened with the access the
// operation needs and no more (the program runs elevated). It only opens keys
// that exist; it never creates one.
#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/handles.h"

// A registry value that could not be read as a string; what() is the message.
class RegistryReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegistryAccessor {
public:
    explicit RegistryAccessor(HKEY root) : root_(root) {}

    HKEY Root() const { return root_; }
    HKEY CurrentKey() const { return current_.get(); }

    // Opens keyPath below the root with access and makes it the current key;
    // ERROR_SUCCESS, or the reason it cannot be opened so.
    LONG OpenKey(const std::string& keyPath, REGSAM access);

    // The current value's text: "" when it is absent or has no data; throws
    // RegistryReadError when it cannot be read or is not a string type.
    std::string ReadString(const std::string& valueName) const;

    // Reading a value; setting (and so deleting) one; walking a key's subkeys
    // and deleting them (RegQueryInfoKeyA needs KEY_QUERY_VALUE).
    static constexpr REGSAM kReadAccess = KEY_QUERY_VALUE;
    static constexpr REGSAM kValueDeleteAccess = KEY_SET_VALUE;
    static constexpr REGSAM kTreeDeleteAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | DELETE;

private:
    HKEY root_;
    UniqueHKey current_;
};
