// The machine's profile list (HKLM, which only administrators change): which
// user profiles there are, and where each one's folder lies.
#pragma once
#include <string>
#include <vector>

#include "uninstall/folder_paths.h"

class RegistryAccessor;

// The SIDs the profile list names, the system's own service profiles included.
std::vector<std::string> ProfileSids();

// A path value (REG_SZ) of a key, read into a bounded buffer: "" with why
// filled when it is absent, of another type, empty, too long or not an absolute path.
std::string ReadPathValue(const RegistryAccessor& key, const char* name, std::string& why);

// The profile folder of sid as the list names it, read wide, a REG_EXPAND_SZ
// expanded with the system's environment, not the run's: "" with why filled, as
// ReadPathValue fills it, or when sid has no entry or the code page cannot spell it.
std::string ProfileFolderOf(const std::string& sid, std::string& why);

// The list's own folders (ProfilesDirectory, Default, Public, ProgramData),
// expanded from the machine; those that are no absolute path are passed over.
std::vector<std::string> ProfileListFolders();

// Every profile folder of the list, with the path it is really reached by.
std::vector<ProfileRoot> ProfileRoots();
