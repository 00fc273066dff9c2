// The stack guard's runtime that every program of the build carries
// (platform/stack_guard.cpp): a copy past the end of a buffer on the stack, or
// plain writes over the guard, end the program at once with
// STATUS_STACK_BUFFER_OVERRUN; a program that stays within its buffer runs on.
#include <windows.h>

#include <gtest/gtest.h>

#include "tools/session.h"

namespace {

struct OverrunCase {
    const char* how;
    DWORD exitCode;
};

void PrintTo(const OverrunCase& c, std::ostream* os) { *os << c.how; }

class Overrun : public testing::TestWithParam<OverrunCase> {};

TEST_P(Overrun, EndsTheProgramAtOnce) {
    const OverrunCase& c = GetParam();
    const RunResult result = RunProgram(ProgramBeside("overrun.exe"), c.how, {Answer::None});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << std::hex << "exit code 0x" << result.exitCode;
    EXPECT_TRUE(result.dialogs.empty()) << "it showed " << result.dialogs.front().text;
}

INSTANTIATE_TEST_SUITE_P(StackGuard, Overrun,
                         testing::Values(OverrunCase{"copy", static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN)},
                                         OverrunCase{"stack", static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN)},
                                         OverrunCase{"none", 0}),
                         [](const testing::TestParamInfo<OverrunCase>& info) { return std::string(info.param.how); });

}  // namespace
