// Uninst.exe run as a user would, on a planted installation, its message boxes
// answered; then a look at what is left.
#include <gtest/gtest.h>

#include <tuple>

#include "uninstall_fixture.h"
#include "platform/token.h"
#include "../support/link_trees.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {

// A path as the test spells it, with %USERPROFILE% expanded.
std::string Expanded(const std::string& path) {
    char expanded[MAX_PATH] = {};
    const DWORD length = ExpandEnvironmentStringsA(path.c_str(), expanded, sizeof expanded);
    return length > 0 && length <= sizeof expanded ? expanded : path;
}

struct ConfirmedCase {
    const char* label;
    const char* arguments;
    Dialogs expected;
};
void PrintTo(const ConfirmedCase& c, std::ostream* os) { *os << c.label; }

class ConfirmedRun : public Uninstall, public ::testing::WithParamInterface<ConfirmedCase> {};

TEST_P(ConfirmedRun, StopsTheProgramsAndRemovesEveryTraceButNoNeighbour) {
    StartProductPrograms();
    const RunResult result = Run(GetParam().arguments, {Answer::Ok});
    EXPECT_EQ(result.dialogs, GetParam().expected);
    EXPECT_EQ(result.exitCode, 0u);
    for (const auto& program : programs) {
        ASSERT_TRUE(program.HasEnded(3000));
        EXPECT_EQ(program.ExitCode(), kStillActive);
    }
    ExpectAllProductTracesGone();
    EXPECT_FALSE(PathExists(layout.installDir)) << "the installation folder itself goes";
}

// Every spelling of the command line is a row of the unit table of options
// (run_options_test.cpp). Here, besides the answer and /y, an empty pair before
// /y, which only the program as started shows to be skipped: the C runtime's
// arguments keep it, as the first, so a program that read those instead of
// splitting its own command line would ask.
INSTANTIATE_TEST_SUITE_P(Cases, ConfirmedRun,
                         ::testing::Values(ConfirmedCase{"answeredOk", "", {kConfirm, kFinish}},
                                           ConfirmedCase{"slashY", "/y", {kFinish}},
                                           ConfirmedCase{"emptyPairThenSlashY", "\"\" /y", {kFinish}}),
                         ByLabel());

struct RefusedCase {
    const char* label;
    const char* arguments;
    Answer answer;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class RefusedRun : public Uninstall, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRun, AsksAndThenStopsAndRemovesNothing) {
    StartProductPrograms();
    const RunResult result = Run(GetParam().arguments, {GetParam().answer});
    EXPECT_EQ(result.dialogs, Dialogs{kConfirm});
    EXPECT_EQ(result.exitCode, 0u);
    ExpectProgramsRunning(true);
    ExpectNothingRemoved();
}

// The refused spellings are rows of the unit table of options; one of them
// runs here, /y as the second argument: a program that split only what follows
// its own path (WinMain's command line) would read it as the first, and remove
// everything unasked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRun,
    ::testing::Values(RefusedCase{"cancel", "", Answer::Cancel},
                      RefusedCase{"closeBox", "", Answer::Close},
                      RefusedCase{"slashYSecond", "/x /y", Answer::Cancel}),
    ByLabel());

// No installation recorded: nothing is removed, and the run says so, in a box
// (exit code 0) or, quiet, in its exit code alone.
struct NotFoundCase {
    const char* label;
    bool keyPresent;
    std::string record;
};
void PrintTo(const NotFoundCase& c, std::ostream* os) { *os << c.label; }

class NotFound : public Uninstall, public ::testing::WithParamInterface<std::tuple<NotFoundCase, bool>> {};

