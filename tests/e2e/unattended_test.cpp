// Unattended runs (/quiet): no message ever, the outcome in the exit code and
// the log; and what is in use is left for the next restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "uninstall_fixture.h"
#include "../support/keys.h"
#include "../support/link_trees.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {


class Unattended : public Uninstall {};

class QuietRun : public Unattended, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuietRun, ShowsNothingStopsAndRemovesEverythingAndSucceeds) {
    StartProductPrograms();
    const RunResult result = Run(GetParam(), {Answer::None});
    EXPECT_EQ(result.dialogs, Dialogs{});
    EXPECT_EQ(result.exitCode, kSuccess);
    ExpectProgramsRunning(false);
    ExpectAllProductTracesGone();
    EXPECT_TRUE(PendingDeletions().empty());
}

INSTANTIATE_TEST_SUITE_P(Switches, QuietRun,
                         ::testing::Values("/quiet", "/QUIET", "/Quiet /whatever", "/quiet /log="),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A record naming a folder that is not the product's: it stays, and the run
// that was meant to remove it says so in its code.
TEST_F(Unattended, FolderTheGuardRefusesCountsAsLeft) {
    const std::string log = FreshLog("guarded.log");
    SetRecordString(layout.windowsDir);
    const RunResult result = Run("/quiet /log=" + log, {Answer::None});
    const std::string text = ReadText(log);
    EXPECT_EQ(result.exitCode, kFatal) << text;
    EXPECT_TRUE(Contains(text, layout.windowsDir + "\\: not a folder of the product's own: left")) << text;
    EXPECT_TRUE(PathExists(layout.windowsDir + "\\system32\\kernel32.dll"));
    ExpectTraces([&](const Trace& t) { return t.path.rfind(layout.installDir, 0) == 0 || IsRegistration(t); });
}

// The guard takes the machine's Program Files and Common Files folders from
// the machine, never from the run's environment (whoever starts the run sets
// that): with their variables naming another folder, a record naming Common
// Files is refused all the same.
TEST_F(Unattended, TheGuardKnowsTheMachinesFoldersWhateverTheRunsVariablesSay) {
    const std::string common = "C:\\Program Files\\Common Files";
    const std::string probe = common + "\\tolvane-guard-probe.txt";
    WriteTextFile(probe, "stays");
    RemoveAfterTheTest(probe);
    const std::vector<std::string> variables = {"ProgramFiles",       "ProgramW6432",       "ProgramFiles(x86)",
                                                "CommonProgramFiles", "CommonProgramW6432", "CommonProgramFiles(x86)"};
    std::vector<std::string> before;
    for (const std::string& variable : variables) {
        before.push_back(Environment(variable.c_str()));
        ASSERT_TRUE(SetEnvironmentVariableA(variable.c_str(), "C:\\elsewhere"));
    }
    const ScopeExit restore([&] {
        for (std::size_t i = 0; i < variables.size(); ++i)
            SetEnvironmentVariableA(variables[i].c_str(), before[i].empty() ? nullptr : before[i].c_str());
    });
    const std::string log = FreshLog("guard-variables.log");
    SetRecordString(common);

    const RunResult result = Run("/quiet /log=" + log, {Answer::None});
    const std::string text = ReadText(log);

    EXPECT_EQ(result.exitCode, kFatal) << text;
    EXPECT_TRUE(Contains(text, common + "\\: not a folder of the product's own: left")) << text;
    EXPECT_TRUE(PathExists(probe));
}

TEST_F(Unattended, LogNamesEveryTargetWithItsOutcomeAndTheExitCodeLast) {
    StartProductPrograms();
    const std::string logPath = FreshLog("u.log");
    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});
    EXPECT_EQ(result.exitCode, kSuccess);
    const std::string log = ReadText(logPath);
    for (const std::string& line : {
             std::string("command line: \"") + ProgramBeside("Uninst.exe") + "\" /quiet /log=" + logPath,
             std::string("InstallDir: \"") + layout.installDir + "\"",
             std::string("program TQX7: ended process"),
             std::string("program TQXmaker: ended process"),
             layout.windowsDir + "\\MarkOfQxInfo.ini: removed",
             layout.installDir + "\\: removed",
             layout.programsDir + "\\Tolvane 8: removed",
             layout.desktopDir + "\\Tolvane Sprite.LNK: removed",
             layout.desktopDir + "\\Tolvane 8.LNK: removed",
             std::string("HKEY_LOCAL_MACHINE\\Software\\QX8: removed"),
             std::string("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run value QXstarter: removed"),
             std::string("HKEY_CLASSES_ROOT\\DirectAnimation.DAKrvNowlPze.0.3: removed"),
         })
        EXPECT_NE(log.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << log;
    EXPECT_TRUE(EndsWith(log, "exit code: 0\r\n")) << log;
}

