// The fixture of the end-to-end runs: a planted installation, the product's
// programs, Uninst.exe run as a user would, and what is left afterwards.
#pragma once
#include <gtest/gtest.h>

#include <ostream>

#include "../support/files.h"
#include "../support/restart.h"
#include "platform/folders.h"
#include "../tools/installation.h"
#include "../tools/session.h"

inline bool operator==(const SeenDialog& a, const SeenDialog& b) {
    return a.caption == b.caption && a.text == b.text && a.buttons == b.buttons;
}
inline void PrintTo(const SeenDialog& d, std::ostream* os) {
    *os << "[" << d.caption << "] \"" << d.text << "\" (";
    for (const auto& b : d.buttons) *os << b << ";";
    *os << ")";
}

using Dialogs = std::vector<SeenDialog>;
inline const SeenDialog kConfirm = {"Message", "Do you sure to uninstall Tolvane ?", {"OK", "Cancel"}};
inline const SeenDialog kFinish = {"Uninst", "Uninstall Tolvane 8 Finish !", {"OK"}};
inline const SeenDialog kNotFound = {"Uninst", "Can't find QX at the PC !", {"OK"}};
inline SeenDialog ErrorBox(const std::string& valueName) {
    return {"Application Error", "Invalid data type for '" + valueName + "'", {"OK"}};
}

inline constexpr DWORD kStillActive = 259;
// The exit codes of an unattended run, as deployment tools know them: spelled
// here, not taken from the program, so that a wrong code there shows.
constexpr DWORD kSuccess = 0, kCancelled = 1602, kFatal = 1603, kNotInstalled = 1605, kAnotherRun = 1618,
                kRestart = 3010;

// What finds and starts the uninstaller (the installation record and the
// uninstall entry): a run that leaves something of the product keeps them.
// Under Wine that includes a link to a folder, which Windows removes as itself
// (see the tree walk): there it stays, and counts as left (IsWine).
inline bool IsRegistration(const Trace& t) {
    return t.Label() == "HKLM\\Software\\QX8" ||
           t.Label() == "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QX8";
}


class Uninstall : public ::testing::Test {
protected:
    InstallationLayout layout = DefaultLayout();
    std::vector<StartedProcess> programs;
    std::vector<std::string> filesOfTheTest;  // removed after its checks, however it ends

    void SetUp() override {
        // Wine's boot, started beside the first program of a fresh server, rewrites
        // the shell folder values that some tests set: let it finish first.
        ASSERT_TRUE(WaitUntilNoProcess("wineboot.exe"));
        ASSERT_NO_FATAL_FAILURE(StartDesktop());
        layout = DefaultLayout();
        ASSERT_FALSE(layout.programsDir.empty());
        ASSERT_FALSE(layout.desktopDir.empty());
        PlantInstallation(layout);
        SetFolderRights({});
    }
    // The installation planted anew at installDir instead of where it was.
    void InstallAt(const std::string& installDir) {
        ClearInstallation(layout);
        layout.installDir = installDir;
        PlantInstallation(layout);
    }
    void TearDown() override {
        programs.clear();
        SetShellFolder("Programs", layout.programsDir);
        SetShellFolder("Desktop", layout.desktopDir);
        ClearInstallation(layout);
        ClearPendingDeletions();
        for (const std::string& file : filesOfTheTest) DeleteFileA(file.c_str());
        ClearFolderRights();
    }

    // A file the test makes outside the installation (a log): deleted in TearDown,
    // so that a failed ASSERT_* does not leave it behind.
    void RemoveAfterTheTest(const std::string& file) { filesOfTheTest.push_back(file); }

    // The path of a /log file named name in C:\logs: the folder made, no file
    // there before the run, and none left after the test.
    std::string FreshLog(const std::string& name) {
        MakeFolders("C:\\logs");
        const std::string path = "C:\\logs\\" + name;
        DeleteFileA(path.c_str());
        RemoveAfterTheTest(path);
        return path;
    }

    void StartProductPrograms() {
        for (const char* cls : kProductClasses) programs.push_back(StartWindowOwner(cls));
    }

    RunResult Run(const std::string& arguments, std::vector<Answer> answers) {
        RunResult result = RunProgram(ProgramBeside("Uninst.exe"), arguments, std::move(answers));
        EXPECT_FALSE(result.timedOut) << "Uninst.exe did not end";
        return result;
    }

    // Wine's desktop (explorer.exe), started by the first program of a server that
    // makes a window, rewrites the user's "Desktop" shell folder as it starts: a
    // test that sets that value would race it, so the desktop is up beforehand.
    static void StartDesktop() {
        if (IsProcessRunning("explorer.exe")) return;
        SetShellFolderDword("Desktop");
        GetDesktopWindow();
        DWORD type = REG_DWORD;
        for (int waited = 0; waited < 600 && type != REG_SZ; ++waited) {
            Sleep(50);
            RegGetValueA(HKEY_CURRENT_USER, kShellFolders, "Desktop", RRF_RT_ANY, &type, nullptr, nullptr);
        }
        ASSERT_EQ(type, static_cast<DWORD>(REG_SZ)) << "the desktop did not set the Desktop folder";
    }

    static void SetShellFolder(const char* name, const std::string& value) {
        RegSetKeyValueA(HKEY_CURRENT_USER, kShellFolders, name, REG_SZ, value.c_str(),
                        static_cast<DWORD>(value.size() + 1));
    }
    static void SetShellFolderDword(const char* name) {
        const DWORD one = 1;
        RegSetKeyValueA(HKEY_CURRENT_USER, kShellFolders, name, REG_DWORD, &one, sizeof one);
    }
    static void DeleteShellFolder(const char* name) {
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kShellFolders, name);
    }

    // Product traces for which keep(trace) is true must be present, the others gone;
    // every neighbour must be present.
    template <typename Keep>
    void ExpectTraces(Keep keep) {
        for (const Trace& t : AllTraces(layout)) {
            const bool expected = !t.productTrace || keep(t);
            EXPECT_EQ(t.Present(), expected)
                << t.Label() << (expected ? " is gone but should be there" : " is still there");
        }
    }
    void ExpectAllProductTracesGone() {
        ExpectTraces([](const Trace&) { return false; });
    }
    void ExpectNothingRemoved() {
        ExpectTraces([](const Trace&) { return true; });
        EXPECT_TRUE(PathExists(layout.installDir + "\\.cfg"));
    }
    void ExpectProgramsRunning(bool running) {
        for (const auto& program : programs) EXPECT_EQ(program.HasEnded(running ? 0 : 3000), !running);
    }
};

