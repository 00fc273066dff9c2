// The installation folder's removal when the running program's own file lies
// in it, with a running program standing in for the uninstaller; and the DLL
// search of the elevated program.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/app.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "support/files.h"
#include "support/restart.h"
#include "support/scope_exit.h"
#include "tools/session.h"
#include "uninstall/own_file.h"
#include "uninstall/product_traces.h"
#include "uninstall/run_log.h"
#include "support/test_names.h"

namespace {

// In Program Files, where what is in use may wait for the restart.
const char kFolder[] = "C:\\Program Files\\own-file-test";

// The installation folder with programs of its own running, removed after the
// test with what it left for the restart, whatever the test did.
class OwnFileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        SetFolderRights();
        ClearPendingDeletions();
    }
    void TearDown() override {
        running.clear();
        SetOwnFileOnAnotherVolume(false);
        ClearFolderRights();
        RemoveSetAsideFolders();
        ClearPendingDeletions();
        ForceRemoveTree(kFolder);
    }
    // A copy of window_owner.exe at path, started, and running once its window exists.
    void StartProgramAt(const std::string& path, const std::string& windowClass) {
        MakeFolders(path.substr(0, path.find_last_of('\\')));
        if (!CopyFileA(ProgramBeside("window_owner.exe").c_str(), path.c_str(), FALSE))
            throw std::runtime_error("window_owner.exe could not be copied to " + path);
        running.push_back(StartWindowOwner(windowClass, path));
    }
    // The uninstaller, running from the program at path (inside kFolder, or elsewhere).
    static Uninstaller RunningFrom(const std::string& path) {
        EntryProgram program;
        if (!IdentityOf(path, program.identity)) throw std::runtime_error("no identity for " + path);
        const std::string inside = path.rfind(std::string(kFolder) + "\\", 0) == 0 ? path.substr(sizeof kFolder) : path;
        const std::size_t slash = inside.find_last_of('\\');
        program.folder = WidePath(slash == std::string::npos ? "" : inside.substr(0, slash + 1));
        program.name = WidePath(inside.substr(slash == std::string::npos ? 0 : slash + 1));
        program.running = true;
        return Uninstaller{{program}, {}};
    }
    std::vector<StartedProcess> running;
};

// kFolder removed in both acts, with the uninstaller taken out last.
void RemoveWithUninstaller(InUse inUse, Removals& removals, const Uninstaller& uninstaller) {
    ProductFolderRemoval removal(inUse, removals, &uninstaller);
    removal.RemoveAllButTheUninstaller(OpenProductFolder(kFolder));
    removal.TakeOutTheUninstaller();
}

class OwnFileOnly : public OwnFileFolder {};

struct MoveCase {
    const char* label;
    bool otherVolume;  // the seam: the file taken to lie on another volume than the Windows folder
    InUse inUse;       // MayWaitForRestart: an installation folder in Program Files
    bool otherStays;   // another file of the folder stays (read-only, so never scheduled)
    bool rootOpen = false;  // the root of the other volume lets users delete what it holds
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.label; }

class OwnFile : public OwnFileFolder, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override {
        OwnFileFolder::SetUp();
        WriteTextFile(std::string(kFolder) + "\\data\\a.txt", "a");
        WriteTextFile(std::string(kFolder) + "\\b.txt", "b");
    }
    const std::string own = std::string(kFolder) + "\\bin\\Owner.exe";
    const std::string stays = std::string(kFolder) + "\\data\\stays.txt";
};

