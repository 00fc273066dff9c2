// The installation folder's path judged before anything is removed: which
// folders the guard refuses, and when a folder is reached by its spelling.
#include <gtest/gtest.h>

#include "tests/support/test_names.h"
#include "uninstall/folder_paths.h"

namespace {

// Test names and the value shown beside them carry no backslash or blank.

struct GuardCase {
    // As an installation record might spell it: either slash, with or without one at the end.
    const char* installDir;
    bool removable;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << TestNameOf(c.installDir); }

class Guard : public ::testing::TestWithParam<GuardCase> {};

// Mixed forms on purpose: most without a trailing backslash, the last with one, and an empty entry
// as for a folder that could not be found. The accepted cases show that the empty entry doesn't
// match every path.
const std::vector<std::string> kProtected = {
    "C:\\windows", "C:\\windows\\system32", "C:\\users\\root", "C:\\Program Files",
    "C:\\Program Files (x86)", "",  "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"};

TEST_P(Guard, AcceptsOnlyAProductFolder) {
    EXPECT_EQ(InstallDirSpellingIsRemovable(GetParam().installDir, kProtected), GetParam().removable)
        << GetParam().installDir;
}

// The refused spellings cover the ways to name a folder too many: drive and share roots, other
// case, a ".." that leads back to "C:\Program Files", a final dot that Windows drops, the "\\?\"
// prefix, a leading blank, and a relative or empty path. The index in each test name keeps names
// unique where two paths differ only in characters the name can't show.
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
    {L"C:\\USERS\\ANN\\", L"C:\\USERS\\ANN\\"},          // where its spelling says
    {L"C:\\USERS\\BOB\\", L"D:\\MOVED\\BOB\\"},          // moved by an administrator, a link left behind
    {L"C:\\USERS\\CAT\\", L""},                          // its real path could not be had
    {L"C:\\USERS\\BOB\\NESTED\\", L"E:\\NESTED\\"},      // a profile inside another: the nearer one counts
    {L"C:\\USERS\\DAN", L"G:\\DAN\\"},                   // not a folder's form: counts for nothing
    {L"C:\\USERS\\EVE\\", L"F:\\EVE"},                   // its real path not a folder's form
};

// Paths are wide strings here, because converting them to a code page could make different names
// equal.
struct ReachedCase {
    const char* label;
    // Empty when it could not be found out; such a case expects false, even against an equally
    // empty spelling.
    const wchar_t* real;     // the path the handle is really reached by
    const wchar_t* spelled;  // the path the top was opened by
    bool reached;
};
void PrintTo(const ReachedCase& c, std::ostream* os) { *os << c.label; }

class Reached : public ::testing::TestWithParam<ReachedCase> {};

// Outside the profiles, both paths must be equal. Inside one, the profile's spelled start is
// replaced by its real path and the rest must match: "C:\USERS\BOB\START\TOLVANE 8\" must really
// be "D:\MOVED\BOB\START\TOLVANE 8\", and its own spelling no longer counts as reached.
TEST_P(Reached, OnlyBySpellingOrBehindAProfilesOwnLink) {
    EXPECT_EQ(IsReachedAsSpelled(GetParam().real, GetParam().spelled, kProfiles), GetParam().reached);
}

