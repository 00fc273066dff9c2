// The exit code of a run: from how it ended and what stayed, told only to an
// unattended run, and for errors and a run refused for another one in progress.
#include <gtest/gtest.h>

#include "uninstall/exit_codes.h"
#include "uninstall/removal.h"
#include "uninstall/run_options.h"
#include "tests/support/test_names.h"

namespace {

// What stayed after the run: nothing, something scheduled for the next restart,
// something left, or both.
enum class Stayed { Nothing, Scheduled, Left, Both };

struct EndCase {
    const char* label;
    RunEnd end;
    bool quiet;
    Stayed stayed;
    unsigned code;  // spelled here, not taken from the program, so a wrong code shows
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

std::vector<Removal> RemovalsWith(Stayed stayed) {
    std::vector<Removal> removals = {RemovalOf("C:\\gone", true, false, 0),
                                     SkippedBecause("C:\\elsewhere", "not looked at")};
    if (stayed == Stayed::Scheduled || stayed == Stayed::Both)
        removals.push_back(ScheduledForRestart("C:\\in-use"));
    if (stayed == Stayed::Left || stayed == Stayed::Both)
        removals.push_back(LeftWithError("C:\\read-only", 5));
    return removals;
}

class ExitCodes : public ::testing::TestWithParam<EndCase> {};

TEST_P(ExitCodes, TellTheOutcomeOnlyToAnUnattendedRun) {
    RunOptions options;
    options.quiet = GetParam().quiet;
    options.ask = !GetParam().quiet;
    EXPECT_EQ(ExitCodeOfRun(GetParam().end, options, RemovalsWith(GetParam().stayed)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitCodes,
    ::testing::Values(EndCase{"quietDone", RunEnd::Done, true, Stayed::Nothing, 0},
                      EndCase{"quietDoneAfterRestart", RunEnd::Done, true, Stayed::Scheduled, 3010},
                      EndCase{"quietSomethingLeft", RunEnd::Done, true, Stayed::Left, 1603},
                      EndCase{"quietLeftOutweighsScheduled", RunEnd::Done, true, Stayed::Both, 1603},
                      EndCase{"quietNotInstalled", RunEnd::NotFound, true, Stayed::Nothing, 1605},
                      EndCase{"quietUnanswered", RunEnd::Unanswered, true, Stayed::Nothing, 1602},
                      EndCase{"askedDone", RunEnd::Done, false, Stayed::Nothing, 0},
                      EndCase{"askedSomethingLeft", RunEnd::Done, false, Stayed::Both, 0},
                      EndCase{"askedNotInstalled", RunEnd::NotFound, false, Stayed::Nothing, 0},
                      EndCase{"askedRefused", RunEnd::Refused, false, Stayed::Nothing, 0},
                      EndCase{"noOneToAsk", RunEnd::Unanswered, false, Stayed::Nothing, 1602}),
    ByLabel());

TEST(ErrorExitCodes, Are1603QuietAnd1Otherwise) {
    RunOptions quiet;
    quiet.quiet = true;
    quiet.ask = false;
    EXPECT_EQ(ExitCodeOfError(quiet), 1603u);
    EXPECT_EQ(ExitCodeOfError(RunOptions{}), 1u);
}

// Without the one-run mutex: another run holds it (only a run that shows
// nothing gets this far), or it cannot be trusted (an error).
TEST(NoLockExitCodes, AreAnotherRunInProgressOrAnError) {
    RunOptions quiet;
    quiet.quiet = true;
    quiet.ask = false;
    EXPECT_EQ(ExitCodeOfNoLock(NoLock::AnotherRunHoldsIt, quiet), 1618u);
    EXPECT_EQ(ExitCodeOfNoLock(NoLock::AnotherRunHoldsIt, RunOptions{}), 1618u);
    EXPECT_EQ(ExitCodeOfNoLock(NoLock::Untrusted, quiet), 1603u);
    EXPECT_EQ(ExitCodeOfNoLock(NoLock::Untrusted, RunOptions{}), 1u);
}

}  // namespace
