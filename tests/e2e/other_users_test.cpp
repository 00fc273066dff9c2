// Another user's Start-menu group and desktop shortcuts, removed by a run whose
// own user is not theirs (as the system account, or elevated as another
// administrator); that user's registry and folders are theirs to change.
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/token.h"
#include "uninstall/other_users.h"
#include "uninstall_fixture.h"
#include "../support/keys.h"
#include "../support/link_trees.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {

const char kProfileList[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const char kOtherSid[] = "S-1-5-21-1111111111-2222222222-3333333333-1001";
const char kServiceSid[] = "S-1-5-18";
const char kScratchHive[] = "Software\\TolvaneTestHive";
const char kRunHivePrefix[] = "Tolvane8.Uninstall.Hive.";


// The names under HKEY_USERS that a run loads a hive as.
std::vector<std::string> RunHivesLeftLoaded() {
    std::vector<std::string> left;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD length = sizeof name;
        const LONG status = RegEnumKeyExA(HKEY_USERS, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) break;
        if (std::string(name).rfind(kRunHivePrefix, 0) == 0) left.push_back(name);
    }
    return left;
}

// What a run left loaded (a test has said so): unloaded, or its key removed
// where it cannot be, so that the next test starts without it.
void UnloadRunHives() {
    for (const std::string& name : RunHivesLeftLoaded()) {
        if (RegUnLoadKeyA(HKEY_USERS, name.c_str()) != ERROR_SUCCESS) RegDeleteKeyA(HKEY_USERS, name.c_str());
    }
}

struct HiveValue {
    const char* name;
    DWORD type;
    std::string data;  // bytes as stored; a string with its NUL
};
HiveValue Text(const char* name, const std::string& text) { return {name, REG_SZ, text + '\0'}; }

// A user's hive file as Windows keeps one (NTUSER.DAT), holding the Shell
// Folders values: a scratch key of the test's own, saved with RegSaveKeyA.
void WriteUserHive(const std::string& file, const std::vector<HiveValue>& values) {
    RemoveKeyTree(HKEY_CURRENT_USER, kScratchHive);
    const ScopeExit removeScratchKey([] { RemoveKeyTree(HKEY_CURRENT_USER, kScratchHive); });
    const std::string folders = std::string(kScratchHive) + "\\" + kShellFolders;
    for (const HiveValue& v : values)
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, folders.c_str(), v.name, v.type, v.data.data(),
                                  static_cast<DWORD>(v.data.size())),
                  ERROR_SUCCESS);
    const UniqueHKey key = OpenKey(HKEY_CURRENT_USER, kScratchHive, KEY_READ);
    ASSERT_TRUE(key);
    DeleteFileA(file.c_str());
    ASSERT_EQ(RegSaveKeyA(key.get(), file.c_str(), nullptr), ERROR_SUCCESS) << "RegSaveKeyA " << file;
}

enum class Hive { Loaded, OnDisk, NotAHive };

