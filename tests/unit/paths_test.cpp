// Path helpers: trailing backslashes, the long-path prefix, parents, entry
// names, the one canonical spelling, and same-or-inside comparisons.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/support/test_names.h"

namespace {

// Removal takes off one backslash, not the whole run: two at the end leave one. A forward slash
// does not count as a backslash, so "x/" gains one and loses nothing. A drive's root keeps its
// backslash, because "C:" alone would mean the current folder on that drive. Empty text stays
// empty in both directions.
TEST(TrailingBackslash, AddedOnlyWhenMissingAndTakenOffAboveARoot) {
    struct Case { std::string in, with, without; };
    for (const Case& c : {Case{"C:\\x", "C:\\x\\", "C:\\x"}, Case{"C:\\x\\", "C:\\x\\", "C:\\x"},
                          Case{"C:\\x\\\\", "C:\\x\\\\", "C:\\x\\"}, Case{"", "", ""},
                          Case{"x/", "x/\\", "x/"}, Case{"C:\\", "C:\\", "C:\\"}, Case{"C:", "C:\\", "C:"}}) {
        EXPECT_EQ(WithTrailingBackslash(c.in), c.with) << c.in;
        EXPECT_EQ(WithoutTrailingBackslash(c.in), c.without) << c.in;
        // Copying each char into a wchar_t is a correct conversion here because the inputs are
        // plain ASCII. It lets one table hold the narrow and the wide overload to the same
        // results.
        const std::wstring wide(c.in.begin(), c.in.end());
        EXPECT_EQ(WithTrailingBackslash(wide), std::wstring(c.with.begin(), c.with.end())) << c.in;
        EXPECT_EQ(WithoutTrailingBackslash(wide), std::wstring(c.without.begin(), c.without.end())) << c.in;
    }
}

// Either kind of slash and either letter case is recognised in the prefix. For a share the part up
// to UNC is replaced by two separators of the kind the path uses, so "//?/unc/server" written with
// backslashes and a slash still gives a usable share path.
TEST(LongPathPrefix, IsTakenOffADrivesOrShareAndPutOnAgain) {
    struct Case { std::string prefixed, plain; };
    for (const Case& c : {Case{"\\\\?\\C:\\x", "C:\\x"}, Case{"//?/c:/x", "c:/x"},
                          Case{"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x"},
                          Case{"\\\\?\\unc/server", "\\\\server"}}) {
        EXPECT_EQ(WithoutLongPathPrefix(c.prefixed), c.plain) << c.prefixed;
    }
    // Device paths and paths without the prefix stay as they are.
    for (const std::string path : {"\\\\?\\GLOBALROOT\\Device\\x", "\\\\?\\Volume{1}\\x", "\\\\?\\UNC\\",
                                   "\\\\?\\C:", "\\\\.\\C:\\x", "C:\\x", ""})
        EXPECT_EQ(WithoutLongPathPrefix(path), path) << path;
    // Putting the prefix on is checked for wide text. A share loses its two leading backslashes to
    // the longer prefix: \\server becomes \\?\UNC\server, not \\?\\\server.
    struct Put { std::wstring plain, prefixed; };
    for (const Put& c : {Put{L"C:\\x", L"\\\\?\\C:\\x"},
                         Put{L"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
                         // Already behind the prefix: never a second one.
                         Put{L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
                         Put{L"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"}})
        EXPECT_EQ(WithLongPathPrefix(c.plain), c.prefixed) << std::string(c.plain.begin(), c.plain.end());
}

// Paths go in and come out with their trailing backslash. A root is its own parent, so a loop that
// climbs with this must stop when the result equals what it passed in, or it would run forever.
// "\a\" also comes back unchanged, and the parent of a folder directly under a share is the share
// itself.
TEST(ParentOf, IsTheFolderAboveUpToTheRoot) {
    EXPECT_EQ(ParentOf("C:\\a\\b\\"), "C:\\a\\");
    EXPECT_EQ(ParentOf("C:\\a\\"), "C:\\");
    EXPECT_EQ(ParentOf("C:\\"), "C:\\");
    EXPECT_EQ(ParentOf("\\a\\"), "\\a\\");
    EXPECT_EQ(ParentOf("\\\\server\\share\\a\\"), "\\\\server\\share\\");
}

// The two answers are independent: "." and ".." pass as entry names and are reported by the second
// function, so code that walks a folder has to ask both. "..a" is an ordinary name. A slash of
// either kind, a colon or an embedded NUL disqualifies a name, as it could lead to something other
// than the entry itself.
TEST(EntryNames, OpenOnlyTheEntryItself) {
    struct Case { std::wstring name; bool entry, dots; };
    for (const Case& c : {Case{L"a", true, false}, Case{L"a.txt", true, false}, Case{L"..a", true, false},
                          Case{L".", true, true}, Case{L"..", true, true}, Case{L"", false, false},
                          Case{L"a\\b", false, false}, Case{L"a/b", false, false}, Case{L"a:s", false, false},
                          Case{std::wstring(L"a\0b", 3), false, false}}) {
        // The length is passed along, so the NUL in the middle of the last name is seen. Read as a
        // terminated string that name would be just "a" and be accepted.
        EXPECT_EQ(IsEntryName(c.name.data(), c.name.size()), c.entry) << c.name.size();
        EXPECT_EQ(IsDotOrDotDot(c.name.data(), c.name.size()), c.dots) << c.name.size();
    }
}

struct CanonCase {
    const char* in;
    const char* out;  // "" when refused
};
// Test names and the value shown beside them carry no backslash or blank.

void PrintTo(const CanonCase& c, std::ostream* os) { *os << TestNameOf(c.in); }

class Canonical : public ::testing::TestWithParam<CanonCase> {};

// Refusal is reported as an empty string with no separate flag, so a caller must test for it
// before joining anything to the result. The comparison is exact: accepted paths keep the case of
// their names, while the drive letter is raised.
TEST_P(Canonical, GivesOneSpellingOrRefuses) {
    EXPECT_EQ(CanonicalFolderPath(GetParam().in), GetParam().out) << GetParam().in;
}

// ".." at the root stays there: in "C:\a\..\..\.." the first step removes a and the other two
// change nothing. Dots and blanks ending a name are dropped, as Windows does, so "Windows. "
// becomes "Windows", but a name of three dots is refused. Relative, drive-relative and device
// paths are refused too. The index in each test name keeps names unique, as GoogleTest requires,
// even if two inputs give the same text.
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
    [](const auto& info) { return std::to_string(info.index) + "_" + TestNameOf(info.param.in); });

// The path comes first, the folder second. The folder's trailing backslash is what marks the end
// of a name: "C:\A\" is no beginning of "C:\AB\", though "C:\A" would be. An empty folder contains
// nothing, although empty text begins every path.
TEST(SameOrInside, ComparesWholeNamesIgnoringCase) {
    EXPECT_TRUE(IsSameOrInside("C:\\A\\B\\", "c:\\a\\"));
    EXPECT_TRUE(IsSameOrInside("C:\\A\\", "C:\\a\\"));
    EXPECT_FALSE(IsSameOrInside("C:\\AB\\", "C:\\A\\"));
    EXPECT_FALSE(IsSameOrInside("C:\\A\\", "C:\\A\\B\\"));
    EXPECT_FALSE(IsSameOrInside("C:\\A\\", ""));
}

// The wide form, as the folder guard compares real long names: ASCII case aside,
// every other letter only itself (a fullwidth backslash is no separator).
TEST(SameOrInside, InWideFormComparesEveryOtherLetterAsItself) {
    EXPECT_TRUE(IsSameOrInside(std::wstring(L"C:\\A\\B\\"), L"c:\\a\\"));
    EXPECT_TRUE(IsSameOrInside(std::wstring(L"C:\\\u0418\\B\\"), L"C:\\\u0418\\"));
    // The fullwidth backslash is part of one long name here, so this folder lies beside C:\A and
    // not inside it.
    EXPECT_FALSE(IsSameOrInside(std::wstring(L"C:\\A\uFF3CB\\"), L"C:\\A\\"));
    EXPECT_FALSE(IsSameOrInside(std::wstring(L"C:\\\uFF21\\"), L"C:\\A\\"));
    // Folding beyond ASCII is not wanted: capital and small A with diaeresis count as different
    // names.
    EXPECT_FALSE(IsSameOrInside(std::wstring(L"C:\\\u00C4\\"), L"C:\\\u00E4\\"));
    // U+0141 has 0x41, the code of A, as its low byte. A comparison that narrowed each letter to a
    // byte would take the two for the same folder.
    EXPECT_FALSE(IsSameOrInside(std::wstring(L"C:\\\u0141\\"), L"C:\\\u0041\\"));
    EXPECT_FALSE(IsSameOrInside(std::wstring(L"C:\\A\\"), L"C:\\A\\B\\"));
    EXPECT_FALSE(IsSameOrInside(std::wstring(L"C:\\A\\"), L""));
}

}  // namespace