// Each step of the run says how long it took, in the order of the run, so that
// an administrator sees where a slow run spends its time.
TEST_F(Unattended, LogTimesEachStepInTheOrderOfTheRun) {
    const std::string logPath = FreshLog("time.log");
    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});
    EXPECT_EQ(result.exitCode, kSuccess);
    const std::string log = ReadText(logPath);
    std::size_t from = 0;
    for (const char* step : {"starting the program, from its process's creation",
                             "reading the installation record and the Programs folder",
                             "ending the product's programs by their window classes",
                             "judging the installation folder",
                             "ending the programs inside the installation folder",
                             "removing the information file",
                             "removing the installation folder", "removing the Start-menu group",
                             "removing the other users' Start-menu groups and shortcuts",
                             "removing the registry entries",
                             "the whole run until its log is written, from its process's creation"}) {
        const std::string line = std::string("\ntime: ") + step + ": ";
        const std::size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "no time after the one before for: " << step << "\nin:\n" << log;
        const std::size_t digits = at + line.size();
        const std::size_t end = log.find(" ms\r\n", digits);
        ASSERT_NE(end, std::string::npos) << log;
        EXPECT_GT(end, digits) << log;
        EXPECT_EQ(log.find_first_not_of("0123456789", digits), end) << log;
        from = end;
    }
    // The five pauses after the window classes alone take two seconds.
    const std::string windows = "time: ending the product's programs by their window classes: ";
    const std::size_t at = log.find(windows);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(std::stoul(log.substr(at + windows.size())), 1900ul) << log;
}

// The options as deployment tools write them, in any order and letter case
// after /quiet, read so by the program as started (the unit table of options
// holds every spelling); P stands for the log's path.
struct OptionOrderCase {
    const char* label;
    const char* arguments;
    bool logWritten;
};
void PrintTo(const OptionOrderCase& c, std::ostream* os) { *os << c.label; }

class OptionOrder : public Unattended, public ::testing::WithParamInterface<OptionOrderCase> {};

TEST_P(OptionOrder, RemovesEverythingAndWritesTheLogWhenOneIsNamed) {
    const std::string logPath = FreshLog("order.log");
    std::string arguments = GetParam().arguments;
    const std::size_t at = arguments.find('P');
    if (at != std::string::npos) arguments.replace(at, 1, logPath);

    const RunResult result = Run(arguments, {Answer::None});
    EXPECT_EQ(result.exitCode, kSuccess);
    EXPECT_EQ(result.dialogs, Dialogs{});
    ExpectAllProductTracesGone();
    // An option taken for a path would land in the current folder or at the root.
    for (const char* stray : {"C:\\norestart", "C:\\bin\\norestart"}) {
        EXPECT_FALSE(PathExists(stray)) << stray;
        DeleteFileA(stray);
    }
    if (GetParam().logWritten) {
        const std::string log = ReadText(logPath);
        EXPECT_NE(log.find("command line: "), std::string::npos) << log;
        EXPECT_NE(log.find(layout.installDir + "\\: removed"), std::string::npos) << log;
        EXPECT_TRUE(EndsWith(log, "exit code: 0\r\n")) << log;
    } else {
        EXPECT_FALSE(PathExists(logPath));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionOrder,
    ::testing::Values(OptionOrderCase{"upperCaseLogFirst", "/QUIET /LOG=P /NORESTART", true},
                      OptionOrderCase{"logAsTwoArgumentsLast", "/Quiet /NoRestart /Log P", true},
                      OptionOrderCase{"logThenOption", "/quiet /log /norestart", false}),
    ByLabel());

TEST_F(Unattended, LogOfASecondRunSaysWhatWasAbsent) {
    ClearInstallation(layout);
    SetRecordString(layout.installDir);
    const std::string logPath = FreshLog("absent.log");
    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});
    EXPECT_EQ(result.exitCode, kSuccess);
    const std::string log = ReadText(logPath);
    EXPECT_NE(log.find(layout.installDir + "\\: was absent"), std::string::npos) << log;
    EXPECT_NE(log.find("HKEY_CLASSES_ROOT\\.qx: was absent"), std::string::npos) << log;
}

