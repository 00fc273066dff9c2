// The machine's profile list (HKLM, which only administrators change): which
// user profiles there are, and where each one's folder lies.
#pragma once
#include <string>
#include <vector>

#include "uninstall/folder_paths.h"

class RegistryAccessor;

// The SIDs the profile list names, the system's own service profiles included.
std::vector<std::string> ProfileSids();

// A path value of a key, read into a bounded buffer: "" with why filled when it
// is absent, of another type, empty, too long or not an absolute path.
// expandable: REG_EXPAND_SZ too, expanded.
std::string ReadPathValue(const RegistryAccessor& key, const char* name, bool expandable, std::string& why);

// The profile folder of sid as the list names it ("" with why filled, as
// ReadPathValue fills it, or when sid has no entry).
std::string ProfileFolderOf(const std::string& sid, std::string& why);

// Every profile folder of the list, with the path it is really reached by.
std::vector<ProfileRoot> ProfileRoots();
