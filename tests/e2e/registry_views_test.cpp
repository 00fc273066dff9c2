// The program in its registry view. On 64-bit Windows a 32-bit program's
// HKLM\Software and COM classes are those of the 32-bit view (Wow6432Node):
// there a 32-bit installer left the product's traces, and a 64-bit program may
// keep keys of the same names in the 64-bit view. The 64-bit planter writes
// both views by name; the program removes its own view's traces only.
// Also the folders of the two views as the installation folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "uninstall_fixture.h"
#include "../support/product_keys.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {

constexpr bool k32Bit = sizeof(void*) == 4;
const char* const kBits = k32Bit ? "32" : "64";

// A 32-bit installer puts the product in Program Files (x86), a 64-bit one in
// Program Files; the look-alike record of the other view names the other folder.
const std::string kX86 = "C:\\Program Files (x86)\\Tolvane 8";
const std::string kNative = "C:\\Program Files\\Tolvane 8";
const std::string kInstallDir = k32Bit ? kX86 : kNative;
const std::string kOtherDir = k32Bit ? kNative : kX86;

DWORD RunPlanter(const std::string& arguments) {
    StartedProcess planter(ProgramBeside("view_planter64.exe"), arguments);
    if (!planter.HasEnded(30000)) return 999;
    return planter.ExitCode();
}

struct Seen {
    bool present;
    bool product;
    std::string label;
};

std::vector<Seen> CheckViews() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string report = std::string(temp) + "view_planter.report";
    DeleteFileA(report.c_str());
    EXPECT_EQ(RunPlanter(std::string("check ") + kBits + " \"" + report + "\""), 0u);
    std::vector<Seen> seen;
    std::ifstream file(report);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string present, kind, label;
        std::getline(fields, present, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, label);
        seen.push_back({present == "present", kind == "product", label});
    }
    DeleteFileA(report.c_str());
    return seen;
}

class RegistryViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitUntilNoProcess("wineboot.exe"));
        ASSERT_TRUE(PathExists(ProgramBeside("view_planter64.exe"))) << "the 64-bit planter was not built";
        TearDown();
        WriteTextFile(kInstallDir + "\\QX7.exe", "the product's");
        WriteTextFile(kInstallDir + "\\data\\level.dat", "the product's");
        WriteTextFile(kOtherDir + "\\QX7.exe", "another installation's");
        ASSERT_EQ(RunPlanter(std::string("plant ") + kBits + " \"" + kInstallDir + "\" \"" + kOtherDir + "\""), 0u);
    }
    void TearDown() override {
        RunPlanter(std::string("clear ") + kBits);
        ForceRemoveTree(kInstallDir);
        ForceRemoveTree(kOtherDir);
    }
};

TEST_F(RegistryViews, TheProgramRemovesItsOwnViewsTracesAndLeavesTheOtherViews) {
    const auto before = CheckViews();
    std::size_t planted = 0;  // each trace in the product's view, and a look-alike of those kept per view
    for (const ProductKey& k : kProductKeys) planted += k.perView ? 2 : 1;
    ASSERT_EQ(before.size(), planted);
    for (const Seen& s : before) ASSERT_TRUE(s.present) << s.label << " was not planted";

    const RunResult result = RunProgram(ProgramBeside("Uninst.exe"), "/quiet", {Answer::None});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.dialogs.size(), 0u);

    for (const Seen& s : CheckViews())
        EXPECT_EQ(s.present, !s.product) << s.label << (s.product ? " is still there" : " is gone");
    EXPECT_FALSE(PathExists(kInstallDir)) << "the folder its own view's record names goes";
    EXPECT_TRUE(PathExists(kOtherDir + "\\QX7.exe")) << "the folder of the other view's record stays";
}

// The folders of both views, as the installation record: never emptied.
class FolderOfAView : public Uninstall, public ::testing::WithParamInterface<std::string> {
protected:
    static constexpr const char* kWow64Dir = "C:\\windows\\syswow64";
};

TEST_P(FolderOfAView, IsRefusedAsTheInstallationFolder) {
    const std::string folder = GetParam();
    const bool existed = PathExists(folder);  // Sysnative exists for 32-bit programs only
    const std::string neighbour = folder + "\\Tolvane-neighbour.txt";
    WriteTextFile(neighbour, "mine");
    // A file of the 32-bit system folder, planted: a prefix holds Wine's own
    // files there only where the machine runs 32-bit programs.
    const bool wow64Existed = PathExists(kWow64Dir);
    CreateDirectoryA(kWow64Dir, nullptr);
    const std::string wow64File = std::string(kWow64Dir) + "\\Tolvane-view-probe.txt";
    const ScopeExit removePlanted([&] {
        DeleteFileA(neighbour.c_str());
        DeleteFileA(wow64File.c_str());
        if (!existed) RemoveDirectoryA(folder.c_str());
        if (!wow64Existed) RemoveDirectoryA(kWow64Dir);
    });
    WriteTextFile(wow64File, "system");
    SetRecordString(folder);
    const RunResult result = Run("/y", {Answer::Ok});
    EXPECT_EQ(result.dialogs, Dialogs{kFinish});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(PathExists(neighbour));
    // Looked up by a 64-bit name, never redirected: the 32-bit system folder keeps its files.
    EXPECT_TRUE(PathExists(wow64File));
    EXPECT_TRUE(PathExists(layout.installDir + "\\QX7.exe")) << "not named by the record";
    ExpectTraces([&](const Trace& t) { return t.path.rfind(layout.installDir, 0) == 0 || IsRegistration(t); });
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderOfAView,
                         ::testing::Values("C:\\Windows\\SysWOW64", "C:\\Program Files (x86)", "C:\\Program Files",
                                           "C:\\Windows\\System32", "C:\\Windows\\Sysnative"),
                         ByText());

}  // namespace
