// What finds and starts the uninstaller goes last: while anything of the
// product stays, the installation record, the uninstall entry and the program
// that entry starts all stay, so that Programs and Features (or a deployment
// tool retrying the entry) can start the next run; and a folder that exists
// and is not removed counts as left, whatever kept the run from opening it.
#include <gtest/gtest.h>

#include "uninstall_fixture.h"
#include "../support/keys.h"
#include "../support/product_keys.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {

const std::string kEntryKey = std::string(kUninstallKey) + "\\QX8";

// A shortcut of the product marked read-only (a run never clears the mark),
// and the program the uninstall entry starts: started from inside the
// installation folder, as the entry starts it, or from elsewhere (a deployment
// tool's copy), the entry's program then lying in the folder all the same. An
// entry of REG_EXPAND_SZ is expanded from the machine, as installers spell it
// (the machine's folder variables, which Windows makes at logon, as a 64-bit
// and a 32-bit starter would have them): one whose variable the machine does
// not set (only the run's own environment, which whoever starts the run
// chooses, or nothing) cannot be told, and every file of its program's name
// stays with the rest. Other names of the program's file are names like any other.
enum class Entry {  // how the entry's command line names the program
    Quoted,
    Unquoted,
    Without,
    ByVariable,      // REG_EXPAND_SZ: the case's variable standing for the case's folder
    ByRunsVariable,  // "%TolvaneRunsOwn%\..." (REG_EXPAND_SZ), set in the run's environment alone
};
constexpr char kRunsOwnVariable[] = "TolvaneRunsOwn";
struct LastCase {
    const char* label;
    const char* installDir;  // the installation folder, as the record names it
    const char* subfolder;   // where the entry's program lies in it ("" at its top)
    bool fromInside;         // started as the entry's program itself
    Entry entry;
    bool onDesktop;          // the read-only shortcut: on the desktop, or in the Start-menu group
    const char* variable = "";  // ByVariable: the reference the entry spells ...
    const char* standsFor = "";  // ... in place of this beginning of the program's path
    bool otherNames = false;     // the program's file has two more names beside it (hard links)
};
void PrintTo(const LastCase& c, std::ostream* os) { *os << c.label; }