TEST_P(OwnFile, GoesLastOutOfTheFolderOnItsOwnVolumeOrStaysWithWhatElseStays) {
    const MoveCase& c = GetParam();
    if (c.otherStays) WriteTextFile(stays, "read-only", FILE_ATTRIBUTE_READONLY);
    StartProgramAt(own, "TOwnFileTest");
    ASSERT_FALSE(DeleteFileA(own.c_str())) << "a running program's file could be deleted";
    const Uninstaller uninstaller = RunningFrom(own);
    if (c.rootOpen) SetFolderRights({"C:\\|O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;OICI;0x1301ff;;;BU)"});

    SetOwnFileOnAnotherVolume(c.otherVolume);
    RunLog log;
    Removals removals(log);
    RemoveWithUninstaller(c.inUse, removals, uninstaller);

    EXPECT_FALSE(PathExists(std::string(kFolder) + "\\data\\a.txt"));
    EXPECT_FALSE(PathExists(std::string(kFolder) + "\\b.txt"));
    if (c.otherStays) {
        // The folder stays anyway: the program stays where its entry starts it,
        // left as it is, never scheduled, and nothing is set aside.
        EXPECT_TRUE(PathExists(own));
        EXPECT_TRUE(PathExists(stays));
        EXPECT_EQ(SetAsideFolders(), std::vector<std::string>{});
        EXPECT_EQ(PendingDeletions(), std::vector<std::string>{});
        EXPECT_TRUE(Contains(log.Text(), "not moved out, something else of its folder stays")) << log.Text();
        EXPECT_TRUE(AnyLeft(removals.All()));
        EXPECT_FALSE(AnyScheduled(removals.All()));
        return;
    }
    if (c.rootOpen) {
        // Users could rename the new folder away and put a link at its name
        // before the restart: nothing is made there, and the program stays,
        // left, with the folder that holds it.
        EXPECT_TRUE(PathExists(own));
        EXPECT_EQ(SetAsideFolders(), std::vector<std::string>{});
        EXPECT_EQ(PendingDeletions(), std::vector<std::string>{});
        EXPECT_TRUE(Contains(log.Text(), "not moved out, since it would wait for the restart in a folder others may "
                                         "change: C:\\: S-1-5-32-545 may"))
            << log.Text();
        EXPECT_TRUE(AnyLeft(removals.All()));
        EXPECT_FALSE(AnyScheduled(removals.All()));
        return;
    }
    // On its own volume: the Windows folder's Temp, or that volume's root.
    EXPECT_FALSE(PathExists(kFolder));
    const std::vector<std::string> aside = SetAsideFolders();
    ASSERT_EQ(aside.size(), 1u);
    const std::string expectedParent = c.otherVolume ? "C:\\" : WindowsDirectory() + "\\Temp\\";
    EXPECT_EQ(FoldedLongForm(aside[0]).rfind(FoldedLongForm(expectedParent) + "UNINST-", 0), 0u) << aside[0];
    EXPECT_TRUE(PathExists(aside[0] + "\\Owner.exe"));
    EXPECT_EQ(AccessOf(aside[0]), AdministratorsOnlyAccess());
    EXPECT_EQ(PendingDeletions(), (std::vector<std::string>{aside[0] + "\\Owner.exe", aside[0]}));
    EXPECT_TRUE(Contains(log.Text(), "moved out into " + aside[0])) << log.Text();
    EXPECT_FALSE(AnyLeft(removals.All()));
    EXPECT_FALSE(AnyScheduled(removals.All()));
}

// The rows "...InProgramFiles" remove the folder as the run removes one in
// Program Files (InUse::MayWaitForRestart), the others as one elsewhere: only
// there would the walk's question let a file in use wait for the restart. They
// show that the running file is moved out all the same, or left where it is
// beside a file that stays, and never left in its folder for the restart.
INSTANTIATE_TEST_SUITE_P(Volumes, OwnFile,
                         ::testing::Values(MoveCase{"sameVolume", false, InUse::Stays, false},
                                           MoveCase{"sameVolumeInProgramFiles", false, InUse::MayWaitForRestart, false},
                                           MoveCase{"otherVolume", true, InUse::Stays, false},
                                           MoveCase{"otherVolumeInProgramFiles", true, InUse::MayWaitForRestart, false},
                                           MoveCase{"otherVolumeWhoseRootUsersMayChange", true, InUse::Stays, false, true},
                                           MoveCase{"besideAFileThatStays", false, InUse::Stays, true},
                                           MoveCase{"besideAFileThatStaysInProgramFiles", false,
                                                    InUse::MayWaitForRestart, true}),
                         ByLabel());