const char kMachineVariables[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char kDecoyRoot[] = "C:\\decoy";

// The profile list's entry spelled with a variable that the run's own
// environment sets otherwise than the system does: the system's value makes it
// C:\users\second, the run's C:\decoy\users\second, where a decoy profile lies.
// (Wine sets SystemDrive and SystemRoot anew in every process it starts, so a
// run's own SystemDrive cannot be shown lying here; windir it passes on.)
struct LyingVariable {
    const char* name;
    const char* imageRest;     // the entry: %name% and this
    const char* runsValue;     // the run's own value
    const char* machineValue;  // set among the machine's variables; nullptr: the system's own
};
constexpr LyingVariable kWindowsFolder = {"windir", "\\..\\users\\second", "C:\\decoy\\windows", nullptr};
constexpr LyingVariable kMachineVariable = {"TolvaneTestProfiles", "\\second", "C:\\decoy\\users", "C:\\users"};
enum class Programs { InProfile, OutsideProfile, ThroughALink, NotAString, Relative, TooLong };

struct OtherUserCase {
    const char* label;
    const char* sid;
    Hive hive;
    Programs programs;
    bool holdGroupFile;   // a file of the group held open: it stays, never scheduled
    bool groupGone, shortcutsGone;
    DWORD exitCode;
    const char* logSays;
    // The profile's entry spelled with a variable the run's environment lies about.
    const LyingVariable* lying = nullptr;
};
void PrintTo(const OtherUserCase& c, std::ostream* os) { *os << c.label; }

class OtherUsers : public Uninstall, public ::testing::WithParamInterface<OtherUserCase> {
protected:
    const HivePrivileges hivePrivileges;  // to save, load and unload hives, for the whole test
    std::string profile = "C:\\users\\second";
    std::string programsDir, desktopDir;
    std::string outsideGroup;  // a group the user's value points at, outside the profile
    bool loaded = false;
    // The decoy of the profile, where the run's own environment would put it.
    std::string decoyGroup, decoyShortcut;
    std::string ownValue;  // the test's own value of the lying variable

    std::string Group() const { return programsDir + "\\Tolvane 8"; }
    // The other user's traces: the product's, and neighbours that stay.
    std::vector<std::pair<std::string, bool>> OtherTraces() const {
        return {{Group(), true},
                {Group() + "\\Tolvane 8.lnk", true},
                {programsDir + "\\Tolvane 7\\Tolvane 7.lnk", false},
                {desktopDir + "\\Tolvane Sprite.LNK", true},
                {desktopDir + "\\Tolvane 8.LNK", true},
                {desktopDir + "\\Tolvane 80.LNK", false}};
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Uninstall::SetUp());
        ASSERT_TRUE(hivePrivileges.Held());
        const OtherUserCase& c = GetParam();
        // A profile reached through a link needs the link trees' folder as the profile.
        if (c.programs == Programs::ThroughALink) profile = links::kRoot;
        programsDir = profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
        desktopDir = profile + "\\Desktop2";
        for (const auto& [path, product] : OtherTraces())
            if (path != Group()) WriteTextFile(path, product ? "the product's" : "a neighbour");

        std::string programsValue = programsDir;
        if (c.programs == Programs::OutsideProfile) {
            programsValue = "C:\\outside-programs";
            outsideGroup = programsValue + "\\Tolvane 8";
        } else if (c.programs == Programs::ThroughALink) {
            programsValue = links::kDesktopLink;  // a link to the run's own Desktop
            outsideGroup = layout.desktopDir + "\\Tolvane 8";
        } else if (c.programs == Programs::Relative) {
            programsValue = "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
        } else if (c.programs == Programs::TooLong) {
            programsValue = programsDir + "\\" + std::string(300, 'x');
        }
        if (!outsideGroup.empty()) WriteTextFile(outsideGroup + "\\keep.lnk", "not the other user's");
        const HiveValue programs = c.programs == Programs::NotAString
                                       ? HiveValue{"Programs", REG_DWORD, std::string("\1\0\0\0", 4)}
                                       : Text("Programs", programsValue);

        const std::string hiveFile = profile + "\\NTUSER.DAT";
        if (c.hive == Hive::NotAHive)
            WriteTextFile(hiveFile, "not a registry hive");
        else
            ASSERT_NO_FATAL_FAILURE(WriteUserHive(hiveFile, {programs, Text("Desktop", desktopDir)}));
        if (c.hive == Hive::Loaded) {
            ASSERT_EQ(RegLoadKeyA(HKEY_USERS, c.sid, hiveFile.c_str()), ERROR_SUCCESS);
            loaded = true;
        }
        std::string image = "%SystemDrive%" + profile.substr(2);  // as Windows writes it, with a variable
        if (c.lying) {
            const std::string decoy = kDecoyRoot + profile.substr(2);
            decoyGroup = decoy + "\\Programs\\Tolvane 8";
            decoyShortcut = decoy + "\\Desktop\\Tolvane 8.LNK";
            WriteTextFile(decoyGroup + "\\Tolvane 8.lnk", "the product's, of a profile the system does not list");
            WriteTextFile(decoyShortcut, "the product's, of a profile the system does not list");
            ASSERT_NO_FATAL_FAILURE(WriteUserHive(
                decoy + "\\NTUSER.DAT", {Text("Programs", decoy + "\\Programs"), Text("Desktop", decoy + "\\Desktop")}));
            if (c.lying->machineValue) {
                ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kMachineVariables, c.lying->name, REG_SZ,
                                          c.lying->machineValue,
                                          static_cast<DWORD>(strlen(c.lying->machineValue) + 1)),
                          ERROR_SUCCESS);
            }
            ownValue = Environment(c.lying->name);
            // Inherited by the run.
            ASSERT_TRUE(SetEnvironmentVariableA(c.lying->name, c.lying->runsValue));
            image = std::string("%") + c.lying->name + "%" + c.lying->imageRest;
        }
        const std::string entry = std::string(kProfileList) + "\\" + c.sid;
        ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, entry.c_str(), "ProfileImagePath", REG_EXPAND_SZ,
                                  image.c_str(), static_cast<DWORD>(image.size() + 1)),
                  ERROR_SUCCESS);
    }

    void TearDown() override {
        programs.clear();
        const OtherUserCase& c = GetParam();
        UnloadRunHives();
        if (c.lying) {
            SetEnvironmentVariableA(c.lying->name, ownValue.empty() ? nullptr : ownValue.c_str());
            if (c.lying->machineValue) RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kMachineVariables, c.lying->name);
            ForceRemoveTree(kDecoyRoot);
        }
        if (loaded) {
            EXPECT_EQ(RegUnLoadKeyA(HKEY_USERS, c.sid), ERROR_SUCCESS);
        }
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kProfileList) + "\\" + c.sid).c_str());
        if (profile == links::kRoot) {
            ForceRemoveTree(profile + "\\AppData");
            ForceRemoveTree(desktopDir);
            ForceRemoveTree(profile + "\\NTUSER.DAT");
        } else {
            ForceRemoveTree(profile);
        }
        if (!outsideGroup.empty()) ForceRemoveTree(outsideGroup);
        ForceRemoveTree("C:\\outside-programs");
        Uninstall::TearDown();
    }
};