class LastRegistration : public Uninstall, public ::testing::WithParamInterface<LastCase> {
protected:
    void SetUp() override {
        Uninstall::SetUp();
        const LastCase& c = GetParam();
        InstallAt(c.installDir);
        folder = layout.installDir + (*c.subfolder ? "\\" + std::string(c.subfolder) : "");
        program = folder + "\\Uninst.exe";
        MakeFolders(folder);
        ASSERT_TRUE(CopyFileA(ProgramBeside("Uninst.exe").c_str(), program.c_str(), FALSE));
        std::string named = program;
        if (c.entry == Entry::ByVariable) {
            ASSERT_EQ(program.rfind(c.standsFor, 0), 0u) << "the case's variable stands for no part of " << program;
            named = c.variable + program.substr(std::string(c.standsFor).size());
        }
        for (const std::string& name : c.otherNames ? OtherNames() : std::vector<std::string>{}) {
            ASSERT_TRUE(CreateHardLinkA(name.c_str(), program.c_str(), nullptr)) << name;
        }
        if (c.entry == Entry::ByRunsVariable) {
            named = "%" + std::string(kRunsOwnVariable) + "%" + program.substr(folder.size());
            ASSERT_TRUE(SetEnvironmentVariableA(kRunsOwnVariable, folder.c_str()));
        }
        const bool expanded = c.entry == Entry::ByVariable || c.entry == Entry::ByRunsVariable;
        const std::string command = (c.entry == Entry::Unquoted ? named : "\"" + named + "\"") + " /quiet";
        if (c.entry != Entry::Without) {
            ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kEntryKey.c_str(), "UninstallString",
                                      expanded ? REG_EXPAND_SZ : REG_SZ, command.c_str(),
                                      static_cast<DWORD>(command.size() + 1)),
                      ERROR_SUCCESS);
        }
        group = layout.programsDir + "\\Tolvane 8";
        shortcut = c.onDesktop ? layout.desktopDir + "\\Tolvane 8.LNK" : group + "\\Tolvane 8.lnk";
        ASSERT_TRUE(SetFileAttributesA(shortcut.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    void TearDown() override {
        SetEnvironmentVariableA(kRunsOwnVariable, nullptr);
        SetFileAttributesA(shortcut.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveSetAsideFolders();
        Uninstall::TearDown();
    }

    RunResult RunAsStarted(const std::string& log) {
        const std::string started = GetParam().fromInside ? program : ProgramBeside("Uninst.exe");
        RunResult result = RunProgram(started, "/quiet /log=" + log, {Answer::None});
        EXPECT_FALSE(result.timedOut);
        return result;
    }

    // The other names of the program's file: one listed before its own, one after.
    std::vector<std::string> OtherNames() const { return {folder + "\\AAA.exe", folder + "\\zzz.exe"}; }

    std::string folder, program, group, shortcut;
};

TEST_P(LastRegistration, StaysWithTheUninstallerWhileAnythingStaysAndGoesOnceNothingDoes) {
    const LastCase& c = GetParam();
    const std::string firstLog = FreshLog("last-first.log");
    const RunResult first = RunAsStarted(firstLog);
    const std::string firstText = ReadText(firstLog);

    EXPECT_EQ(first.exitCode, kFatal) << firstText;
    EXPECT_TRUE(PathExists(program)) << "the program the entry starts:\n" << firstText;
    // The log says which program the entry starts, or why the run cannot tell.
    const bool told = c.entry == Entry::ByRunsVariable || std::string(c.variable) == "%TolvaneNoSuchFolder%";
    EXPECT_TRUE(Contains(firstText, told ? "the program the uninstall entry starts cannot be told, since"
                                         : "the program the uninstall entry starts: "))
        << firstText;
    for (const std::string& name : c.otherNames ? OtherNames() : std::vector<std::string>{})
        EXPECT_FALSE(PathExists(name)) << firstText;
    EXPECT_TRUE(PathExists(shortcut));
    EXPECT_FALSE(PathExists(layout.installDir + "\\QX7.exe"));
    EXPECT_EQ(PendingDeletions(), std::vector<std::string>{});
    EXPECT_EQ(SetAsideFolders(), std::vector<std::string>{});
    // Everything else went, the start-up value, file types and classes included.
    ExpectTraces([&](const Trace& t) {
        return IsRegistration(t) || t.path == shortcut || t.path == layout.installDir ||
               (!c.onDesktop && t.path == group);
    });

    ASSERT_TRUE(SetFileAttributesA(shortcut.c_str(), FILE_ATTRIBUTE_NORMAL));
    const std::string secondLog = FreshLog("last-second.log");
    const RunResult second = RunAsStarted(secondLog);
    const std::string secondText = ReadText(secondLog);

    EXPECT_EQ(second.exitCode, kSuccess) << secondText;
    ExpectAllProductTracesGone();
    EXPECT_FALSE(PathExists(program));
    EXPECT_FALSE(PathExists(layout.installDir));
    // The running program waits for the restart in a folder of its own; another is deleted.
    EXPECT_EQ(SetAsideFolders().size(), c.fromInside ? 1u : 0u) << secondText;
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LastRegistration,
    ::testing::Values(LastCase{"fromInsideGroupShortcut", "C:\\QX", "", true, Entry::Quoted, false},
                      LastCase{"fromInsideDesktopShortcut", "C:\\QX", "", true, Entry::Quoted, true},
                      LastCase{"fromInsideAnEntryWithoutCommandLine", "C:\\QX", "bin", true, Entry::Without, false},
                      LastCase{"fromElsewhereGroupShortcut", "C:\\QX", "bin", false, Entry::Quoted, false},
                      LastCase{"fromElsewhereUnquotedInProgramFiles", "C:\\Program Files\\Tolvane 8", "", false,
                               Entry::Unquoted, false},
                      LastCase{"fromElsewhereBySystemDrive", "C:\\QX", "bin", false, Entry::ByVariable, false,
                               "%SystemDrive%", "C:"},
                      LastCase{"fromElsewhereByProgramData", "C:\\ProgramData\\Tolvane 8", "bin", false,
                               Entry::ByVariable, false, "%ProgramData%", "C:\\ProgramData"},
                      LastCase{"fromElsewhereByProgramFiles", "C:\\Program Files\\Tolvane 8", "bin", false,
                               Entry::ByVariable, false, "%ProgramFiles%", "C:\\Program Files"},
                      // As a 32-bit starter has it.
                      LastCase{"fromElsewhereByProgramFilesOfA32BitStarter", "C:\\Program Files (x86)\\Tolvane 8", "bin",
                               false, Entry::ByVariable, false, "%ProgramFiles%", "C:\\Program Files (x86)"},
                      LastCase{"fromElsewhereByPublic", "C:\\users\\Public\\Tolvane 8", "", false, Entry::ByVariable,
                               true, "%PUBLIC%", "C:\\users\\Public"},
                      LastCase{"fromElsewhereByAVariableTheMachineDoesNotSet", "C:\\QX", "bin", false, Entry::ByVariable,
                               false, "%TolvaneNoSuchFolder%", "C:\\QX"},
                      LastCase{"fromElsewhereByTheRunsOwnVariable", "C:\\QX", "bin", false, Entry::ByRunsVariable,
                               false},
                      LastCase{"fromElsewhereWithOtherNamesOfItsFile", "C:\\QX", "bin", false, Entry::Quoted, false, "",
                               "", true}),
    ByLabel());

// An installation folder that one of the user's shell folders also names,
// held open without sharing by a program of the user: the guard cannot open it
// to judge it, and it stays, left; the product stays registered.
TEST_F(Uninstall, FolderTheGuardCannotOpenIsLeftAndTheProductStaysRegistered) {
    InstallAt("C:\\QX-shell");
    const char kValue[] = "Tolvane test folder";
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kShellFolders, kValue, REG_SZ, layout.installDir.c_str(),
                              static_cast<DWORD>(layout.installDir.size() + 1)),
              ERROR_SUCCESS);
    const ScopeExit removeValue([&] { RegDeleteKeyValueA(HKEY_CURRENT_USER, kShellFolders, kValue); });
    StartedProcess holder = StartFileHolder(layout.installDir);
    const std::string log = FreshLog("held-folder.log");

    const RunResult result = Run("/quiet /log=" + log, {Answer::None});
    const std::string text = ReadText(log);

    EXPECT_EQ(result.exitCode, kFatal) << text;
    EXPECT_TRUE(Contains(text, layout.installDir + "\\: not a folder of the product's own: left")) << text;
    ExpectTraces([&](const Trace& t) {
        return IsRegistration(t) || t.path.rfind(layout.installDir + "\\", 0) == 0 || t.path == layout.installDir;
    });
}

}  // namespace
