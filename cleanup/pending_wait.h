// The waits of a run for names pending deletion: a file deleted while another
// program holds it open sharing its deletion (a virus scanner, the search
// indexer, the shell) keeps its name until that program lets go, so its folder
// cannot go yet. Growing pauses, within one budget for the whole run. Portable
// (no windows.h): the time it reads and spends is its caller's (WaitClock).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/clock.h"

// A holder that lets go within about a second costs the run that wait and no
// more (the pauses grow from kFirstPauseMs to at most kLongestPauseMs); one that
// never lets go costs it at most kBudgetMs in all, however many folders it
// keeps (and a retry's own time beyond that, once).
class PendingDeletionWait {
public:
    static constexpr std::uint32_t kFirstPauseMs = 10;
    static constexpr std::uint32_t kLongestPauseMs = 250;
    static constexpr std::uint64_t kBudgetMs = 2000;

    explicit PendingDeletionWait(WaitClock& clock) : clock_(clock) {}

    // After a first try that failed (its caller's), tries retry() again after
    // each pause until it answers true or the budget is spent: whether it did.
    // Once the budget is spent, nothing more waits: false at once.
    bool Retry(const std::function<bool()>& retry);

    std::uint64_t SpentMs() const { return spentMs_; }  // waited (and retried) so far

private:
    WaitClock& clock_;
    std::uint64_t spentMs_ = 0;
};
