// The machine's profile list, read once a run (profiles.h).
#include "uninstall/profiles.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

const char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

}  // namespace

std::vector<std::string> ProfileSids() {
    RegistryAccessor registry(HKEY_LOCAL_MACHINE);
    if (registry.OpenKey(kProfileList, RegistryAccessor::kListAccess | RegistryAccessor::kMachineView) != ERROR_SUCCESS)
        return {};
    return registry.SubkeyNames();
}

std::string ReadPathValue(const RegistryAccessor& key, const char* name, bool expandable, std::string& why) {
    DWORD type = 0;
    std::string text;
    const LONG status = key.ReadBounded(name, MAX_PATH, type, text);
    if (status == ERROR_MORE_DATA) {
        why = std::string("its ") + name + " value is too long";
        return "";
    }
    if (status != ERROR_SUCCESS) {
        why = std::string("it has no ") + name + " value";
        return "";
    }
    if (type != REG_SZ && !(expandable && type == REG_EXPAND_SZ)) {
        why = std::string("its ") + name + " value is not a string (type " + std::to_string(type) + ")";
        return "";
    }
    if (type == REG_EXPAND_SZ) text = ExpandedEnvironment(text, MAX_PATH + 1);
    if (TrimBlanks(text).empty())
        why = std::string("its ") + name + " value is empty";
    else if (CanonicalFolderPath(text).empty())
        why = std::string("its ") + name + " value is not an absolute path";
    return why.empty() ? text : "";
}

std::string ProfileFolderOf(const std::string& sid, std::string& why) {
    RegistryAccessor key(HKEY_LOCAL_MACHINE);
    if (key.OpenKey(std::string(kProfileList) + "\\" + sid,
                    RegistryAccessor::kReadAccess | RegistryAccessor::kMachineView) != ERROR_SUCCESS) {
        why = "its profile entry cannot be opened";
        return "";
    }
    return ReadPathValue(key, "ProfileImagePath", true, why);
}

std::vector<ProfileRoot> ProfileRoots() {
    std::vector<ProfileRoot> roots;
    for (const std::string& sid : ProfileSids()) {
        std::string why;
        const std::string folder = ProfileFolderOf(sid, why);
        const std::wstring spelled = FoldedWideForm(folder);
        if (spelled.empty()) continue;
        // Followed to the end: a link above a profile folder is the administrator's.
        const UniqueFile opened(CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        roots.push_back({spelled, opened ? FinalPathOf(opened.get()) : L""});
    }
    return roots;
}
