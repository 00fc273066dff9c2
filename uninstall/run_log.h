// What a run did, target by target, for the log of an unattended run and its
// exit code (exit_codes.h). Portable: no windows.h; log_file.h writes it.
#pragma once
#include <chrono>
#include <string>
#include <vector>

class RunLog {
public:
    void Line(const std::string& text) { text_ += text + "\r\n"; }

    // One removal target: whether it was there before and after, and whether
    // what stays is scheduled for deletion at the next restart.
    void Removal(const std::string& target, bool before, bool after, bool scheduled,
                 unsigned long error);
    void Skipped(const std::string& target, const std::string& reason);
    // A target that is there and is not removed, for reason: it counts as left.
    void Left(const std::string& target, const std::string& reason);

    // Folders the run removes: the log is never written inside them.
    void RemovesFolder(const std::string& folder) { removedFolders_.push_back(folder); }
    const std::vector<std::string>& RemovedFolders() const { return removedFolders_; }

    bool AnyLeft() const { return anyLeft_; }
    bool AnyScheduled() const { return anyScheduled_; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    std::vector<std::string> removedFolders_;
    bool anyLeft_ = false;
    bool anyScheduled_ = false;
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