TEST_P(OtherUsers, GroupAndShortcutsGoOnlyWhenTheyAreSafelyInsideTheirProfile) {
    const OtherUserCase& c = GetParam();
    if (c.holdGroupFile) programs.push_back(StartFileHolder(Group() + "\\Tolvane 8.lnk"));
    const std::string logPath = FreshLog("other-users.log");

    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});
    const std::string log = ReadText(logPath);
    EXPECT_EQ(result.exitCode, c.exitCode) << log;
    EXPECT_EQ(PendingDeletions(), std::vector<std::string>{}) << log;
    for (const auto& [path, product] : OtherTraces()) {
        const bool isShortcut = path.rfind(desktopDir, 0) == 0;
        const bool expectGone = product && (isShortcut ? c.shortcutsGone : c.groupGone);
        if (c.holdGroupFile && path == Group() + "\\Tolvane 8.lnk") continue;  // held: stays, checked below
        EXPECT_EQ(PathExists(path), !expectGone) << path << "\n" << log;
    }
    if (c.holdGroupFile) {
        EXPECT_TRUE(PathExists(Group() + "\\Tolvane 8.lnk"));
    }
    if (!outsideGroup.empty()) {
        EXPECT_TRUE(PathExists(outsideGroup + "\\keep.lnk")) << log;
    }
    // The run's own user as ever, once; what stays of another user's keeps the product registered.
    ExpectTraces([&](const Trace& t) { return c.holdGroupFile && IsRegistration(t); });
    EXPECT_TRUE(Contains(log, "user " + OwnSid() + ": the run's own")) << log;
    EXPECT_TRUE(Contains(log, c.sid)) << log;
    EXPECT_TRUE(Contains(log, c.logSays)) << log;
    EXPECT_EQ(RunHivesLeftLoaded(), std::vector<std::string>{}) << log;
    if (c.hive == Hive::Loaded) {
        EXPECT_TRUE(OpenKey(HKEY_USERS, c.sid, KEY_READ)) << "the user's hive went";
    }
    if (c.lying) {
        EXPECT_TRUE(PathExists(decoyGroup + "\\Tolvane 8.lnk")) << log;
        EXPECT_TRUE(PathExists(decoyShortcut)) << log;
        EXPECT_FALSE(Contains(log, kDecoyRoot)) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherUsers,
    ::testing::Values(
        OtherUserCase{"hiveLoaded", kOtherSid, Hive::Loaded, Programs::InProfile, false, true, true, kSuccess,
                      "shell folders read from its loaded hive"},
        OtherUserCase{"hiveOnlyOnDisk", kOtherSid, Hive::OnDisk, Programs::InProfile, false, true, true, kSuccess,
                      "NTUSER.DAT, loaded for "},
        OtherUserCase{"programsOutsideTheProfile", kOtherSid, Hive::OnDisk, Programs::OutsideProfile, false, false,
                      false, kSuccess, "lies outside the profile folder"},
        OtherUserCase{"programsThroughALink", kOtherSid, Hive::OnDisk, Programs::ThroughALink, false, false, false,
                      kSuccess, "is reached through a link"},
        OtherUserCase{"programsNotAString", kOtherSid, Hive::Loaded, Programs::NotAString, false, false, false,
                      kSuccess, "its Programs value is not a string (type 4)"},
        OtherUserCase{"programsRelative", kOtherSid, Hive::OnDisk, Programs::Relative, false, false, false,
                      kSuccess, "its Programs value is not an absolute path"},
        OtherUserCase{"programsTooLong", kOtherSid, Hive::OnDisk, Programs::TooLong, false, false, false,
                      kSuccess, "its Programs value is too long"},
        OtherUserCase{"hiveFileNotAHive", kOtherSid, Hive::NotAHive, Programs::InProfile, false, false, false,
                      kSuccess, "NTUSER.DAT cannot be loaded"},
        OtherUserCase{"serviceProfile", kServiceSid, Hive::OnDisk, Programs::InProfile, false, false, false,
                      kSuccess, "a service profile, passed over"},
        OtherUserCase{"fileInUseInTheGroupIsNeverScheduled", kOtherSid, Hive::OnDisk, Programs::InProfile, true,
                      false, true, kFatal, "Tolvane 8: left"},
        OtherUserCase{"runsOwnWindowsFolderElsewhere", kOtherSid, Hive::OnDisk, Programs::InProfile, false, true,
                      true, kSuccess, "(C:\\users\\second\\)", &kWindowsFolder},
        OtherUserCase{"runsOwnMachineVariableElsewhere", kOtherSid, Hive::OnDisk, Programs::InProfile, false, true,
                      true, kSuccess, "(C:\\users\\second\\)", &kMachineVariable}),
    ByLabel());

