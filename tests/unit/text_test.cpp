#include <gtest/gtest.h>

#include <set>

#include "platform/text.h"
#include "tests/support/test_names.h"

namespace {

using Args = std::vector<std::string>;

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

// Every blank byte, written out one by one: NUL, the control codes 1..31, the space.
const std::string kBlankBytes("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                              "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ", 33);

TEST(Blanks, OnlyCodesUpToSpaceAreBlank) {
    ASSERT_EQ(std::set<char>(kBlankBytes.begin(), kBlankBytes.end()).size(), 33u);  // none twice
    for (int c = 0; c < 256; ++c) {
        const bool listed = kBlankBytes.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(IsBlank(static_cast<unsigned char>(c)), listed) << c;
    }
    // The bytes other definitions of a blank take in: none of them is one here.
    for (int c : {0x21, 0x7F, 0x85, 0xA0, 0xFF}) EXPECT_FALSE(IsBlank(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(TrimBlanks(std::string("\0\t C:\\x \x1f", 9)), "C:\\x");
    EXPECT_EQ(TrimBlanks("\xa0x\xa0"), "\xa0x\xa0");
    EXPECT_EQ(TrimBlanks(" \t\r\n"), "");
    EXPECT_EQ(TrimBlanks(""), "");
}

TEST(Title, FileNameUpToFirstDotWithTheRestLowered) {
    EXPECT_EQ(TitleFromModulePath("C:\\Program Files\\Tolvane 8\\Uninst.exe"), "Uninst");
    EXPECT_EQ(TitleFromModulePath("C:\\x\\SETUPX.EXE"), "Setupx");
    EXPECT_EQ(TitleFromModulePath("C:\\x.y\\uNINST.v2.exe"), "uninst");
    EXPECT_EQ(TitleFromModulePath("NoDot"), "Nodot");
    EXPECT_EQ(TitleFromModulePath("C:\\x\\\xc4\xd6X.exe"), "\xc4\xd6x");
    EXPECT_EQ(TitleFromModulePath(""), "");
}

}  // namespace
