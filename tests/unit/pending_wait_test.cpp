// The tree walk's waits for names pending deletion, on a fake clock: how long
// each folder waits, and what the whole run may spend.
#include <gtest/gtest.h>

#include <vector>

#include "cleanup/pending_wait.h"
#include "tests/support/test_names.h"

namespace {

constexpr std::uint64_t kNever = ~std::uint64_t{0};

// Time passes only when the wait sleeps or a retry costs some.
class FakeClock final : public WaitClock {
public:
    std::uint64_t NowMs() override { return now; }
    void SleepMs(std::uint32_t ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    std::uint64_t now = 1000;
    std::vector<std::uint32_t> sleeps;
};

struct WaitCase {
    const char* label;
    std::vector<std::uint64_t> letsGoAfterMs;  // one folder each, in turn: when its holder lets go (kNever)
    std::uint64_t retryCostMs;                 // what each retry itself takes
    std::vector<bool> removed;                 // whether each folder went
    std::vector<std::uint32_t> sleeps;         // every pause of the run, in order
    std::uint64_t spentMs;                     // what the run spent waiting and retrying
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.label; }

class PendingWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PendingWait, GrowsItsPausesAndKeepsToOneBudgetForTheRun) {
    const WaitCase& c = GetParam();
    FakeClock clock;
    PendingDeletionWait wait(clock);
    std::vector<bool> removed;
    for (const std::uint64_t letsGo : c.letsGoAfterMs) {
        const std::uint64_t start = clock.now;
        removed.push_back(wait.Retry([&] {
            clock.now += c.retryCostMs;
            return letsGo != kNever && clock.now - start >= letsGo;
        }));
    }
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(clock.sleeps, c.sleeps);
    EXPECT_EQ(wait.SpentMs(), c.spentMs);
}

using Sleeps = std::vector<std::uint32_t>;
const Sleeps kNeverLetsGo = {10, 20, 40, 80, 160, 250, 250, 250, 250, 250, 250, 190};

INSTANTIATE_TEST_SUITE_P(
    Holders, PendingWait,
    ::testing::Values(
        WaitCase{"letsGoAtOnce", {0}, 0, {true}, {10}, 10},
        WaitCase{"letsGoBetweenTwoRetries", {75}, 0, {true}, {10, 20, 40, 80}, 150},
        WaitCase{"letsGoAfter300ms", {300}, 0, {true}, {10, 20, 40, 80, 160}, 310},
        // The pauses stop growing: a second costs at most a pause more.
        WaitCase{"letsGoAfterASecond", {1000}, 0, {true}, {10, 20, 40, 80, 160, 250, 250, 250}, 1060},
        WaitCase{"neverLetsGo", {kNever}, 0, {false}, kNeverLetsGo, 2000},
        // One budget for the run: once spent, the next folder does not wait at all.
        WaitCase{"budgetSpentByOneFolder", {kNever, 0}, 0, {false, false}, kNeverLetsGo, 2000},
        WaitCase{"secondFolderGetsWhatTheFirstLeft", {1000, kNever}, 0, {true, false},
                 {10, 20, 40, 80, 160, 250, 250, 250, 10, 20, 40, 80, 160, 250, 250, 130}, 2000},
        WaitCase{"twoFoldersHeldAMoment", {300, 300}, 0, {true, true},
                 {10, 20, 40, 80, 160, 10, 20, 40, 80, 160}, 620},
        // A retry's own time counts: the budget runs out sooner (by the clock,
        // past it by at most one retry).
        WaitCase{"retriesCostTimeToo", {kNever}, 50, {false}, {10, 20, 40, 80, 160, 250, 250, 250, 250, 240}, 2050}),
    ByLabel());

}  // namespace