TEST_F(Unattended, LogIsNeverWrittenInsideAFolderTheRunRemoves) {
    // A file in use keeps the folder until the restart; the log must not land there.
    StartedProcess holder = StartFileHolder(layout.installDir + "\\held.dat");
    const std::string log = layout.installDir + "\\u.log";
    const RunResult result = Run("/quiet \"/log=" + log + "\"", {Answer::None});
    EXPECT_EQ(result.exitCode, kRestart);
    EXPECT_TRUE(PathExists(layout.installDir));
    EXPECT_FALSE(PathExists(log));
}

TEST_F(Unattended, LogThatCannotBeWrittenChangesNothing) {
    const RunResult result = Run("/quiet /log=C:\\no-such-folder\\u.log", {Answer::None});
    EXPECT_EQ(result.exitCode, kSuccess);
    ExpectAllProductTracesGone();
    EXPECT_FALSE(PathExists("C:\\no-such-folder"));
}

// An installation folder holding a folder chain whose paths pass MAX_PATH, with
// a file named in no code page at its bottom: all of it goes.
TEST_F(Unattended, DeepTreeWithForeignNamesGoesWhole) {
    const std::wstring path = MakeFolderChain(layout.installDir, L"plugin-cache-level-", MAX_PATH + 200, false);
    ASSERT_NE(GetFileAttributesW((L"\\\\?\\" + path + L"\\" + kForeignFileName).c_str()), INVALID_FILE_ATTRIBUTES);

    const RunResult result = Run("/quiet", {Answer::None});
    EXPECT_EQ(result.exitCode, kSuccess);
    ExpectAllProductTracesGone();
}

// A key of HKEY_CLASSES_ROOT is the machine's (HKLM\Software\Classes), and
// where the user made a copy of it, the user's too (HKCU\Software\Classes),
// which the merged view shows instead: both go.
TEST_F(Unattended, ClassKeysGoFromTheMachinesClassesAndTheUsersCopy) {
    const std::vector<std::string> copies = {"Software\\Classes\\.qx", "Software\\Classes\\qxfile",
                                             "Software\\Classes\\CLSID\\{5B1E7A93-2F64-4C0D-8E27-A9D3F61B4C85}"};
    const ScopeExit removeCopies([&] {
        for (const std::string& copy : copies) RemoveKeyTree(HKEY_CURRENT_USER, copy);
    });
    for (const std::string& copy : copies) {
        LONG status = ERROR_SUCCESS;
        const UniqueHKey key = CreateKey(HKEY_CURRENT_USER, copy + "\\shell\\open", status);
        ASSERT_EQ(status, ERROR_SUCCESS) << copy;
        ASSERT_TRUE(OpenKey(HKEY_LOCAL_MACHINE, copy, KEY_READ)) << copy << ": the machine's was not planted";
    }

    const RunResult result = Run("/quiet", {Answer::None});

    EXPECT_EQ(result.exitCode, kSuccess);
    for (const std::string& copy : copies) {
        EXPECT_FALSE(OpenKey(HKEY_CURRENT_USER, copy, KEY_READ)) << "HKCU\\" << copy << " is still there";
        EXPECT_FALSE(OpenKey(HKEY_LOCAL_MACHINE, copy, KEY_READ)) << "HKLM\\" << copy << " is still there";
    }
    ExpectAllProductTracesGone();
}

// A file held open without sharing by another program, wherever it lies: it
// stays, with the folders that hold it, and everything else there goes. It
// waits for the next restart, and the run counts nothing as left, only inside
// Program Files where no one but the system and the administrators may change
// a folder on its way (a user could swap one for a link before the restart);
// elsewhere it is left, never scheduled, and so is the product's registration.
enum class HeldIn { InstallationFolder, StartMenuGroup };
struct HeldCase {
    const char* label;
    HeldIn place;
    const char* installDir;  // "" keeps the planted folder in Program Files
    const char* record;      // before the folder's path in the installation record ("\\\\?\\")
    const char* below;       // the held file's path below its folder
    bool quiet;              // "/quiet" with a log, or "/y"
    DWORD exitCode;
    bool scheduled;          // the held file and its folders wait for the restart
    // A folder on the way that someone else than the system and the
    // administrators may change: below the installation folder ("" for itself,
    // "..\\" for Program Files), its rights, and why the log says it is not scheduled.
    const char* othersMayChange = nullptr;
    const char* sddl = nullptr;
    const char* why = nullptr;
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.label; }