// Where nothing can be left for deletion at the restart (the system's list of
// them is no list), the program's own file is not moved out to stay there for
// good: it stays in its folder, as a file in use, and counts as left.
TEST_F(OwnFileOnly, StaysWhereItIsWhenItsDeletionCannotWaitForTheRestart) {
    const std::string own = std::string(kFolder) + "\\bin\\Owner.exe";
    StartProgramAt(own, "TOwnFileUnlisted");
    const Uninstaller uninstaller = RunningFrom(own);
    const DWORD notAList = 1;
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                              "PendingFileRenameOperations", REG_DWORD, &notAList, sizeof notAList),
              ERROR_SUCCESS);

    RunLog log;
    Removals removals(log);
    RemoveWithUninstaller(InUse::MayWaitForRestart, removals, uninstaller);

    EXPECT_TRUE(PathExists(own));
    EXPECT_TRUE(Contains(log.Text(), "the uninstaller's own file: not moved out, Windows error")) << log.Text();
    EXPECT_TRUE(AnyLeft(removals.All()));
    EXPECT_FALSE(AnyScheduled(removals.All()));
    WIN32_FIND_DATAA found;
    const UniqueFind aside(FindFirstFileA((WindowsDirectory() + "\\Temp\\Uninst-*").c_str(), &found));
    EXPECT_FALSE(aside) << "a folder was made for it and stays: " << found.cFileName;
}

// Another program running from the folder, and a file held open there, are
// files in use like any other: only the running program's own file is moved.
TEST_F(OwnFileOnly, AnotherRunningProgramOfTheFolderIsAFileInUse) {
    const std::string other = std::string(kFolder) + "\\Other.exe";
    const std::string held = std::string(kFolder) + "\\held.dat";
    WriteTextFile(held, "in use");
    running.push_back(StartFileHolder(held));
    StartProgramAt(other, "TOwnFileOther");
    // The uninstaller's own file lies elsewhere.
    const Uninstaller uninstaller = RunningFrom(ProgramBeside("window_owner.exe"));

    RunLog log;
    Removals removals(log);
    RemoveWithUninstaller(InUse::MayWaitForRestart, removals, uninstaller);

    EXPECT_TRUE(PathExists(other));
    EXPECT_TRUE(PathExists(held));
    EXPECT_EQ(SetAsideFolders(), std::vector<std::string>{});
    const std::vector<std::string> pending = PendingDeletions();
    EXPECT_EQ(pending.size(), 3u);
    for (const std::string& path : {other, held, std::string(kFolder)})
        EXPECT_NE(std::find(pending.begin(), pending.end(), path), pending.end()) << path << " is not scheduled";
    EXPECT_FALSE(Contains(log.Text(), "own file")) << log.Text();
    EXPECT_TRUE(AnyScheduled(removals.All()));
    EXPECT_FALSE(AnyLeft(removals.All()));
}

// A DLL planted beside the program is found by name until the search is
// restricted to the system folder. (Wine finds the DLLs it ships in its system
// folder whatever the search; a name it does not ship shows the difference.)
TEST(DllSearch, ADllBesideTheProgramIsNotLoadedOnceRestricted) {
    const std::string planted = ProgramBeside("planted_probe.dll");
    ASSERT_TRUE(CopyFileA(ProgramBeside("window_owner.exe").c_str(), planted.c_str(), FALSE));
    const ScopeExit removePlanted([&] { DeleteFileA(planted.c_str()); });
    HMODULE before = LoadLibraryA("planted_probe.dll");
    ASSERT_NE(before, nullptr) << "the planted file is not found even before: the test shows nothing";
    FreeLibrary(before);

    EXPECT_TRUE(RestrictDllSearch());
    HMODULE after = LoadLibraryA("planted_probe.dll");
    EXPECT_EQ(after, nullptr);
    if (after) FreeLibrary(after);
    EXPECT_NE(LoadLibraryA("version.dll"), nullptr) << "a DLL of the system folder is no longer found";
}

}  // namespace
