// The text of a run's log, line by line. Text only: what a run removed is told
// by its removals (removal.h), which write their lines here. Portable: no
// windows.h; log_file.h writes it.
#pragma once
#include <chrono>
#include <string>

class RunLog {
public:
    void Line(const std::string& text) { text_ += text + "\r\n"; }

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Logs how long a step of the run took ("time: STEP: N ms") when the step's
// scope ends, however it ends: an administrator sees where a slow run spends
// its time.
class StepTimer {
public:
    StepTimer(RunLog& log, std::string step)
        : log_(log), step_(std::move(step)), start_(std::chrono::steady_clock::now()) {}
    ~StepTimer();
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

private:
    RunLog& log_;
    std::string step_;
    std::chrono::steady_clock::time_point start_;
};

