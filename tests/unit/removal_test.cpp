// What became of each removal: the log's lines made from it, and what counts
// as left or scheduled for the run's outcome.
#include <gtest/gtest.h>

#include "uninstall/removal.h"
#include "uninstall/run_log.h"
#include "tests/support/test_names.h"

namespace {

// Both flags are false when the target is gone, was absent or was skipped. The text is compared in
// full, line ends of carriage return and line feed included.
struct LineCase {
    const char* label;
    Removal removal;
    const char* lines;  // the log's text for it
    bool left;
    bool scheduled;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

// Wraps a removal built by another helper, so it can be combined with WithNotes. The number counts
// what stays beyond the names listed: 3 gives the closing line "and 3 more", while 0 gives no such
// line.
Removal WithStays(Removal removal, std::vector<std::string> stays, int unnamed) {
    removal.stays = std::move(stays);
    removal.staysUnnamed = unnamed;
    return removal;
}

// Each note is a complete line of the log, written without the indentation and the "stays:" that
// the names from WithStays get.
Removal WithNotes(Removal removal, std::vector<std::string> notes) {
    removal.notes = std::move(notes);
    return removal;
}

class RemovalLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(RemovalLines, AreMadeFromTheOutcomeAndCountAsItSays) {
    // Adding a removal writes to this log at once, so the log is declared first and outlives the
    // collection that uses it.
    RunLog log;
    Removals removals(log);
    removals.Add(GetParam().removal);
    EXPECT_EQ(log.Text(), GetParam().lines);
    // The outcome is judged from the collected removals and not from the log's text, which is why
    // both are checked after a single Add.
    EXPECT_EQ(AnyLeft(removals.All()), GetParam().left);
    EXPECT_EQ(AnyScheduled(removals.All()), GetParam().scheduled);
}

// The two flags given to RemovalOf say whether the target was there before and whether it is there
// after, and the state afterwards decides. With true, false and error 5 the line is "removed": the
// error is not mentioned once the target is gone. With false, true and 5 it is "left, Windows
// error 5", and false, false gives "was absent". A scheduled deletion does not count as left, and
// something skipped counts as neither.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RemovalLines,
    ::testing::Values(
        LineCase{"removed", RemovalOf("C:\\a", true, false, 5), "C:\\a: removed\r\n", false, false},
        LineCase{"wasAbsent", RemovalOf("C:\\a", false, false, 2), "C:\\a: was absent\r\n", false, false},
        LineCase{"scheduled", ScheduledForRestart("C:\\a"),
                 "C:\\a: in use: scheduled for deletion at the next restart\r\n", false, true},
        LineCase{"leftByAnError", RemovalOf("C:\\a", true, true, 5), "C:\\a: left, Windows error 5\r\n", true, false},
        LineCase{"leftWithAnError", LeftWithError("C:\\a", 5), "C:\\a: left, Windows error 5\r\n", true, false},
        // Made while the run went on: there after, though not before.
        LineCase{"appearedAndStays", RemovalOf("C:\\a", false, true, 5), "C:\\a: left, Windows error 5\r\n", true,
                 false},
        LineCase{"leftForAReason", LeftBecause("C:\\a", "reached through a link"),
                 "C:\\a: reached through a link: left\r\n", true, false},
        LineCase{"skipped", SkippedBecause("user S-1", "its profile folder is a drive"),
                 "user S-1: skipped, its profile folder is a drive\r\n", false, false},
        LineCase{"leftWithWhatStays",
                 WithStays(RemovalOf("C:\\a", true, true, 32), {"C:\\a\\b.txt", "C:\\a\\c.txt"}, 3),
                 "C:\\a: left, Windows error 32\r\n  stays: C:\\a\\b.txt\r\n  stays: C:\\a\\c.txt\r\n  and 3 more\r\n",
                 true, false},
        // What explains the outcome comes under its line, in its order, before what stays.
        LineCase{"removedWithItsExplanation",
                 WithNotes(RemovalOf("C:\\a", true, false, 0), {"C:\\a: a link", "program: deleted, last"}),
                 "C:\\a: removed\r\nC:\\a: a link\r\nprogram: deleted, last\r\n", false, false},
        LineCase{"leftWithItsExplanationAndWhatStays",
                 WithNotes(WithStays(RemovalOf("C:\\a", true, true, 32), {"C:\\a\\b.txt"}, 0),
                           {"C:\\a: not left for the restart"}),
                 "C:\\a: left, Windows error 32\r\nC:\\a: not left for the restart\r\n  stays: C:\\a\\b.txt\r\n", true,
                 false}),
    ByLabel());

// Writing to the log tells nothing of the outcome: only what was added counts.
TEST(Removals, CountOnlyWhatWasAddedInTheOrderAdded) {
    RunLog log;
    Removals removals(log);
    // The line reads exactly like a failed removal but goes straight to the log, so the check
    // after it fails if the outcome is ever worked out from text.
    log.Line("C:\\a: left, Windows error 5");
    EXPECT_FALSE(AnyLeft(removals.All()));
    removals.Add(RemovalOf("C:\\b", true, false, 0));
    removals.Add(ScheduledForRestart("C:\\c"));
    // An assertion that ends the test, because the next lines index both elements and would read
    // past the end of a shorter list.
    ASSERT_EQ(removals.All().size(), 2u);
    EXPECT_EQ(removals.All()[0].target, "C:\\b");
    EXPECT_EQ(removals.All()[1].target, "C:\\c");
    // One removed and one scheduled: the run has something waiting for the restart, yet nothing
    // counts as left.
    EXPECT_TRUE(AnyScheduled(removals.All()));
    EXPECT_FALSE(AnyLeft(removals.All()));
}

}  // namespace
