// The registry accessor the registry operations stand on: a root key, an access
// mask (KEY_ALL_ACCESS for every key it opens), and a current key that is closed
// when the accessor goes. It only opens keys that exist; it never creates one.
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

    // Opens keyPath below the root and makes it the current key; ERROR_SUCCESS,
    // or the reason it cannot be opened with full access.
    LONG OpenKey(const std::string& keyPath);

    // The current value's text: "" when it is absent or has no data; throws
    // RegistryReadError when it cannot be read or is not a string type.
    std::string ReadString(const std::string& valueName) const;

    static constexpr REGSAM kAccess = KEY_ALL_ACCESS;

private:
    HKEY root_;
    UniqueHKey current_;
};