TEST_P(NotFound, SaysSoAndRemovesNothing) {
    const NotFoundCase& c = std::get<0>(GetParam());
    const bool quiet = std::get<1>(GetParam());
    StartProductPrograms();
    RemoveRecord();
    if (c.keyPresent) SetRecordString(c.record);
    const RunResult result = Run(quiet ? "/quiet" : "/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, quiet ? Dialogs{} : Dialogs{kNotFound});
    EXPECT_EQ(result.exitCode, quiet ? kNotInstalled : kSuccess);
    ExpectProgramsRunning(true);
    const bool keyPresent = c.keyPresent;
    ExpectTraces([&](const Trace& t) { return keyPresent || t.Label() != "HKLM\\Software\\QX8"; });
    EXPECT_TRUE(PathExists(layout.installDir + "\\.cfg"));
}

INSTANTIATE_TEST_SUITE_P(Runs, NotFound,
                         ::testing::Combine(::testing::Values(NotFoundCase{"keyAbsent", false, ""},
                                                              NotFoundCase{"valueEmpty", true, ""},
                                                              NotFoundCase{"twoBlanks", true, "  "},
                                                              NotFoundCase{"onlyBlanks", true, " \t\r\n\x01 "}),
                                            ::testing::Bool()),
                         ByLabelAndRun());

TEST_F(Uninstall, EndsOneOfTwoInstancesOfAProgram) {
    programs.push_back(StartWindowOwner("TQX7"));
    programs.push_back(StartWindowOwner("TQX7"));
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.exitCode, 0u);
    const int ended = programs[0].HasEnded(3000) + programs[1].HasEnded(0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(CountWindows("TQX7"), 1);
}

// The installation record of another type than a string is the run's error:
// it ends before anything is removed, in a box (exit code 1) or, quiet, in the
// exit code alone.
struct WrongTypeCase {
    const char* label;
    DWORD type;
    std::string data;
};
void PrintTo(const WrongTypeCase& c, std::ostream* os) { *os << c.label; }

class RecordOfTheWrongType : public Uninstall,
                             public ::testing::WithParamInterface<std::tuple<WrongTypeCase, bool>> {};

TEST_P(RecordOfTheWrongType, EndsTheRunWithTheErrorAndRemovesNothing) {
    const WrongTypeCase& c = std::get<0>(GetParam());
    const bool quiet = std::get<1>(GetParam());
    StartProductPrograms();
    SetRecord(c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    const RunResult result = Run(quiet ? "/quiet" : "", {Answer::Ok});
    EXPECT_EQ(result.dialogs, quiet ? Dialogs{} : Dialogs{ErrorBox("qxdir")});
    EXPECT_EQ(result.exitCode, quiet ? kFatal : 1u);
    ExpectProgramsRunning(true);
    ExpectNothingRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordOfTheWrongType,
    ::testing::Combine(
        ::testing::Values(WrongTypeCase{"dword", REG_DWORD, std::string("\1\0\0\0", 4)},
                          WrongTypeCase{"multiSz", REG_MULTI_SZ, std::string("C:\\Program Files\\Tolvane 8\0\0", 29)},
                          WrongTypeCase{"binary", REG_BINARY, std::string("C:\\Program Files\\Tolvane 8\0", 28)}),
        ::testing::Bool()),
    ByLabelAndRun());

// A record of a megabyte that resolves, name by name, to the installation folder:
// no path the file functions take, so the folder stays and the rest of the run goes on.
TEST_F(Uninstall, RecordOfAMegabyteLeavesTheFolderAndEndsNormally) {
    std::string record = layout.installDir;
    while (record.size() < (1u << 20)) record += "\\.";
    SetRecordString(record);
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(PathExists(layout.installDir + "\\.cfg"));
    ExpectTraces([&](const Trace& t) { return t.path.rfind(layout.installDir, 0) == 0; });
}

// Started with its current directory inside the installation folder (as a
// shortcut's "Start in" starts it): a folder that is a process's current
// directory, or holds it, cannot be removed, and the run removes it all the same.
struct StartedInCase {
    const char* label;
    const char* below;  // the current directory, below the installation folder
};
void PrintTo(const StartedInCase& c, std::ostream* os) { *os << c.label; }

class StartedInside : public Uninstall, public ::testing::WithParamInterface<StartedInCase> {};

TEST_P(StartedInside, RemovesTheInstallationFolderAllTheSame) {
    const StartedProcess run(ProgramBeside("Uninst.exe"), "/y", layout.installDir + GetParam().below);
    const RunResult result = AwaitProgram(run, {Answer::Ok});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_EQ(result.exitCode, 0u);
    ExpectAllProductTracesGone();
    EXPECT_FALSE(PathExists(layout.installDir));
}

INSTANTIATE_TEST_SUITE_P(Folders, StartedInside,
                         ::testing::Values(StartedInCase{"itsTop", ""},
                                           StartedInCase{"threeFoldersDown", "\\data\\deep\\er"}),
                         ByLabel());

// C:\links\install is planted from the Linux side (support/link_trees.h) with a link
// to the folder that holds it (data\loop) and one out of the product (up -> C:\links).
TEST_F(Uninstall, LinkLoopInTheInstallationFolderEndsAndNothingOutsideIsTouched) {
    ASSERT_TRUE(PathExists(links::kInstallLoop)) << "the link fixture was not planted";
    SetRecordString(links::kInstall);
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_FALSE(PathExists(links::kInstallProgram));
    EXPECT_FALSE(PathExists(links::kInstallDataFile));
    EXPECT_TRUE(PathExists(links::kTargetFile));
    EXPECT_TRUE(PathExists(links::kTargetDeeperFile));
    EXPECT_TRUE(PathExists(links::kGuardOther));
    ExpectTraces([&](const Trace& t) {
        return t.path.rfind(layout.installDir, 0) == 0 || (IsWine() && IsRegistration(t));
    });
}

TEST_F(Uninstall, ProgramsOfTheWrongTypeEndsTheRunBeforeItAsks) {
    SetShellFolderDword("Programs");
    const RunResult result = Run("", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{ErrorBox("Programs")});
    EXPECT_EQ(result.exitCode, 1u);
    ExpectNothingRemoved();
}

// Desktop is read after the folders went: the run ends there, in a box (exit
// code 1) or, quiet, in the exit code alone, and what went stays gone.
class DesktopOfTheWrongType : public Uninstall, public ::testing::WithParamInterface<bool> {};

TEST_P(DesktopOfTheWrongType, EndsTheRunAfterTheFoldersAndWhatWentStaysGone) {
    const bool quiet = GetParam();
    SetShellFolderDword("Desktop");
    const RunResult result = Run(quiet ? "/quiet" : "/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, quiet ? Dialogs{} : Dialogs{ErrorBox("Desktop")});
    EXPECT_EQ(result.exitCode, quiet ? kFatal : 1u);
    EXPECT_FALSE(PathExists(layout.installDir));
    // The information file and both folders went before Desktop was read.
    ExpectTraces([](const Trace& t) {
        return t.kind == Trace::Key || t.kind == Trace::Value || t.path.find(".LNK") != std::string::npos;
    });
}

INSTANTIATE_TEST_SUITE_P(Runs, DesktopOfTheWrongType, ::testing::Bool(), ByRun());

// A record that names no folder of the product: everything else goes, the folder stays.
class GuardedInstallDir : public Uninstall, public ::testing::WithParamInterface<std::string> {};

TEST_P(GuardedInstallDir, IsNotEmptiedButTheRestOfTheRunGoesOn) {
    const std::string marker = "C:\\keep-me.txt";
    RemoveAfterTheTest(marker);
    WriteTextFile(marker, "mine");
    const std::string record = Expanded(GetParam());
    RemoveAfterTheTest(record + "\\Tolvane-neighbour.txt");
    WriteTextFile(record + "\\Tolvane-neighbour.txt", "mine");
    SetRecordString(record);

    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(PathExists(marker));
    EXPECT_TRUE(PathExists(record + "\\Tolvane-neighbour.txt"));
    EXPECT_TRUE(PathExists(layout.windowsDir + "\\system32\\kernel32.dll"));
    EXPECT_TRUE(PathExists(ProgramBeside("Uninst.exe")));
    EXPECT_TRUE(PathExists(layout.installDir + "\\QX7.exe")) << "not named by the record";
    // The folder it names stays, so the product stays registered.
    ExpectTraces([&](const Trace& t) { return t.path.rfind(layout.installDir, 0) == 0 || IsRegistration(t); });
}

INSTANTIATE_TEST_SUITE_P(Records, GuardedInstallDir,
                         ::testing::Values("C:\\", "C:", "c:/", "C:\\windows", "C:\\Program Files",
                                           "C:\\users", "%USERPROFILE%", "C:\\bin\\..\\",
                                           "C:\\Program Files\\Tolvane 8\\..\\",
                                           // The Desktop, by other spellings and through a link.
                                           "%USERPROFILE%\\Desktop", "%USERPROFILE%\\DESKTOP",
                                           "%USERPROFILE%\\Desktop\\.\\..\\Desktop",
                                           "\\\\?\\%USERPROFILE%\\Desktop", "%USERPROFILE%/Desktop/",
                                           links::kDesktopLink),
                         ByText());

TEST_F(Uninstall, ProgramsAbsentLeavesAFolderOfTheGroupsNameAtTheDriveRoot) {
    const ScopeExit removeFolder([] { ForceRemoveTree("C:\\Tolvane 8"); });
    WriteTextFile("C:\\Tolvane 8\\keep.txt", "mine");
    DeleteShellFolder("Programs");
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_TRUE(PathExists("C:\\Tolvane 8\\keep.txt"));
    const std::string group = layout.programsDir + "\\Tolvane 8";
    ExpectTraces([&](const Trace& t) { return t.path.rfind(group, 0) == 0; });
}

TEST_F(Uninstall, DesktopEmptyLeavesShortcutsOfTheSameNameElsewhere) {
    const std::string nearby = "C:\\Program Files\\Tolvane 8.LNK";
    RemoveAfterTheTest(nearby);
    WriteTextFile(nearby, "mine");
    SetShellFolder("Desktop", "");
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_TRUE(PathExists(nearby));
    ExpectTraces([](const Trace& t) { return t.path.find(".LNK") != std::string::npos; });
}

// Planted from the Linux side, as an unelevated program could: the Start-menu
// group, or the folder the installation record names, is a link to a folder
// that is not the product's. What it leads to stays; the rest of the run is done.
struct LinkedFolderCase {
    const char* label;
    const char* programs;  // the Programs shell folder, "" to keep the user's
    const char* record;    // the installation record, "" to keep the planted one
    const char* target;    // what the link leads to
};
void PrintTo(const LinkedFolderCase& c, std::ostream* os) { *os << c.label; }

class LinkedFolder : public Uninstall, public ::testing::WithParamInterface<LinkedFolderCase> {};

TEST_P(LinkedFolder, LeavesWhatTheLinkLeadsToAndTheRestOfTheRunGoesOn) {
    const LinkedFolderCase& c = GetParam();
    const std::string target = c.target;
    ASSERT_TRUE(PathExists(links::TargetSubFile(target))) << "the link fixture was not planted";
    if (*c.programs) SetShellFolder("Programs", c.programs);
    if (*c.record) SetRecordString(c.record);

    const RunResult result = Run("/y", {Answer::Ok});

    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(PathExists(links::TargetFile(target)));
    EXPECT_TRUE(PathExists(links::TargetSubFile(target)));
    // The run went on past the link: the shortcuts and the registry traces are gone.
    const std::string kept = *c.programs ? layout.programsDir + "\\Tolvane 8" : layout.installDir;
    ExpectTraces([&](const Trace& t) { return t.path.rfind(kept, 0) == 0 || (IsWine() && IsRegistration(t)); });
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFolder,
    ::testing::Values(
        LinkedFolderCase{"startMenuGroup", links::kPrograms.c_str(), "", links::kGroupTarget.c_str()},
        LinkedFolderCase{"installationFolder", "", links::kInstallLink.c_str(), links::kInstallTarget.c_str()}),
    ByLabel());

// Planted from the Linux side, as an unelevated user could: a folder above the
// top of a removal is a link to a folder that is not the product's but holds
// its names. What the link leads to stays, the removal counts as left, and the
// rest of the run is done. A link above a profile folder of the machine's
// profile list (an administrator's moved profile) is the one followed.
struct LinkAboveCase {
    const char* label;
    const char* programs;  // the Programs shell folder, "" to keep the user's
    const char* desktop;   // the Desktop shell folder, "" to keep the user's
    const char* record;    // the installation record, "" to keep the planted one
    const char* behind;    // what the link leads to (links::AboveTarget), whose files stay; "" for none
    bool profileMoved;     // the run's own profile is links::kProfileMoved, with its group and shortcuts
};
void PrintTo(const LinkAboveCase& c, std::ostream* os) { *os << c.label; }

class LinkAboveTheTop : public Uninstall, public ::testing::WithParamInterface<LinkAboveCase> {
protected:
    const std::string profileEntry =
        "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + OwnSid();
    std::string savedProfile;

    static std::vector<std::string> MovedProfileTraces() {
        return {links::kProfileReal + "\\Programs\\Tolvane 8\\Tolvane 8.lnk",
                links::kProfileReal + "\\Desktop\\Tolvane 8.LNK",
                links::kProfileReal + "\\Desktop\\Tolvane Sprite.LNK"};
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Uninstall::SetUp());
        char saved[MAX_PATH] = {};
        DWORD size = sizeof saved;
        ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, profileEntry.c_str(), "ProfileImagePath", RRF_RT_REG_SZ, nullptr,
                               saved, &size),
                  ERROR_SUCCESS)
            << "the run's own profile is not in the profile list";
        savedProfile = saved;
        if (!GetParam().profileMoved) return;
        for (const std::string& file : MovedProfileTraces()) WriteTextFile(file, "the product's");
        SetProfile(links::kProfileMoved);
    }
    void TearDown() override {
        SetProfile(savedProfile);
        ForceRemoveTree(links::kProfileReal + "\\Programs");
        ForceRemoveTree(links::kProfileReal + "\\Desktop");
        Uninstall::TearDown();
    }
    void SetProfile(const std::string& folder) {
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, profileEntry.c_str(), "ProfileImagePath", REG_SZ, folder.c_str(),
                        static_cast<DWORD>(folder.size() + 1));
    }
};