// Several cases guard the trailing backslash that makes a prefix end at a whole name. If the entry
// "C:\USERS\DAN" counted, it would claim "C:\USERS\DANA\"; joined to "F:\EVE", the rest would give
// "F:\EVETOLVANE 8\", which is expected to fail. Of two profiles that both match, the longer
// spelling decides, so NESTED leads to E: and not to a folder under BOB's real path. The question
// mark case matters because letters missing from a code page turn into "?" on conversion, which
// would make unrelated names compare equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reached,
    ::testing::Values(
        ReachedCase{"asSpelled", L"C:\\TOLVANE 8\\", L"C:\\TOLVANE 8\\", true},
        ReachedCase{"throughALinkAbove", L"C:\\OTHER\\TOLVANE 8\\", L"C:\\APPS\\TOLVANE 8\\", false},
        ReachedCase{"sameNameElsewhere", L"D:\\TOLVANE 8\\", L"C:\\TOLVANE 8\\", false},
        ReachedCase{"realUnknown", L"", L"C:\\TOLVANE 8\\", false},
        ReachedCase{"spellingUnknown", L"C:\\TOLVANE 8\\", L"", false},
        ReachedCase{"bothUnknown", L"", L"", false},
        ReachedCase{"insideAProfileAsSpelled", L"C:\\USERS\\ANN\\START\\TOLVANE 8\\",
                    L"C:\\USERS\\ANN\\START\\TOLVANE 8\\", true},
        ReachedCase{"insideAProfileThroughALinkBelowIt", L"C:\\ELSEWHERE\\TOLVANE 8\\",
                    L"C:\\USERS\\ANN\\START\\TOLVANE 8\\", false},
        ReachedCase{"behindAMovedProfile", L"D:\\MOVED\\BOB\\START\\TOLVANE 8\\",
                    L"C:\\USERS\\BOB\\START\\TOLVANE 8\\", true},
        ReachedCase{"behindAMovedProfileByItsSpelling", L"C:\\USERS\\BOB\\START\\TOLVANE 8\\",
                    L"C:\\USERS\\BOB\\START\\TOLVANE 8\\", false},
        ReachedCase{"behindAMovedProfileThroughALinkBelowIt", L"D:\\MOVED\\BOB\\ELSEWHERE\\TOLVANE 8\\",
                    L"C:\\USERS\\BOB\\START\\TOLVANE 8\\", false},
        ReachedCase{"theMovedProfileItself", L"D:\\MOVED\\BOB\\", L"C:\\USERS\\BOB\\", true},
        ReachedCase{"behindAProfileOfUnknownPath", L"C:\\USERS\\CAT\\TOLVANE 8\\", L"C:\\USERS\\CAT\\TOLVANE 8\\",
                    false},
        ReachedCase{"behindTheNearerOfTwoProfiles", L"E:\\NESTED\\TOLVANE 8\\",
                    L"C:\\USERS\\BOB\\NESTED\\TOLVANE 8\\", true},
        ReachedCase{"notBehindTheFartherOfTwoProfiles", L"D:\\MOVED\\BOB\\NESTED\\TOLVANE 8\\",
                    L"C:\\USERS\\BOB\\NESTED\\TOLVANE 8\\", false},
        ReachedCase{"aNameThatOnlyStartsLikeAProfile", L"C:\\USERS\\BOBBY\\TOLVANE 8\\",
                    L"C:\\USERS\\BOBBY\\TOLVANE 8\\", true},
        // Letters a code page best-fits, or lacks, are other letters: no look-alike is the same.
        ReachedCase{"fullwidthBackslashIsNoSeparator", L"C:\\APPS\uFF3CTOLVANE 8\\", L"C:\\APPS\\TOLVANE 8\\",
                    false},
        ReachedCase{"fullwidthLettersAreOtherLetters", L"C:\\\uFF34\uFF2F\uFF2C\uFF36\uFF21\uFF2E\uFF25 8\\",
                    L"C:\\TOLVANE 8\\", false},
        ReachedCase{"lettersOutsideTheCodePageAreNoQuestionMarks", L"C:\\USERS\\\u0418\u0412\u0410\u041D\\",
                    L"C:\\USERS\\????\\", false},
        ReachedCase{"differentLettersOutsideTheCodePage", L"C:\\\u6771\u4EAC\\TOLVANE 8\\",
                    L"C:\\\u5927\u962A\\TOLVANE 8\\", false},
        ReachedCase{"lettersOutsideTheCodePageAsSpelled", L"C:\\\u6771\u4EAC\\TOLVANE 8\\",
                    L"C:\\\u6771\u4EAC\\TOLVANE 8\\", true},
        ReachedCase{"behindAMovedProfileOnlyWithTheSameRest", L"D:\\MOVED\\BOB\\START\uFF3CTOLVANE 8\\",
                    L"C:\\USERS\\BOB\\START\\TOLVANE 8\\", false},
        ReachedCase{"noBackslashAtTheEnd", L"C:\\TOLVANE 8", L"C:\\TOLVANE 8", false},
        ReachedCase{"behindAProfileSpelledWithoutBackslash", L"C:\\USERS\\DANA\\TOLVANE 8\\",
                    L"C:\\USERS\\DANA\\TOLVANE 8\\", true},
        ReachedCase{"behindAProfileWhoseRealPathHasNoBackslash", L"F:\\EVETOLVANE 8\\",
                    L"C:\\USERS\\EVE\\TOLVANE 8\\", false}),
    ByLabel());

}  // namespace
