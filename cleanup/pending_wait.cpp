// Growing pauses within one budget for the run (pending_wait.h).
#include "cleanup/pending_wait.h"

#include <algorithm>

bool PendingDeletionWait::Retry(const std::function<bool()>& retry) {
    for (std::uint64_t pause = kFirstPauseMs; spentMs_ < kBudgetMs;
         pause = std::min<std::uint64_t>(pause * 2, kLongestPauseMs)) {
        const std::uint64_t start = clock_.NowMs();
        clock_.SleepMs(static_cast<std::uint32_t>(std::min(pause, kBudgetMs - spentMs_)));
        const bool done = retry();
        // By the clock, not by the pauses asked: a sleep may last longer, and the retry costs time too.
        spentMs_ += clock_.NowMs() - start;
        if (done) return true;
    }
    return false;
}
