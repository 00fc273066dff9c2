// Text helpers: command-line splitting, the program a command line starts,
// blanks, and the application title made from the file name.
#include <gtest/gtest.h>

#include <set>

#include "platform/text.h"
#include "tests/support/blanks.h"
#include "tests/support/test_names.h"

namespace {

using Args = std::vector<std::string>;

// The program's path is the first expected element. An empty line gives an empty list, so code
// that uses the result must check before it reads the first element.
struct SplitCase {
    const char* label;
    std::string line;
    Args expected;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }


class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, SplitsAsTheRunTimeLibraryDoes) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().expected);
}

// Quotes group text and vanish, also inside an argument: a"b c"d becomes "ab cd". A pair with
// nothing in it yields no argument, so the ones after it move up, but a quoted blank is kept as "
// ". An unclosed quote runs to the end of the line. Control bytes separate like blanks, while 0xA0
// and 0xFF are ordinary. The last line is built with its length of 7, so that " x" really follows
// the NUL and is shown to be ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(
        SplitCase{"programOnly", "Uninst.exe", {"Uninst.exe"}},
        SplitCase{"quotedProgram", "\"C:\\Tolvane 8\\Uninst.exe\" /y", {"C:\\Tolvane 8\\Uninst.exe", "/y"}},
        SplitCase{"runsOfControlBytes", "p\t\x01\x1f /y \n x", {"p", "/y", "x"}},
        SplitCase{"quotesGroupAndAreDropped", "p a\"b c\"d", {"p", "ab cd"}},
        SplitCase{"emptyPairSkipped", "p \"\" /y", {"p", "/y"}},
        SplitCase{"twoEmptyPairsSkipped", "p \"\"\"\"/y", {"p", "/y"}},
        SplitCase{"emptyPairInsideKept", "p a\"\"b", {"p", "ab"}},
        SplitCase{"unclosedQuoteRunsToEnd", "p \"/y x", {"p", "/y x"}},
        SplitCase{"loneQuoteEnds", "p \"", {"p"}},
        SplitCase{"highBytesAreOrdinary", "p \xa0/y\xff", {"p", "\xa0/y\xff"}},
        SplitCase{"blankOnlyQuoted", "p \" \" /y", {"p", " ", "/y"}},
        SplitCase{"empty", "", {}},
        SplitCase{"nulEndsTheLine", std::string("p /y\0 x", 7), {"p", "/y"}}),
    ByLabel());

// The program an uninstall entry's command line starts, as the system looks
// for it: a quoted path alone, an unquoted one tried at each blank.
struct ProgramCase {
    const char* label;
    std::string line;
    Args expected;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.label; }

class Program : public ::testing::TestWithParam<ProgramCase> {};

// Comparing whole lists checks the order as well as the paths. The order matters to a caller: the
// first candidate that exists is the program that would start, even when a longer one further on
// exists too.
TEST_P(Program, TriedInTheOrderTheSystemTriesThem) {
    EXPECT_EQ(ProgramPathCandidates(GetParam().line), GetParam().expected);
}

// An unquoted line is cut at each run of blanks and once more at its end, shortest first. ".exe"
// is added when the last name has no dot: "C:\Program" gets it, "Uninst.exe" does not, and the
// candidate ending in "/x" does despite the dot earlier on. A dot in a folder's name, as in "Q.X",
// does not count. A run of blanks makes one cut but stays as it was inside the longer candidate.
// An empty quoted path gives no candidates, whatever follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Program,
    ::testing::Values(
        ProgramCase{"quoted", "\"C:\\Tolvane 8\\Uninst.exe\" /x", {"C:\\Tolvane 8\\Uninst.exe"}},
        ProgramCase{"quotedUnclosed", "\"C:\\Tolvane 8\\Uninst.exe", {"C:\\Tolvane 8\\Uninst.exe"}},
        ProgramCase{"quotedEmpty", "\"\" C:\\QX\\Uninst.exe", {}},
        ProgramCase{"unquotedAtEachBlank", "C:\\Program Files\\Tolvane 8\\Uninst.exe /x",
                    {"C:\\Program.exe", "C:\\Program Files\\Tolvane.exe", "C:\\Program Files\\Tolvane 8\\Uninst.exe",
                     "C:\\Program Files\\Tolvane 8\\Uninst.exe /x.exe"}},
        ProgramCase{"runOfBlanksOnce", "C:\\QX\\Uninst.exe \t /x", {"C:\\QX\\Uninst.exe", "C:\\QX\\Uninst.exe \t /x.exe"}},
        ProgramCase{"blanksAroundDropped", "  C:\\QX\\Uninst.exe  ", {"C:\\QX\\Uninst.exe"}},
        ProgramCase{"noDotGetsExe", "\"C:\\Q.X\\Uninst\"", {"C:\\Q.X\\Uninst.exe"}},
        ProgramCase{"blank", " \t", {}},
        ProgramCase{"nulEndsTheLine", std::string("C:\\QX\\U.exe\0 x", 14), {"C:\\QX\\U.exe"}}),
    ByLabel());

// Every byte, each checked against the list of blanks written out (which also
// settles the bytes other definitions of a blank take in: 0x7F, 0x85, 0xA0).
TEST(Blanks, OnlyCodesUpToSpaceAreBlank) {
    // 33 is the number of codes from 0 to 0x20. The loop below takes the list as its standard, so
    // the test stops here if the list is wrong.
    ASSERT_EQ(std::set<char>(kBlankBytes.begin(), kBlankBytes.end()).size(), 33u);  // none twice
    for (int c = 0; c < 256; ++c) EXPECT_EQ(IsBlank(static_cast<unsigned char>(c)), IsListedBlank(c)) << c;
    // The length of 9 is needed because the text starts with a NUL, at which a plain literal would
    // end and leave nothing to trim.
    EXPECT_EQ(TrimBlanks(std::string("\0\t C:\\x \x1f", 9)), "C:\\x");
    EXPECT_EQ(TrimBlanks("\xa0x\xa0"), "\xa0x\xa0");
    EXPECT_EQ(TrimBlanks(" \t\r\n"), "");
    EXPECT_EQ(TrimBlanks(""), "");
}

// The name starts after the last backslash and ends at its first dot, so "uNINST.v2.exe" gives
// "uninst" and the dot in the folder "x.y" plays no part. The first letter keeps its case and is
// not raised. Lowering touches ASCII letters alone: in the name of two high bytes and an X, the
// byte 0xD6 stays and the X becomes x.
TEST(Title, FileNameUpToFirstDotWithTheRestLowered) {
    EXPECT_EQ(TitleFromModulePath("C:\\Program Files\\Tolvane 8\\Uninst.exe"), "Uninst");
    EXPECT_EQ(TitleFromModulePath("C:\\x\\SETUPX.EXE"), "Setupx");
    EXPECT_EQ(TitleFromModulePath("C:\\x.y\\uNINST.v2.exe"), "uninst");
    EXPECT_EQ(TitleFromModulePath("NoDot"), "Nodot");
    EXPECT_EQ(TitleFromModulePath("C:\\x\\\xc4\xd6X.exe"), "\xc4\xd6x");
    EXPECT_EQ(TitleFromModulePath(""), "");
}

}  // namespace