// A run ended while it has another user's hive loaded (a deployment tool's
// time-out) leaves nothing loaded that the next run does not clear: the next
// run reads that user's hive again and removes their traces.
class EndedRun : public OtherUsers {};

TEST_P(EndedRun, LeavesNoHiveLoadedAfterTheNextRun) {
    const std::string event = "Tolvane8.Test.HiveLoaded." + std::to_string(GetCurrentProcessId());
    const UniqueHandle loadedEvent(CreateEventA(nullptr, TRUE, FALSE, event.c_str()));
    ASSERT_TRUE(loadedEvent);
    const ScopeExit unsetHold([] { SetEnvironmentVariableA(kHoldHiveVariable, nullptr); });
    ASSERT_TRUE(SetEnvironmentVariableA(kHoldHiveVariable, event.c_str()));
    {
        StartedProcess first(ProgramBeside("Uninst.exe"), "/quiet");
        const HANDLE waits[] = {loadedEvent.get(), first.Handle()};
        ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0) << "the run loaded no hive";
        // Where the system loads no hive for a process alone (Wine), the run's own name shows it.
        if (IsWine()) {
            ASSERT_EQ(RunHivesLeftLoaded().size(), 1u);
        }
        ASSERT_TRUE(TerminateProcess(first.Handle(), 1));
        ASSERT_TRUE(first.HasEnded(30000));
    }
    const std::vector<std::string> leftBehind = RunHivesLeftLoaded();
    if (IsWine()) {
        ASSERT_EQ(leftBehind.size(), 1u) << "ending the run unloaded its hive: nothing to show";
    }
    SetEnvironmentVariableA(kHoldHiveVariable, nullptr);

    const std::string logPath = FreshLog("after-an-ended-run.log");
    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});
    const std::string log = ReadText(logPath);
    EXPECT_EQ(result.exitCode, kSuccess) << log;
    EXPECT_EQ(RunHivesLeftLoaded(), std::vector<std::string>{}) << log;
    for (const std::string& name : leftBehind)
        EXPECT_TRUE(Contains(log, "HKEY_USERS\\" + name + ", left loaded by a run that has ended (process ")) << log;
    EXPECT_TRUE(Contains(log, "user " + std::string(kOtherSid) + ": done")) << log;
    for (const auto& [path, product] : OtherTraces()) EXPECT_EQ(PathExists(path), !product) << path << "\n" << log;
    ExpectAllProductTracesGone();
}

