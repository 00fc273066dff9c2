// Registry operations of the uninstall run. Each creates its own accessor and
// releases it before it returns. A removal that fails is not an error: the run
// goes on, and the status returned is for its log. A value read that is not a
// string is an error that ends the run (below).
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// The value's text, or "" when the key cannot be opened for reading or the
// value is absent or empty. Throws RegistryReadError ("Failed to get data for
// 'NAME'", "Invalid data type for 'NAME'") for a value that is not a string.
std::string ReadRegString(HKEY root, const std::string& keyPath, const std::string& valueName);

// Removes keyPath with its whole subtree, deepest keys first, at any depth (the
// walk keeps its way down on the heap). The keys below keyPath are reached by
// their own wide names, whatever the code page. A registry link, at keyPath or
// below it, is removed as itself, never followed. Keys that cannot be removed
// (or opened by their own names as themselves) stay, with the keys above them.
// A tree that keeps growing as it is removed (a user's program adding subkeys
// to a key of HKCU) holds the removal no longer than maxKeys subkeys: past
// them, keyPath stays with what it still holds (ERROR_KEY_HAS_CHILDREN); no
// product's keys come near kMaxKeys. Returns the status of the removal of
// keyPath itself (for a log; the run goes on whatever it is).
inline constexpr std::size_t kMaxKeys = 1000000;
LONG DeleteRegKey(HKEY root, const std::string& keyPath, std::size_t maxKeys = kMaxKeys);

// Removes one value of keyPath. Returns the status of the removal, or of the
// opening of keyPath when that failed.
LONG DeleteRegValue(HKEY root, const std::string& keyPath, const std::string& valueName);
