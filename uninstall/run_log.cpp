#include "uninstall/run_log.h"

void RunLog::Removal(const std::string& target, bool before, bool after, bool scheduled,
                     unsigned long error) {
    std::string outcome;
    if (!after) {
        outcome = before ? "removed" : "was absent";
    } else if (scheduled) {
        outcome = "in use: scheduled for deletion at the next restart";
        anyScheduled_ = true;
    } else {
        outcome = "left, Windows error " + std::to_string(error);
        anyLeft_ = true;
    }
    Line(target + ": " + outcome);
}

StepTimer::~StepTimer() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    log_.Line("time: " + step_ + ": " + std::to_string(elapsed.count()) + " ms");
}

void RunLog::Skipped(const std::string& target, const std::string& reason) {
    Line(target + ": skipped, " + reason);
}

void RunLog::Left(const std::string& target, const std::string& reason) {
    Line(target + ": " + reason + ": left");
    anyLeft_ = true;
}
