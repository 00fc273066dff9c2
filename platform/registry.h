// The registry accessor the registry operations stand on: a root key, and a
// current key that is closed when the accessor goes, opened with the access the
// operation needs and no more (the program runs elevated). It only opens keys
// that exist; it never creates one.
#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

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

    // Opens keyPath below the root with access (and RegOpenKeyExA's options)
    // and makes it the current key; ERROR_SUCCESS, or the reason it cannot be opened so.
    LONG OpenKey(const std::string& keyPath, REGSAM access, DWORD options = 0);

    // The current value's text: "" when it is absent or has no data; throws
    // RegistryReadError when it cannot be read or is not a string type.
    std::string ReadString(const std::string& valueName) const;

    // Reads a value of at most maxBytes bytes (the program's reads of values an
    // unelevated program may write are bounded): its type, and in text its data
    // up to the first NUL. ERROR_SUCCESS, ERROR_MORE_DATA when it is longer, or
    // why it cannot be read; text is "" unless the read succeeded.
    LONG ReadBounded(const std::string& valueName, DWORD maxBytes, DWORD& type, std::string& text) const;
    // The same, read wide: for a value the code page could change (a path).
    LONG ReadBoundedWide(const std::wstring& valueName, DWORD maxBytes, DWORD& type, std::wstring& text) const;

    // Whether the current key holds the value (of any type).
    bool HasValue(const std::string& valueName) const;

    // The current key's string values (REG_SZ, REG_EXPAND_SZ, unexpanded) whose
    // data fits in maxBytes; longer ones and other types are passed over.
    struct StringValue {
        DWORD type;
        std::string text;
    };
    std::vector<StringValue> StringValues(DWORD maxBytes) const;

    // The names of the current key's subkeys (names longer than 255 bytes are
    // passed over, as no key name can be).
    std::vector<std::string> SubkeyNames() const;

    // Reading a value; setting (and so deleting) one; walking a key's subkeys
    // (RegEnumKeyExW) and deleting the key through its handle (NtDeleteKey).
    static constexpr REGSAM kReadAccess = KEY_QUERY_VALUE;
    static constexpr REGSAM kValueDeleteAccess = KEY_SET_VALUE;
    static constexpr REGSAM kTreeDeleteAccess = KEY_ENUMERATE_SUB_KEYS | DELETE;
    // Listing a key's subkeys.
    static constexpr REGSAM kListAccess = KEY_ENUMERATE_SUB_KEYS;
    // Added to an access: the machine's own 64-bit view, which a 32-bit program
    // would otherwise not see (ignored on 32-bit Windows).
    static constexpr REGSAM kMachineView = KEY_WOW64_64KEY;

private:
    HKEY root_;
    UniqueHKey current_;
};

// A user's hive loaded from its file under HKEY_USERS\name, unloaded when this
// goes, whatever happened meanwhile (every key opened in it must be closed by
// then). Loading needs the backup and restore privileges enabled.
class LoadedHive {
public:
    LoadedHive(const std::string& name, const std::string& file);
    ~LoadedHive() { Unload(); }
    LoadedHive(const LoadedHive&) = delete;
    LoadedHive& operator=(const LoadedHive&) = delete;
    LONG Status() const { return status_; }  // of the load
    const std::string& Name() const { return name_; }
    // Unloads it now; the status of the unload (ERROR_SUCCESS when not loaded).
    LONG Unload();

private:
    std::string name_;
    LONG status_;
};

// A user's hive file loaded privately for this process (RegLoadAppKeyW) as
// root: under no name of HKEY_USERS, and unloaded when root is closed or the
// process ends, however it ends. ERROR_NOT_SUPPORTED where the system does not
// do it (Wine 8.0 answers success with a made-up key); else the load's status.
LONG LoadAppHive(const std::wstring& file, UniqueHKey& root);
