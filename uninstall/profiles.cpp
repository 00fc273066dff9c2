// The machine's profile list, read once a run (profiles.h).
#include "uninstall/profiles.h"

#include <windows.h>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

const char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

}  // namespace

// A list that cannot be opened gives the same empty result as one without subkeys.
std::vector<std::string> ProfileSids() {
    RegistryAccessor registry(HKEY_LOCAL_MACHINE);
    if (registry.OpenKey(kProfileList, RegistryAccessor::kListAccess | RegistryAccessor::kMachineView) != ERROR_SUCCESS)
        return {};
    return registry.SubkeyNames();
}

namespace {

// Why text (a value named name) is no path the run takes: "" when it is one.
std::string NotAPath(const std::string& text, const char* name) {
    // Blanks are tested first, so that a value of spaces is reported as empty and not as a path of
    // the wrong form.
    if (TrimBlanks(text).empty()) return std::string("its ") + name + " value is empty";
    if (CanonicalFolderPath(text).empty()) return std::string("its ") + name + " value is not an absolute path";
    return "";
}

// Words a failed read. The status is judged before the type, which counts only once the read
// succeeded; a failure other than ERROR_MORE_DATA is worded as a missing value.
std::string NotRead(LONG status, DWORD type, const char* name) {
    if (status == ERROR_MORE_DATA) return std::string("its ") + name + " value is too long";
    if (status != ERROR_SUCCESS) return std::string("it has no ") + name + " value";
    return std::string("its ") + name + " value is not a string (type " + std::to_string(type) + ")";
}

}  // namespace

std::string ReadPathValue(const RegistryAccessor& key, const char* name, std::string& why) {
    DWORD type = 0;
    std::string text;
    const LONG status = key.ReadBounded(name, MAX_PATH, type, text);
    // REG_EXPAND_SZ is refused here: a successful read of type 2 gives "is not a string (type 2)".
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        why = NotRead(status, type, name);
        return "";
    }
    // On success this clears why, so a caller may test either why or the result. The text goes
    // back as it was read, not in its canonical form.
    why = NotAPath(text, name);
    return why.empty() ? text : "";
}

// Works in wide characters until the variables are expanded, and converts to the code page only
// then, so that a failed conversion can be told from an empty value.
std::string ProfileFolderOf(const std::string& sid, std::string& why) {
    const char kImage[] = "ProfileImagePath";
    RegistryAccessor key(HKEY_LOCAL_MACHINE);
    if (key.OpenKey(std::string(kProfileList) + "\\" + sid,
                    RegistryAccessor::kReadAccess | RegistryAccessor::kMachineView) != ERROR_SUCCESS) {
        why = "its profile entry cannot be opened";
        return "";
    }
    DWORD type = 0;
    std::wstring wide;
    // The bound is in bytes: 260 characters of two bytes each make 520.
    const LONG status = key.ReadBoundedWide(L"ProfileImagePath", MAX_PATH * sizeof(wchar_t), type, wide);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        why = NotRead(status, type, kImage);
        return "";
    }
    // The system's variables: the run's own are whatever its starter set.
    if (type == REG_EXPAND_SZ && !wide.empty()) {
        wide = SystemExpanded(wide, MAX_PATH + 1);
        // The value was not empty before, so an empty result here means the expansion failed. A
        // value empty from the start skips this block and is named as empty by NotAPath.
        if (wide.empty()) {
            why = std::string("its ") + kImage + " value is too long";
            return "";
        }
    }
    const std::string text = FileApiText(wide);
    if (text.empty() && !wide.empty()) {
        why = std::string("its ") + kImage + " value cannot be spelled in the code page";
        return "";
    }
    why = NotAPath(text, kImage);
    return why.empty() ? text : "";
}

// Takes the string values of the list's own key, not of its subkeys. Unlike ProfileFolderOf it
// gives no reason for a value it drops.
std::vector<std::string> ProfileListFolders() {
    std::vector<std::string> folders;
    RegistryAccessor list(HKEY_LOCAL_MACHINE);
    if (list.OpenKey(kProfileList, RegistryAccessor::kReadAccess | RegistryAccessor::kMachineView) != ERROR_SUCCESS)
        return folders;
    for (const auto& value : list.StringValues(MAX_PATH)) {
        const std::string folder =
            value.type == REG_EXPAND_SZ ? FileApiText(SystemExpanded(WidePath(value.text), MAX_PATH + 1)) : value.text;
        // The message is only tested for being empty and then dropped, so it needs no value name.
        if (NotAPath(folder, "").empty()) folders.push_back(folder);
    }
    return folders;
}

// Joins ProfileSids and ProfileFolderOf: each usable SID gives a pair of the folded spelling and
// the real path.
std::vector<ProfileRoot> ProfileRoots() {
    std::vector<ProfileRoot> roots;
    for (const std::string& sid : ProfileSids()) {
        std::string why;
        const std::string folder = ProfileFolderOf(sid, why);
        const std::wstring spelled = FoldedWideForm(folder);
        // One unusable entry is passed over and its reason dropped, so that it does not cost the
        // other profiles their roots.
        if (spelled.empty()) continue;
        // Followed to the end: a link above a profile folder is the administrator's.
        const UniqueFile opened(CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        // A folder that cannot be opened keeps its entry with an empty real path; the spelling is
        // never empty here.
        roots.push_back({spelled, opened ? FinalPathOf(opened.get()) : L""});
    }
    return roots;
}
