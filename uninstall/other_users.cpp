// The product's Start-menu groups and desktop shortcuts of every other user (other_users.h).
#include "uninstall/other_users.h"

#include <windows.h>
#include <sddl.h>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/token.h"
#include "uninstall/product_traces.h"
#include "uninstall/profiles.h"
#include "uninstall/run_log.h"

namespace {

const char kHiveNamePrefix[] = "Tolvane8.Uninstall.Hive.";

// People's accounts: local and domain users, and Microsoft Entra ID users. The
// system's own service profiles (S-1-5-18, -19, -20) are none of them.
constexpr const char* kUserSidPrefixes[] = {"S-1-5-21-", "S-1-12-1-"};

std::string ErrorText(DWORD error) { return "Windows error " + std::to_string(error); }

bool IsUserSid(const std::string& sid) {
    for (const char* prefix : kUserSidPrefixes)
        if (StartsWithIgnoreCase(sid, prefix)) return true;
    return false;
}

struct UserFolders {
    std::string programs;
    std::string desktop;
};

bool ReadShellFolders(HKEY userRoot, UserFolders& folders, std::string& why) {
    RegistryAccessor key(userRoot);
    const LONG status = key.OpenKey(kShellFolders, RegistryAccessor::kReadAccess);
    if (status != ERROR_SUCCESS) {
        why = "its Shell Folders key cannot be opened, " + ErrorText(status);
        return false;
    }
    folders.programs = ReadPathValue(key, "Programs", why);
    if (!why.empty()) return false;
    folders.desktop = ReadPathValue(key, "Desktop", why);
    return why.empty();
}

// The start of a process as the system counts it; 0 when it cannot be read.
unsigned long long StartOf(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The name a run loads a hive by where it must name it: its process id and
// start, so that a later run can tell whether the run that loaded it still runs.
std::string OwnHiveName() {
    return kHiveNamePrefix + std::to_string(GetCurrentProcessId()) + "." +
           std::to_string(StartOf(GetCurrentProcess()));
}

// The number spelled by text[from, to): at most maxDigits digits, nothing else.
bool ParseNumber(const std::string& text, std::size_t from, std::size_t to, std::size_t maxDigits,
                 unsigned long long& number) {
    if (to <= from || to - from > maxDigits) return false;
    number = 0;
    for (std::size_t at = from; at < to; ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

// Whether name is a hive name of a run that no longer runs (OwnHiveName): no
// process has its id, or the one that has it started at another time or has
// ended. false for any other name, and where that cannot be told.
bool LeftByAnEndedRun(const std::string& name, DWORD& processId) {
    const std::size_t from = sizeof kHiveNamePrefix - 1;
    if (name.size() <= from || !StartsWithIgnoreCase(name, kHiveNamePrefix)) return false;
    const std::size_t dot = name.find('.', from);
    unsigned long long id = 0, start = 0;
    if (dot == std::string::npos || !ParseNumber(name, from, dot, 10, id) || id > MAXDWORD ||
        !ParseNumber(name, dot + 1, name.size(), 19, start))
        return false;
    processId = static_cast<DWORD>(id);
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no process has that id
    const unsigned long long started = StartOf(process.get());
    if (started == 0) return false;
    return started != start || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

// A hive a run ended before unloading it (a deployment tool's time-out) stays
// loaded until the restart, and that user's next logon finds it in use: each
// one of this program's names whose run has ended is unloaded, and logged.
void UnloadHivesOfEndedRuns(RunLog& log) {
    RegistryAccessor users(HKEY_USERS);
    if (users.OpenKey("", RegistryAccessor::kListAccess) != ERROR_SUCCESS) return;
    for (const std::string& name : users.SubkeyNames()) {
        DWORD processId = 0;
        if (!LeftByAnEndedRun(name, processId)) continue;
        const HivePrivileges privileges;
        const LONG status = privileges.Held() ? RegUnLoadKeyA(HKEY_USERS, name.c_str()) : ERROR_PRIVILEGE_NOT_HELD;
        log.Line("HKEY_USERS\\" + name + ", left loaded by a run that has ended (process " +
                 std::to_string(processId) + "): " +
                 (status == ERROR_SUCCESS ? std::string("unloaded") : "could not be unloaded, " + ErrorText(status)));
    }
}

// The tests' seam, under Wine only: with a hive loaded, the run sets the event
// the variable names and waits there until it is ended.
void HoldWhileLoadedForTests() {
    if (!IsWine()) return;
    const std::string event = Environment(kHoldHiveVariable);
    if (event.empty()) return;
    const UniqueHandle loaded(OpenEventA(EVENT_MODIFY_STATE, FALSE, event.c_str()));
    if (!loaded || !SetEvent(loaded.get())) return;
    for (;;) Sleep(INFINITE);
}

// Reads the user's shell folders from the hive loaded under HKEY_USERS\sid, or
// else from the profile's NTUSER.DAT: loaded for the run alone where the system
// can (nothing of it outlives the run, however the run ends), else under a
// name of the run's own for the moment.
bool ReadUserFolders(const std::string& sid, const std::string& profile, UserFolders& folders,
                     std::string& source, std::string& why) {
    RegistryAccessor users(HKEY_USERS);
    if (users.OpenKey(sid, RegistryAccessor::kReadAccess) == ERROR_SUCCESS) {
        source = "its loaded hive";
        return ReadShellFolders(users.CurrentKey(), folders, why);
    }
    const std::string file = profile + "NTUSER.DAT";
    UniqueHKey ownHive;
    const LONG own = LoadAppHive(WidePath(file), ownHive);
    if (own == ERROR_SUCCESS) {
        source = file + ", loaded for the run alone";
        HoldWhileLoadedForTests();
        return ReadShellFolders(ownHive.get(), folders, why);
    }
    if (own != ERROR_NOT_SUPPORTED) {
        why = file + " cannot be loaded, " + ErrorText(own);
        return false;
    }
    const HivePrivileges privileges;
    if (!privileges.Held()) {
        why = "the backup and restore privileges that loading its hive needs are not the run's";
        return false;
    }
    LoadedHive hive(OwnHiveName(), file);
    if (hive.Status() != ERROR_SUCCESS) {
        why = file + " cannot be loaded, " + ErrorText(hive.Status());
        return false;
    }
    source = file + ", loaded for the moment as HKEY_USERS\\" + hive.Name();
    HoldWhileLoadedForTests();
    bool read = false;
    {
        RegistryAccessor root(HKEY_USERS);
        const LONG status = root.OpenKey(hive.Name(), RegistryAccessor::kReadAccess);
        if (status == ERROR_SUCCESS)
            read = ReadShellFolders(root.CurrentKey(), folders, why);
        else
            why = "its loaded hive cannot be opened, " + ErrorText(status);
    }
    const LONG unloaded = hive.Unload();
    if (unloaded != ERROR_SUCCESS) source += " (it could not be unloaded, " + ErrorText(unloaded) + ")";
    return read;
}

// A folder opened and kept from being renamed, moved or replaced while it is
// held (opened without sharing deletion), with the path it is really reached by.
struct PinnedFolder {
    UniqueFile handle;
    std::wstring finalPath;
};

bool Pin(const std::string& folder, PinnedFolder& pinned, std::string& why) {
    pinned.handle.reset(CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!pinned.handle) {
        why = folder + " cannot be opened, " + ErrorText(GetLastError());
        return false;
    }
    if (!ShowsFolder(AttributesOf(pinned.handle.get()))) {
        why = folder + " is not a folder";
        return false;
    }
    pinned.finalPath = FinalPathOf(pinned.handle.get());
    if (pinned.finalPath.empty()) {
        why = "the path of " + folder + " cannot be had";
        return false;
    }
    return true;
}

// The user's shell folder, pinned, when it lies inside the (pinned) profile
// folder by identity: spelled inside it, reached through no link below it,
// and the folder at the profile's depth above it being the profile folder itself.
bool PinInsideProfile(const std::string& folder, const std::string& profileSpelled, const PinnedFolder& profile,
                      PinnedFolder& pinned, std::string& why) {
    const std::string spelled = FoldedLongForm(folder);
    if (spelled.empty() || !IsSameOrInside(spelled, profileSpelled)) {
        why = folder + " lies outside the profile folder";
        return false;
    }
    if (!Pin(folder, pinned, why)) return false;
    const ProfileRoot profileRoot{FoldedWideForm(profileSpelled), profile.finalPath};
    if (!IsReachedAsSpelled(pinned.finalPath, FoldedWideForm(folder), {profileRoot})) {
        why = folder + " is reached through a link";
        return false;
    }
    const std::wstring above = pinned.finalPath.substr(0, profile.finalPath.size());
    const UniqueFile aboveHandle(CreateFileW(above.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!aboveHandle || !IsSameFile(aboveHandle.get(), profile.handle.get())) {
        why = folder + " lies outside the profile folder";
        return false;
    }
    return true;
}

void RemoveTracesOf(const std::string& sid, const std::string& groupName, const std::vector<std::string>& shortcuts,
                    RunLog& log, Removals& removals) {
    const std::string label = "user " + sid;
    std::string why;
    std::string profile = ProfileFolderOf(sid, why);
    if (!why.empty()) return removals.Add(SkippedBecause(label, why));
    profile = CanonicalFolderPath(profile);
    const std::string profileSpelled = FoldedLongForm(profile);
    PinnedFolder profileFolder;
    if (profileSpelled.empty() || FolderDepth(profileSpelled) < 1)
        return removals.Add(SkippedBecause(label, "its profile folder is a drive"));
    if (!Pin(profile, profileFolder, why)) return removals.Add(SkippedBecause(label, "its profile folder: " + why));

    UserFolders folders;
    std::string source;
    const bool read = ReadUserFolders(sid, profile, folders, source, why);
    log.Line(label + " (" + profile + "): shell folders " + (source.empty() ? "not read" : "read from " + source));
    if (!read) return removals.Add(SkippedBecause(label, why));

    PinnedFolder programs, desktop;
    if (!PinInsideProfile(folders.programs, profileSpelled, profileFolder, programs, why) ||
        !PinInsideProfile(folders.desktop, profileSpelled, profileFolder, desktop, why))
        return removals.Add(SkippedBecause(label, why));

    const std::string programsDir = WithTrailingBackslash(folders.programs);
    const std::string desktopDir = WithTrailingBackslash(folders.desktop);
    // Never deferred to a restart: the deletion would run as the system, by a
    // path inside a folder the user may change meanwhile.
    RemoveProductFolder(programsDir + groupName, InUse::Stays, removals);
    for (const std::string& shortcut : shortcuts) removals.Add(DeleteShortcut(desktopDir + shortcut));
    log.Line(label + ": done");
}

}  // namespace

void RemoveOtherUsersTraces(const std::string& groupName, const std::vector<std::string>& shortcuts,
                            RunLog& log, Removals& removals) {
    UnloadHivesOfEndedRuns(log);
    const std::string own = OwnSid();
    for (const std::string& sid : ProfileSids()) {
        if (EqualsIgnoreCase(sid, own)) {
            log.Line("user " + sid + ": the run's own, done above");
        } else if (!IsUserSid(sid)) {
            log.Line("profile " + sid + ": a service profile, passed over");
        } else {
            RemoveTracesOf(sid, groupName, shortcuts, log, removals);
        }
    }
}
