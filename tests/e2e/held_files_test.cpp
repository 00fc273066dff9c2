// Files held for a moment: another program (a virus scanner, the search
// indexer, the shell) holds a file of the product open, sharing its deletion,
// while the run removes it. The file is deleted, but where the system offers no
// POSIX deletion (Wine 8; Windows before 10 1809, or off NTFS) its name stays
// until that program lets go, and its folder cannot go before.
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>

#include "platform/files.h"
#include "uninstall_fixture.h"
#include "../support/test_names.h"

namespace {

// Whether a deleted name leaves its folder at once, even while another handle
// holds it open sharing its deletion (POSIX deletion, as the run asks for it).
bool NamesLeaveAtOnce() {
    const std::string probe = "C:\\held-files-probe.tmp";
    WriteTextFile(probe, "");
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    bool gone = false;
    {
        const UniqueFile holder(CreateFileA(probe.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
        {
            const UniqueFile file(CreateFileA(probe.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
            DeleteWhenClosed(file.get());
        }
        gone = !PathExists(probe);
    }
    DeleteFileA(probe.c_str());
    return gone;
}

struct HeldCase {
    const char* label;
    const char* installDir;  // "" keeps the planted folder in Program Files
    bool groupShortcut;      // the held file is the Start-menu group's shortcut, else one of the installation folder
    bool letsGo;             // 300 ms after the run deleted its neighbour; otherwise never
    DWORD exitCode;          // when it never lets go and its name stays
    bool scheduled;          // then its folders wait for the restart
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.label; }

class HeldFiles : public Uninstall, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldFiles, HeldAMomentEverythingGoesHeldForEverTheUsualRulesApply) {
    const HeldCase& c = GetParam();
    if (*c.installDir) InstallAt(c.installDir);
    const std::string folder = c.groupShortcut ? layout.programsDir + "\\Tolvane 8" : layout.installDir + "\\data";
    const std::string held = folder + (c.groupShortcut ? "\\Tolvane 8.lnk" : "\\held.dat");
    const std::string neighbour = folder + (c.groupShortcut ? "\\Readme.lnk" : "\\first.dat");
    if (!c.groupShortcut) WriteTextFile(held, "scanned");
    WriteTextFile(neighbour, "deleted with it");
    std::vector<StartedProcess> holder;
    holder.push_back(StartSharingHolder(held, c.letsGo ? neighbour : "", 300));
    // Where the name leaves at once, nothing stays for a holder to keep.
    const bool stays = !c.letsGo && !NamesLeaveAtOnce();

    const ULONGLONG start = GetTickCount64();
    const RunResult result = Run("/quiet", {Answer::None});
    std::cout << c.label << ": the run took " << GetTickCount64() - start << " ms\n";
    holder.clear();  // the holder lets go (or is ended): its file's name goes

    EXPECT_EQ(result.exitCode, stays ? c.exitCode : kSuccess);
    EXPECT_FALSE(PathExists(held));
    const std::vector<std::string> restart =
        stays && c.scheduled ? std::vector<std::string>{folder, layout.installDir} : std::vector<std::string>{};
    EXPECT_EQ(PendingDeletions(), restart);
    if (!stays) {
        ExpectAllProductTracesGone();
        EXPECT_FALSE(PathExists(layout.installDir));
    } else {
        const std::string top = c.groupShortcut ? folder : layout.installDir;
        ExpectTraces([&](const Trace& t) { return t.path == top || (!c.scheduled && IsRegistration(t)); });
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldFiles,
    ::testing::Values(
        HeldCase{"programFilesLetsGo", "", false, true, kSuccess, false},
        HeldCase{"outsideProgramFilesLetsGo", "C:\\QX8", false, true, kSuccess, false},
        HeldCase{"groupShortcutLetsGo", "", true, true, kSuccess, false},
        // Never let go: a folder kept only by names pending deletion counts as
        // in use; under Program Files it waits for the restart, elsewhere it stays.
        HeldCase{"programFilesNeverLetsGo", "", false, false, kRestart, true},
        HeldCase{"outsideProgramFilesNeverLetsGo", "C:\\QX8", false, false, kFatal, false},
        HeldCase{"groupShortcutNeverLetsGo", "", true, false, kFatal, false}),
    ByLabel());

}  // namespace
