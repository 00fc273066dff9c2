// The command line's switches (asking, /quiet, /log) read from the whole line.
#include <gtest/gtest.h>

#include "uninstall/run_options.h"
#include "tests/support/test_names.h"

namespace {

// Asking and being quiet are separate answers. The table uses three combinations: no switch asks,
// "/y" neither asks nor is quiet, and "/quiet" is quiet without asking. An empty logPath stands
// both for no log requested and for a request without a usable path, so a caller cannot tell these
// apart.
struct OptionsCase {
    const char* label;
    std::string line;  // the whole command line, the program's path first
    bool ask;
    bool quiet;
    std::string logPath;
};
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.label; }

class Options : public ::testing::TestWithParam<OptionsCase> {};

// The line goes in unsplit, with the program's path in front, so the parser has to split it and
// pass over that path before it looks for switches. The line is printed on failure because the
// expected values alone do not show what was parsed.
TEST_P(Options, AreReadFromTheCommandLine) {
    const RunOptions options = ParseRunOptions(GetParam().line);
    EXPECT_EQ(options.ask, GetParam().ask) << GetParam().line;
    EXPECT_EQ(options.quiet, GetParam().quiet) << GetParam().line;
    EXPECT_EQ(options.logPath, GetParam().logPath) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        // What skips the question: "/y" exactly, or /quiet in any case, first;
        // an empty pair before it is skipped, as the program splits its command line.
        OptionsCase{"none", "Uninst.exe", true, false, ""},
        OptionsCase{"slashY", "Uninst.exe /y", false, false, ""},
        OptionsCase{"slashYThenMore", "Uninst.exe /y /x", false, false, ""},
        OptionsCase{"emptyPairThenSlashY", "\"C:\\bin\\Uninst.exe\" \"\" /y", false, false, ""},
        OptionsCase{"upperY", "Uninst.exe /Y", true, false, ""},
        OptionsCase{"dashY", "Uninst.exe -y", true, false, ""},
        OptionsCase{"slashYWithBlank", "Uninst.exe \"/y \"", true, false, ""},
        OptionsCase{"slashYSecond", "Uninst.exe /x /y", true, false, ""},
        OptionsCase{"emptyPairThenOther", "Uninst.exe \"\" /q /y", true, false, ""},
        OptionsCase{"quietSecond", "Uninst.exe /norestart /quiet", true, false, ""},
        OptionsCase{"quietMixedCase", "Uninst.exe /qUiEt", false, true, ""},
        OptionsCase{"emptyPairThenQuiet", "Uninst.exe \"\" /quiet /log=a", false, true, "a"},
        // The log after /quiet, in any order and letter case.
        OptionsCase{"logEqualsSecond", "Uninst.exe /quiet /log=C:\\l\\u.log", false, true, "C:\\l\\u.log"},
        OptionsCase{"norestartThenLog", "Uninst.exe /quiet /norestart /log=C:\\u.log", false, true, "C:\\u.log"},
        OptionsCase{"upperCase", "Uninst.exe /QUIET /LOG=C:\\U.log /NORESTART", false, true, "C:\\U.log"},
        OptionsCase{"logTwoArguments", "Uninst.exe /quiet /log C:\\u.log", false, true, "C:\\u.log"},
        OptionsCase{"logTwoArgumentsLast", "Uninst.exe /quiet /norestart /Log C:\\u.log", false, true, "C:\\u.log"},
        OptionsCase{"mixedCaseLogTwoArgumentsLast", "Uninst.exe /Quiet /NoRestart /Log C:\\u.log", false, true,
                    "C:\\u.log"},
        OptionsCase{"logQuotedWithBlank", "Uninst.exe /quiet /log \"C:\\my logs\\u.log\" /norestart", false, true,
                    "C:\\my logs\\u.log"},
        OptionsCase{"logEqualsQuoted", "Uninst.exe /quiet \"/log=C:\\my logs\\u.log\"", false, true,
                    "C:\\my logs\\u.log"},
        OptionsCase{"unknownBetween", "Uninst.exe /quiet /x /l*v /log=C:\\u.log -y", false, true, "C:\\u.log"},
        OptionsCase{"lastLogWins", "Uninst.exe /quiet /log=C:\\a.log /log C:\\b.log", false, true, "C:\\b.log"},
        // No log.
        OptionsCase{"norestartOnly", "Uninst.exe /quiet /norestart", false, true, ""},
        OptionsCase{"logEqualsEmpty", "Uninst.exe /quiet /log=", false, true, ""},
        OptionsCase{"logAtTheEnd", "Uninst.exe /quiet /log", false, true, ""},
        OptionsCase{"logThenOption", "Uninst.exe /quiet /log /norestart", false, true, ""},
        OptionsCase{"logPrefixOnly", "Uninst.exe /quiet /logfile=C:\\u.log", false, true, ""},
        OptionsCase{"logWithoutQuiet", "Uninst.exe /y /log=C:\\u.log", false, false, ""},
        OptionsCase{"logFirst", "Uninst.exe /log=C:\\u.log /quiet", true, false, ""}),
    ByLabel());

}  // namespace