class HeldFile : public Unattended, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldFile, StaysWithItsFoldersAndWaitsForTheRestartOnlyWhereNoUserMayChangeThem) {
    const HeldCase& c = GetParam();
    if (*c.installDir) InstallAt(c.installDir);
    if (*c.record) SetRecordString(c.record + layout.installDir);
    const bool inGroup = c.place == HeldIn::StartMenuGroup;
    const std::string top = inGroup ? layout.programsDir + "\\Tolvane 8" : layout.installDir;
    if (c.othersMayChange) {
        const std::string folder = std::string(c.othersMayChange) == "..\\"
                                       ? layout.installDir.substr(0, layout.installDir.rfind('\\') + 1)
                                       : layout.installDir + "\\" + c.othersMayChange;
        SetFolderRights({folder + "|" + c.sddl});
    }
    const std::string held = top + "\\" + c.below;
    WriteTextFile(held, "in use");
    WriteTextFile(top + "\\free.txt", "goes");
    const std::string log = c.quiet ? FreshLog("held.log") : "";
    StartedProcess holder = StartFileHolder(held);

    const RunResult result = Run(c.quiet ? "/quiet /log=" + log : "/y", {c.quiet ? Answer::None : Answer::Ok});

    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.dialogs, c.quiet ? Dialogs{} : Dialogs{kFinish});
    // The held file and the folders on its way, from the top down.
    std::vector<std::string> way;
    for (std::size_t at = held.find('\\', top.size() + 1); at != std::string::npos; at = held.find('\\', at + 1))
        way.push_back(held.substr(0, at));
    way.push_back(held);
    EXPECT_TRUE(PathExists(top));
    EXPECT_EQ(EntriesBelow(top), way) << "only the held file and its folders stay";
    // Scheduled from the bottom up, by their own paths, the top last.
    std::vector<std::string> restart;
    if (c.scheduled) {
        restart.assign(way.rbegin(), way.rend());
        restart.push_back(top);
    }
    EXPECT_EQ(PendingDeletions(), restart);
    ExpectTraces([&](const Trace& t) {
        return t.path == held || t.path == top || (!c.scheduled && IsRegistration(t));
    });
    if (c.quiet) {
        // The group is named as the run builds it, without a trailing backslash;
        // the installation folder as its record spells it, with one.
        const std::string named = inGroup ? top : c.record + layout.installDir + "\\";
        const std::string outcome =
            named + (c.scheduled ? ": in use: scheduled for deletion at the next restart" : ": left, Windows error");
        const std::string text = ReadText(log);
        const std::size_t at = text.find(outcome);
        ASSERT_NE(at, std::string::npos) << outcome << "\nin:\n" << text;
        if (c.why) {
            // Under the folder's line, the line that explains it.
            const std::string why =
                named + ": what is in use there is not left for deletion at the next restart, since " + c.why;
            const std::size_t under = text.find("\r\n", at) + 2;
            EXPECT_EQ(text.compare(under, why.size(), why), 0) << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, HeldFile,
    ::testing::Values(
        HeldCase{"programFilesQuiet", HeldIn::InstallationFolder, "", "", "data\\held.dat", true, kRestart, true},
        HeldCase{"programFilesInteractive", HeldIn::InstallationFolder, "", "", "data\\held.dat", false, kSuccess,
                 true},
        HeldCase{"programFilesFourFoldersDownInteractive", HeldIn::InstallationFolder, "", "",
                 "data\\deep\\er\\level.dat", false, kSuccess, true},
        // What is in use waits for the restart under its own path, not under a
        // second prefix that names no file.
        HeldCase{"recordWithTheLongPathPrefixQuiet", HeldIn::InstallationFolder, "", "\\\\?\\", "data\\held.dat",
                 true, kRestart, true},
        HeldCase{"outsideProgramFilesQuiet", HeldIn::InstallationFolder, "C:\\Tolvane 8", "", "data\\held.dat", true,
                 kFatal, false},
        HeldCase{"startMenuGroupQuiet", HeldIn::StartMenuGroup, "", "", "data\\held.dat", true, kFatal, false},
        HeldCase{"usersMayWriteInTheInstallationFolderQuiet", HeldIn::InstallationFolder, "", "", "data\\held.dat",
                 true, kFatal, false, "", "O:BAD:" ADMINISTRATORS_ONLY_ENTRIES "(A;OICI;0x1301bf;;;BU)",
                 "C:\\PROGRAM FILES\\TOLVANE 8\\: S-1-5-32-545 may write to it"},
        HeldCase{"usersMayAddAFolderToASubfolderQuiet", HeldIn::InstallationFolder, "", "", "data\\held.dat", true,
                 kFatal, false, "data\\", "O:BAD:" ADMINISTRATORS_ONLY_ENTRIES "(A;;0x4;;;BU)",
                 "a folder inside C:\\PROGRAM FILES\\TOLVANE 8\\: S-1-5-32-545 may add a folder to it"},
        HeldCase{"programFilesOwnedByAUserQuiet", HeldIn::InstallationFolder, "", "", "data\\held.dat", true, kFatal,
                 false, "..\\", "O:S-1-5-21-1-2-3-1001D:" ADMINISTRATORS_ONLY_ENTRIES,
                 "C:\\PROGRAM FILES\\: its owner is S-1-5-21-1-2-3-1001"}),
    ByLabel());

// No run removes a read-only file (the run never changes a file's marks): the
// product stays registered until someone clears it, and the log names it.
TEST_F(Unattended, ReadOnlyFileStaysUnscheduledAndTheRunSaysSo) {
    const std::string locked = layout.installDir + "\\locked.txt";
    WriteTextFile(locked, "mine", FILE_ATTRIBUTE_READONLY);
    const std::string log = FreshLog("read-only.log");
    const RunResult result = Run("/quiet /log=" + log, {Answer::None});
    const std::string text = ReadText(log);
    EXPECT_EQ(result.exitCode, kFatal) << text;
    EXPECT_TRUE(PathExists(locked));
    EXPECT_TRUE(PendingDeletions().empty());
    EXPECT_TRUE(Contains(text, "  stays: " + locked + "\r\n")) << text;
    EXPECT_TRUE(Contains(text, "HKEY_LOCAL_MACHINE\\Software\\QX8: kept")) << text;
    ExpectTraces([&](const Trace& t) { return t.path == layout.installDir || IsRegistration(t); });
    ForceRemoveTree(layout.installDir);
}

// Started from the installation folder, as the installed-programs entry starts
// it: the program's own file, which cannot be deleted while it runs, leaves the
// folder last, for a folder of its own in the Windows folder's Temp, and the
// installation folder goes at once. Nothing of it waits for the restart but
// what another program holds.
struct OwnFileCase {
    const char* label;
    const char* installDir;  // "" keeps the planted folder in Program Files
    const char* subfolder;   // where the program lies in it ("" at its top)
    const char* arguments;
    bool heldFile;           // another file of the folder is held open by another program
};
void PrintTo(const OwnFileCase& c, std::ostream* os) { *os << c.label; }

class StartedFromTheFolder : public Unattended, public ::testing::WithParamInterface<OwnFileCase> {
protected:
    void TearDown() override {
        RemoveSetAsideFolders();
        Unattended::TearDown();
    }
};

TEST_P(StartedFromTheFolder, LeavesItLastAndTheFolderGoesAtOnce) {
    const OwnFileCase& c = GetParam();
    if (*c.installDir) InstallAt(c.installDir);
    const std::string folder = layout.installDir + (*c.subfolder ? "\\" + std::string(c.subfolder) : "");
    const std::string own = folder + "\\Uninst.exe";
    MakeFolders(folder);
    ASSERT_TRUE(CopyFileA(ProgramBeside("Uninst.exe").c_str(), own.c_str(), FALSE));
    const std::string held = layout.installDir + "\\data\\held.dat";
    std::vector<StartedProcess> holder;
    if (c.heldFile) {
        WriteTextFile(held, "in use");
        holder.push_back(StartFileHolder(held));
    }
    StartProductPrograms();

    const bool quiet = std::string(c.arguments) == "/quiet";
    const RunResult result = RunProgram(own, c.arguments, {Answer::Ok});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.heldFile ? kRestart : kSuccess);
    EXPECT_EQ(result.dialogs, quiet ? Dialogs{} : Dialogs{kFinish});
    ExpectProgramsRunning(false);
    EXPECT_FALSE(PathExists(own));
    const std::vector<std::string> restart =
        c.heldFile ? std::vector<std::string>{held, layout.installDir + "\\data", layout.installDir}
                   : std::vector<std::string>{};
    std::vector<std::string> pendingHere;
    const std::string inside = FoldedLongForm(layout.installDir);
    for (const std::string& path : PendingDeletions())
        if (IsSameOrInside(FoldedLongForm(path), inside)) pendingHere.push_back(path);
    EXPECT_EQ(pendingHere, restart);
    ExpectTraces([&](const Trace& t) { return c.heldFile && t.path == layout.installDir; });

    // The copy that ran waits for the restart in a new folder that only the
    // system and administrators may change.
    const std::vector<std::string> aside = SetAsideFolders();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(PathExists(aside[0] + "\\Uninst.exe"));
    std::vector<std::string> pendingAside;
    for (const std::string& path : PendingDeletions())
        if (IsSameOrInside(FoldedLongForm(path), FoldedLongForm(aside[0]))) pendingAside.push_back(path);
    EXPECT_EQ(pendingAside, (std::vector<std::string>{aside[0] + "\\Uninst.exe", aside[0]}));
    EXPECT_EQ(PendingDeletions().size(), restart.size() + 2);
    EXPECT_EQ(AccessOf(aside[0]), AdministratorsOnlyAccess());
}