INSTANTIATE_TEST_SUITE_P(Cases, EndedRun,
                         ::testing::Values(OtherUserCase{"hiveOnlyOnDisk", kOtherSid, Hive::OnDisk,
                                                         Programs::InProfile, false, true, true, kSuccess, ""}),
                         ByLabel());

// A profile that cannot be read never ends the run: the next one is still done.
class TwoOtherUsers : public Uninstall {
protected:
    const HivePrivileges hivePrivileges;
    const std::string broken = "C:\\users\\broken", good = "C:\\users\\third";
    const std::string brokenSid = std::string(kOtherSid), goodSid = "S-1-5-21-1111111111-2222222222-3333333333-1002";
    std::string GoodPrograms() const { return good + "\\Start Menu\\Programs"; }
    std::string GoodDesktop() const { return good + "\\Desktop"; }

    static void ListProfile(const std::string& sid, const std::string& profile) {
        const std::string entry = std::string(kProfileList) + "\\" + sid;
        ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, entry.c_str(), "ProfileImagePath", REG_SZ, profile.c_str(),
                                  static_cast<DWORD>(profile.size() + 1)),
                  ERROR_SUCCESS);
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Uninstall::SetUp());
        ASSERT_TRUE(hivePrivileges.Held());
        // Listed first (ProfileList is listed in order of names): a hive file that is no hive.
        WriteTextFile(broken + "\\NTUSER.DAT", "not a registry hive");
        WriteTextFile(broken + "\\Desktop\\Tolvane 8.LNK", "stays: its folders cannot be read");
        ASSERT_NO_FATAL_FAILURE(ListProfile(brokenSid, broken));
        WriteTextFile(GoodPrograms() + "\\Tolvane 8\\Tolvane 8.lnk", "the product's");
        WriteTextFile(GoodDesktop() + "\\Tolvane 8.LNK", "the product's");
        ASSERT_NO_FATAL_FAILURE(WriteUserHive(good + "\\NTUSER.DAT",
                                              {Text("Programs", GoodPrograms()), Text("Desktop", GoodDesktop())}));
        ASSERT_NO_FATAL_FAILURE(ListProfile(goodSid, good));
    }
    void TearDown() override {
        for (const std::string& sid : {brokenSid, goodSid})
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kProfileList) + "\\" + sid).c_str());
        UnloadRunHives();
        ForceRemoveTree(broken);
        ForceRemoveTree(good);
        Uninstall::TearDown();
    }
};

TEST_F(TwoOtherUsers, UnreadableProfileIsSkippedAndLoggedAndTheNextIsDone) {
    const std::string logPath = FreshLog("two-users.log");
    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});
    const std::string log = ReadText(logPath);
    EXPECT_EQ(result.exitCode, kSuccess) << log;
    EXPECT_TRUE(PathExists(broken + "\\Desktop\\Tolvane 8.LNK"));
    EXPECT_FALSE(PathExists(GoodPrograms() + "\\Tolvane 8")) << log;
    EXPECT_FALSE(PathExists(GoodDesktop() + "\\Tolvane 8.LNK")) << log;
    const std::size_t skipped = log.find("user " + brokenSid + ": skipped, ");
    const std::size_t done = log.find("user " + goodSid + ": done");
    EXPECT_NE(skipped, std::string::npos) << log;
    EXPECT_NE(done, std::string::npos) << log;
    EXPECT_LT(skipped, done) << "the unreadable profile was not the first:\n" << log;
    ExpectAllProductTracesGone();
    EXPECT_EQ(RunHivesLeftLoaded(), std::vector<std::string>{}) << log;
}

}  // namespace
