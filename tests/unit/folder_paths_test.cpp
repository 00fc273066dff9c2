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
    EXPECT_EQ(InstallDirSpellingIsRemovable(GetParam().installDir, kProtected), GetParam().removable)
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

// Spellings as the system folds them: upper case, canonical, a trailing backslash.
const std::vector<ProfileRoot> kProfiles = {
    {"C:\\USERS\\ANN\\", "C:\\USERS\\ANN\\"},          // where its spelling says
    {"C:\\USERS\\BOB\\", "D:\\MOVED\\BOB\\"},          // moved by an administrator, a link left behind
    {"C:\\USERS\\CAT\\", ""},                          // its real path could not be had
    {"C:\\USERS\\BOB\\NESTED\\", "E:\\NESTED\\"},      // a profile inside another: the nearer one counts
};

struct ReachedCase {
    const char* label;
    const char* real;     // the path the handle is really reached by
    const char* spelled;  // the path the top was opened by
    bool reached;
};
void PrintTo(const ReachedCase& c, std::ostream* os) { *os << c.label; }

class Reached : public ::testing::TestWithParam<ReachedCase> {};

TEST_P(Reached, OnlyBySpellingOrBehindAProfilesOwnLink) {
    EXPECT_EQ(IsReachedAsSpelled(GetParam().real, GetParam().spelled, kProfiles), GetParam().reached);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reached,
    ::testing::Values(
        ReachedCase{"asSpelled", "C:\\TOLVANE 8\\", "C:\\TOLVANE 8\\", true},
        ReachedCase{"throughALinkAbove", "C:\\OTHER\\TOLVANE 8\\", "C:\\APPS\\TOLVANE 8\\", false},
        ReachedCase{"sameNameElsewhere", "D:\\TOLVANE 8\\", "C:\\TOLVANE 8\\", false},
        ReachedCase{"realUnknown", "", "C:\\TOLVANE 8\\", false},
        ReachedCase{"spellingUnknown", "C:\\TOLVANE 8\\", "", false},
        ReachedCase{"bothUnknown", "", "", false},
        ReachedCase{"insideAProfileAsSpelled", "C:\\USERS\\ANN\\START\\TOLVANE 8\\",
                    "C:\\USERS\\ANN\\START\\TOLVANE 8\\", true},
        ReachedCase{"insideAProfileThroughALinkBelowIt", "C:\\ELSEWHERE\\TOLVANE 8\\",
                    "C:\\USERS\\ANN\\START\\TOLVANE 8\\", false},
        ReachedCase{"behindAMovedProfile", "D:\\MOVED\\BOB\\START\\TOLVANE 8\\",
                    "C:\\USERS\\BOB\\START\\TOLVANE 8\\", true},
        ReachedCase{"behindAMovedProfileByItsSpelling", "C:\\USERS\\BOB\\START\\TOLVANE 8\\",
                    "C:\\USERS\\BOB\\START\\TOLVANE 8\\", false},
        ReachedCase{"behindAMovedProfileThroughALinkBelowIt", "D:\\MOVED\\BOB\\ELSEWHERE\\TOLVANE 8\\",
                    "C:\\USERS\\BOB\\START\\TOLVANE 8\\", false},
        ReachedCase{"theMovedProfileItself", "D:\\MOVED\\BOB\\", "C:\\USERS\\BOB\\", true},
        ReachedCase{"behindAProfileOfUnknownPath", "C:\\USERS\\CAT\\TOLVANE 8\\", "C:\\USERS\\CAT\\TOLVANE 8\\",
                    false},
        ReachedCase{"behindTheNearerOfTwoProfiles", "E:\\NESTED\\TOLVANE 8\\",
                    "C:\\USERS\\BOB\\NESTED\\TOLVANE 8\\", true},
        ReachedCase{"notBehindTheFartherOfTwoProfiles", "D:\\MOVED\\BOB\\NESTED\\TOLVANE 8\\",
                    "C:\\USERS\\BOB\\NESTED\\TOLVANE 8\\", false},
        ReachedCase{"aNameThatOnlyStartsLikeAProfile", "C:\\USERS\\BOBBY\\TOLVANE 8\\",
                    "C:\\USERS\\BOBBY\\TOLVANE 8\\", true}),
    ByLabel());

}  // namespace