INSTANTIATE_TEST_SUITE_P(
    Places, StartedFromTheFolder,
    ::testing::Values(OwnFileCase{"programFilesQuiet", "", "", "/quiet", false},
                      OwnFileCase{"programFilesInteractive", "", "", "/y", false},
                      OwnFileCase{"outsideProgramFiles", "C:\\QX", "", "/quiet", false},
                      OwnFileCase{"inASubfolder", "C:\\QX", "bin", "/quiet", false},
                      OwnFileCase{"besideAFileInUse", "", "", "/quiet", true}),
    ByLabel());

// A run that leaves something of the product keeps what finds and starts the
// uninstaller (the installation record and the uninstall entry), so that the
// next run, once that thing is free, finishes the job; a run that leaves
// nothing removes both, and the next one finds nothing.
enum class Held { Nothing, InstallationFile, GroupShortcut };
struct SecondRunCase {
    const char* label;
    Held held;         // what another program holds during the first run
    bool fromInside;   // started from inside the installation folder, as its entry starts it
    bool quiet;        // "/quiet", or "/y"
};
void PrintTo(const SecondRunCase& c, std::ostream* os) { *os << c.label; }

class SecondRun : public Unattended, public ::testing::WithParamInterface<SecondRunCase> {
protected:
    void TearDown() override {
        RemoveSetAsideFolders();
        Unattended::TearDown();
    }
};

