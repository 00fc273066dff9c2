#include <gtest/gtest.h>

#include "tests/support/test_names.h"

#include "uninstall/folder_paths.h"

namespace {

TEST(AppendCharIfMissing, AppendsOnlyWhenTheLastCharacterDiffers) {
    struct Case { std::string in, out; };
    for (const Case& c : {Case{"C:\\x", "C:\\x\\"}, Case{"C:\\x\\", "C:\\x\\"},
                          Case{"C:\\x\\\\", "C:\\x\\\\"}, Case{"", ""}, Case{"x/", "x/\\"}}) {
        std::string s = c.in;
        AppendCharIfMissing('\\', s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

struct CanonCase {
    const char* in;
    const char* out;  // "" when refused
};
// Test names and the value shown beside them carry no backslash or blank.
std::string Sanitized(const std::string& text) { return TestNameOf(text); }

void PrintTo(const CanonCase& c, std::ostream* os) { *os << Sanitized(c.in); }


class Canonical : public ::testing::TestWithParam<CanonCase> {};

TEST_P(Canonical, GivesOneSpellingOrRefuses) {
    EXPECT_EQ(CanonicalFolderPath(GetParam().in), GetParam().out) << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Canonical,
    ::testing::Values(
        CanonCase{"C:\\Program Files\\Tolvane 8", "C:\\Program Files\\Tolvane 8\\"},
        CanonCase{"c:/a//b/", "C:\\a\\b\\"},
        CanonCase{"C:\\a\\.\\b\\..\\c", "C:\\a\\c\\"},
        CanonCase{"C:\\a\\..\\..\\..", "C:\\"},
        CanonCase{"C:\\Windows. \\", "C:\\Windows\\"},
        CanonCase{"C:\\", "C:\\"},
        CanonCase{"\\\\server\\share\\x", "\\\\server\\share\\x\\"},
        CanonCase{"\\\\?\\C:\\x", "C:\\x\\"},
        CanonCase{"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x\\"},
        CanonCase{"\\\\.\\C:\\x", ""},
        CanonCase{"\\\\?\\GLOBALROOT\\Device\\x", ""},
        CanonCase{"\\\\?\\unix\\tmp", ""},
        CanonCase{"\\\\server", ""},
        CanonCase{"C:", ""},
        CanonCase{"C:relative", ""},
        CanonCase{"\\rooted", ""},
        CanonCase{"relative\\x", ""},
        CanonCase{"", ""},
        CanonCase{" C:\\x", ""},
        CanonCase{"C:\\a:stream", ""},
        CanonCase{"C:\\a*", ""},
        CanonCase{"C:\\a\\...\\b", ""}),
    [](const auto& info) { return std::to_string(info.index) + "_" + Sanitized(info.param.in); });

struct GuardCase {
    const char* installDir;
    bool removable;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << Sanitized(c.installDir); }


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
    [](const auto& info) { return std::to_string(info.index) + "_" + Sanitized(info.param.installDir); });

TEST(SameOrInside, ComparesWholeNamesIgnoringCase) {
    EXPECT_TRUE(IsSameOrInside("C:\\A\\B\\", "c:\\a\\"));
    EXPECT_TRUE(IsSameOrInside("C:\\A\\", "C:\\a\\"));
    EXPECT_FALSE(IsSameOrInside("C:\\AB\\", "C:\\A\\"));
    EXPECT_FALSE(IsSameOrInside("C:\\A\\", "C:\\A\\B\\"));
    EXPECT_FALSE(IsSameOrInside("C:\\A\\", ""));
}

}  // namespace
