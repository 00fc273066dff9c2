#include <gtest/gtest.h>

#include "tests/support/test_names.h"
#include "uninstall/folder_paths.h"

namespace {

// Test names and the value shown beside them carry no backslash or blank.

struct GuardCase {
    const char* installDir;
    bool removable;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << TestNameOf(c.installDir); }

class Guard : public ::testing::TestWithParam<GuardCase> {};

const std::vector<std::string> kProtected = {
    "C:\\windows", "C:\\windows\\system32", "C:\\users\\root", "C:\\Program Files",
    "C:\\Program Files (x86)", "",  "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"};

TEST_P(Guard, AcceptsOnlyAProductFolder) {
    EXPECT_EQ(InstallDirIsRemovable(GetParam().installDir, kProtected), GetParam().removable)
        << GetParam().installDir;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Guard,
    ::testing::Values(
        GuardCase{"C:\\Program Files\\Tolvane 8\\", true},
        GuardCase{"C:\\Tolvane 8", true},
        GuardCase{"D:\\Apps\\QX", true},
        GuardCase{"\\\\server\\share\\Tolvane 8", true},
        GuardCase{"C:\\Program Files (x86)\\Tolvane 8\\", true},
        GuardCase{"C:\\", false},
        GuardCase{"c:/", false},
        GuardCase{"\\\\server\\share\\", false},
        GuardCase{"C:\\Windows\\", false},
        GuardCase{"C:\\WINDOWS\\System32", false},
        GuardCase{"C:\\Program Files", false},
        GuardCase{"C:\\Program Files\\", false},
        GuardCase{"C:\\users", false},
        GuardCase{"C:\\users\\root\\", false},
        GuardCase{"C:\\users\\root\\AppData", false},
        GuardCase{"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", false},
        GuardCase{"C:\\Program Files\\Tolvane 8\\..", false},
        GuardCase{"C:\\Program Files\\.\\", false},
        GuardCase{"C:\\Windows.", false},
        GuardCase{"\\\\?\\C:\\Windows", false},
        GuardCase{" C:\\Tolvane 8", false},
        GuardCase{"Tolvane 8", false},
        GuardCase{"", false}),
    [](const auto& info) { return std::to_string(info.index) + "_" + TestNameOf(info.param.installDir); });

}  // namespace