TEST_P(SecondRun, FinishesWhatTheFirstLeft) {
    const SecondRunCase& c = GetParam();
    // Outside Program Files, so that nothing in use waits for a restart.
    InstallAt("C:\\QX");
    const std::string program = c.fromInside ? layout.installDir + "\\Uninst.exe" : ProgramBeside("Uninst.exe");
    if (c.fromInside) {
        ASSERT_TRUE(CopyFileA(ProgramBeside("Uninst.exe").c_str(), program.c_str(), FALSE));
    }
    std::string held;
    if (c.held == Held::InstallationFile) held = layout.installDir + "\\data\\held.dat";
    if (c.held == Held::GroupShortcut) held = layout.programsDir + "\\Tolvane 8\\Tolvane 8.lnk";
    if (c.held == Held::InstallationFile) WriteTextFile(held, "in use");
    std::vector<StartedProcess> holder;
    if (!held.empty()) holder.push_back(StartFileHolder(held));
    const std::string arguments = c.quiet ? "/quiet" : "/y";
    const Dialogs finished = c.quiet ? Dialogs{} : Dialogs{kFinish};

    const RunResult first = RunProgram(program, arguments, {Answer::Ok});
    ASSERT_FALSE(first.timedOut);
    EXPECT_EQ(first.dialogs, finished);
    EXPECT_EQ(first.exitCode, c.quiet && !held.empty() ? kFatal : kSuccess);
    if (held.empty()) {
        ExpectAllProductTracesGone();
    } else {
        // Everything else went; the held file with its folders, the program
        // where its entry starts it, and the registration stay.
        EXPECT_TRUE(PathExists(held));
        EXPECT_EQ(SetAsideFolders(), std::vector<std::string>{});
        EXPECT_TRUE(PendingDeletions().empty());
        if (c.fromInside) {
            EXPECT_TRUE(PathExists(program));
        }
        const std::string heldFolder = held.substr(0, held.rfind('\\'));
        ExpectTraces([&](const Trace& t) {
            return IsRegistration(t) || t.path == held || IsSameOrInside(FoldedLongForm(heldFolder),
                                                                         FoldedLongForm(t.path));
        });
    }

    holder.clear();  // the other program ends, and frees the file
    const RunResult second = RunProgram(program, arguments, {Answer::Ok});
    ASSERT_FALSE(second.timedOut);
    if (held.empty()) {
        EXPECT_EQ(second.dialogs, c.quiet ? Dialogs{} : Dialogs{kNotFound});
        EXPECT_EQ(second.exitCode, c.quiet ? kNotInstalled : kSuccess);
    } else {
        EXPECT_EQ(second.dialogs, finished);
        EXPECT_EQ(second.exitCode, kSuccess);
        EXPECT_FALSE(PathExists(held));
    }
    ExpectAllProductTracesGone();
    EXPECT_FALSE(PathExists(layout.installDir));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SecondRun,
    ::testing::Values(SecondRunCase{"heldFileQuiet", Held::InstallationFile, false, true},
                      SecondRunCase{"heldFileInteractive", Held::InstallationFile, false, false},
                      SecondRunCase{"heldShortcutQuiet", Held::GroupShortcut, false, true},
                      SecondRunCase{"heldShortcutInteractive", Held::GroupShortcut, false, false},
                      SecondRunCase{"nothingLeftQuiet", Held::Nothing, false, true},
                      SecondRunCase{"nothingLeftInteractive", Held::Nothing, false, false},
                      SecondRunCase{"fromInsideBesideAHeldFileQuiet", Held::InstallationFile, true, true},
                      SecondRunCase{"fromInsideBesideAHeldFileInteractive", Held::InstallationFile, true, false}),
    ByLabel());

