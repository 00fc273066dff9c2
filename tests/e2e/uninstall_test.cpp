// Uninst.exe run as a user would, on a planted installation, its message boxes
// answered; then a look at what is left.
#include <gtest/gtest.h>


#include "uninstall_fixture.h"
#include "../support/link_trees.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {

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

INSTANTIATE_TEST_SUITE_P(Cases, ConfirmedRun,
                         ::testing::Values(ConfirmedCase{"answeredOk", "", {kConfirm, kFinish}},
                                           ConfirmedCase{"slashY", "/y", {kFinish}},
                                           ConfirmedCase{"slashYThenMore", "/y /x", {kFinish}}),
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

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRun,
    ::testing::Values(RefusedCase{"cancel", "", Answer::Cancel},
                      RefusedCase{"closeBox", "", Answer::Close},
                      RefusedCase{"upperCaseY", "/Y", Answer::Cancel},
                      RefusedCase{"dashY", "-y", Answer::Cancel},
                      RefusedCase{"slashYSecond", "/x /y", Answer::Cancel},
                      RefusedCase{"emptyQuotesThenOther", "\"\" /q /y", Answer::Cancel},
                      RefusedCase{"slashYWithBlank", "\"/y \"", Answer::Cancel}),
    ByLabel());

TEST_F(Uninstall, EmptyQuotesBeforeSlashYAreSkipped) {
    const RunResult result = Run("\"\" /y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    ExpectAllProductTracesGone();
}

struct NotFoundCase {
    const char* label;
    bool keyPresent;
    std::string record;
};
void PrintTo(const NotFoundCase& c, std::ostream* os) { *os << c.label; }

class NotFound : public Uninstall, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(NotFound, SaysSoAndRemovesNothing) {
    StartProductPrograms();
    RemoveRecord();
    if (GetParam().keyPresent) SetRecordString(GetParam().record);
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kNotFound});
    EXPECT_EQ(result.exitCode, 0u);
    ExpectProgramsRunning(true);
    const bool keyPresent = GetParam().keyPresent;
    ExpectTraces([&](const Trace& t) { return keyPresent || t.Label() != "HKLM\\Software\\QX8"; });
}

INSTANTIATE_TEST_SUITE_P(Cases, NotFound,
                         ::testing::Values(NotFoundCase{"keyAbsent", false, ""},
                                           NotFoundCase{"valueEmpty", true, ""},
                                           NotFoundCase{"onlyBlanks", true, " \t\r\n\x01 "}),
                         ByLabel());

TEST_F(Uninstall, EndsOneOfTwoInstancesOfAProgram) {
    programs.push_back(StartWindowOwner("TQX7"));
    programs.push_back(StartWindowOwner("TQX7"));
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.exitCode, 0u);
    const int ended = programs[0].HasEnded(3000) + programs[1].HasEnded(0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(CountWindows("TQX7"), 1);
}

struct WrongTypeCase {
    const char* label;
    DWORD type;
    std::string data;
};
void PrintTo(const WrongTypeCase& c, std::ostream* os) { *os << c.label; }

class RecordOfTheWrongType : public Uninstall, public ::testing::WithParamInterface<WrongTypeCase> {};

TEST_P(RecordOfTheWrongType, ShowsTheErrorAndRemovesNothing) {
    StartProductPrograms();
    SetRecord(GetParam().type, GetParam().data.data(), static_cast<DWORD>(GetParam().data.size()));
    const RunResult result = Run("", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{ErrorBox("qxdir")});
    EXPECT_EQ(result.exitCode, 1u);
    ExpectProgramsRunning(true);
    ExpectNothingRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordOfTheWrongType,
    ::testing::Values(WrongTypeCase{"dword", REG_DWORD, std::string("\1\0\0\0", 4)},
                      WrongTypeCase{"multiSz", REG_MULTI_SZ,
                                    std::string("C:\\Program Files\\Tolvane 8\0\0", 29)},
                      WrongTypeCase{"binary", REG_BINARY, std::string("C:\\Program Files\\Tolvane 8\0", 28)}),
    ByLabel());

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

TEST_F(Uninstall, FileHeldOpenByAnotherProgramStaysAndTheRunFinishes) {
    const std::string held = layout.installDir + "\\data\\deep\\er\\level.dat";
    StartedProcess holder = StartFileHolder(held);
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(PathExists(held));
    // The held file and the folders above it stay; every other trace goes.
    ExpectTraces([&](const Trace& t) { return t.path == held || t.path == layout.installDir; });
    EXPECT_FALSE(PathExists(layout.installDir + "\\.cfg"));
}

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
    ExpectTraces([&](const Trace& t) { return t.path.rfind(layout.installDir, 0) == 0; });
}

TEST_F(Uninstall, ProgramsOfTheWrongTypeEndsTheRunBeforeItAsks) {
    SetShellFolderDword("Programs");
    const RunResult result = Run("", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{ErrorBox("Programs")});
    EXPECT_EQ(result.exitCode, 1u);
    ExpectNothingRemoved();
}

TEST_F(Uninstall, DesktopOfTheWrongTypeEndsTheRunAfterTheFolders) {
    SetShellFolderDword("Desktop");
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{ErrorBox("Desktop")});
    EXPECT_EQ(result.exitCode, 1u);
    // The information file and both folders went before Desktop was read.
    ExpectTraces([](const Trace& t) {
        return t.kind == Trace::Key || t.kind == Trace::Value || t.path.find(".LNK") != std::string::npos;
    });
}

// A record that names no folder of the product: everything else goes, the folder stays.
class GuardedInstallDir : public Uninstall, public ::testing::WithParamInterface<std::string> {};

TEST_P(GuardedInstallDir, IsNotEmptiedButTheRestOfTheRunGoesOn) {
    const std::string marker = "C:\\keep-me.txt";
    RemoveAfterTheTest(marker);
    WriteTextFile(marker, "mine");
    std::string record = GetParam();
    const std::size_t at = record.find("%USERPROFILE%");
    if (at != std::string::npos) {
        char profile[MAX_PATH] = {};
        GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
        record.replace(at, 13, profile);
    }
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
    ExpectTraces([&](const Trace& t) { return t.path.rfind(layout.installDir, 0) == 0; });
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
    ExpectTraces([&](const Trace& t) { return t.path.rfind(kept, 0) == 0; });
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFolder,
    ::testing::Values(
        LinkedFolderCase{"startMenuGroup", links::kPrograms.c_str(), "", links::kGroupTarget.c_str()},
        LinkedFolderCase{"installationFolder", "", links::kInstallLink.c_str(), links::kInstallTarget.c_str()}),
    ByLabel());

}  // namespace