TEST_P(LinkAboveTheTop, LeavesWhatTheLinkLeadsToAndTheRestOfTheRunGoesOn) {
    const LinkAboveCase& c = GetParam();
    std::vector<std::string> behind;
    if (*c.behind) {
        const std::string target = links::AboveTarget(c.behind);
        behind = std::string(c.behind) == "desktop"
                     ? std::vector<std::string>{target + "\\Tolvane 8.LNK", target + "\\Tolvane Sprite.LNK"}
                     : std::vector<std::string>{target + "\\Tolvane 8\\keep.lnk",
                                                target + "\\Tolvane 8\\sub\\keep.txt"};
    }
    for (const std::string& file : behind) ASSERT_TRUE(PathExists(file)) << "the link fixture was not planted";
    if (*c.programs) SetShellFolder("Programs", Expanded(c.programs));
    if (*c.desktop) SetShellFolder("Desktop", Expanded(c.desktop));
    if (*c.record) SetRecordString(Expanded(c.record));
    const std::string logPath = FreshLog("link-above.log");

    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});

    const std::string log = ReadText(logPath);
    EXPECT_EQ(result.exitCode, *c.behind ? kFatal : kSuccess) << log;
    EXPECT_EQ(Contains(log, "reached through a link: left"), *c.behind != 0) << log;
    for (const std::string& file : behind) EXPECT_TRUE(PathExists(file)) << file << "\n" << log;
    if (c.profileMoved) {
        for (const std::string& file : MovedProfileTraces()) EXPECT_FALSE(PathExists(file)) << file << "\n" << log;
        EXPECT_FALSE(PathExists(links::kProfileReal + "\\Programs\\Tolvane 8")) << log;
    }
    // The run went on: every trace it was pointed at is gone, but those the
    // case pointed it away from.
    ExpectTraces([&](const Trace& t) {
        return (*c.behind && IsRegistration(t)) ||
               (*c.programs && t.path.rfind(layout.programsDir + "\\Tolvane 8", 0) == 0) ||
               (*c.desktop && t.path.rfind(layout.desktopDir + "\\", 0) == 0) ||
               (*c.record && t.path.rfind(layout.installDir, 0) == 0);
    });
}

const std::string kRecordBelowProfileLink = std::string(links::kProfileAppsLink) + "\\Tolvane 8";
const std::string kRecordBelowRootLink = std::string(links::kRootLink) + "\\Tolvane 8";
const std::string kMovedPrograms = links::kProfileMoved + "\\Programs";
const std::string kMovedDesktop = links::kProfileMoved + "\\Desktop";

INSTANTIATE_TEST_SUITE_P(
    Links, LinkAboveTheTop,
    ::testing::Values(
        LinkAboveCase{"programsThroughALinkInTheProfile", links::kProfileProgramsLink, "", "", "programs", false},
        LinkAboveCase{"installationUnderALinkInTheProfile", "", "", kRecordBelowProfileLink.c_str(), "apps", false},
        LinkAboveCase{"installationUnderALinkInTheDriveRoot", "", "", kRecordBelowRootLink.c_str(), "root", false},
        LinkAboveCase{"desktopThroughALink", "", links::kDesktopAboveLink.c_str(), "", "desktop", false},
        LinkAboveCase{"movedProfileOfTheProfileList", kMovedPrograms.c_str(), kMovedDesktop.c_str(), "", "", true}),
    ByLabel());

}  // namespace