// Started from anywhere else (a deployment tool's cache), its file is not touched.
TEST_F(Unattended, StartedFromElsewhereLeavesItsOwnFileAlone) {
    const std::string own = "C:\\cache\\Uninst.exe";
    MakeFolders("C:\\cache");
    const ScopeExit removeCopy([&] { ForceRemoveTree("C:\\cache"); });
    ASSERT_TRUE(CopyFileA(ProgramBeside("Uninst.exe").c_str(), own.c_str(), FALSE));
    const RunResult result = RunProgram(own, "/quiet", {Answer::None});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, kSuccess);
    ExpectAllProductTracesGone();
    EXPECT_TRUE(PathExists(own));
    EXPECT_EQ(PendingDeletions(), std::vector<std::string>{});
}

// Planted from the Linux side: a log path that is a link to another file, and
// one that is a second name (hard link) of another file. Neither is written.
class LogThroughALink : public Unattended, public ::testing::WithParamInterface<const char*> {};

TEST_P(LogThroughALink, LeavesTheOtherFileAsItWasAndTheRunAsItIs) {
    const bool link = std::string(GetParam()) == "link";
    const std::string log = link ? links::kLogLink : links::kLogHard;
    const std::string other = link ? links::kLogLinkTarget : links::kLogHardTarget;
    ASSERT_EQ(ReadText(other), "keep\n") << "the link fixture was not planted";

    const RunResult result = Run("/quiet /log=" + log, {Answer::None});

    EXPECT_EQ(result.exitCode, kSuccess);
    ExpectAllProductTracesGone();
    EXPECT_EQ(ReadText(other), "keep\n");
    EXPECT_EQ(ReadText(log), "keep\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogThroughALink, ::testing::Values("link", "hard"));

}  // namespace
