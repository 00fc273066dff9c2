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

void RunLog::Skipped(const std::string& target, const std::string& reason) {
    Line(target + ": skipped, " + reason);
}
