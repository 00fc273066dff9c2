// What became of one thing the run removes: the value each removal returns.
// The log's lines and the run's outcome (its exit code, whether the product
// stays registered) are both made from it; writing to the log changes neither.
// Portable: no windows.h.
#pragma once
#include <string>
#include <vector>

class RunLog;

struct Removal {
    enum class State {
        Removed,    // it was there and went
        WasAbsent,  // it was not there
        Scheduled,  // in use: it goes at the next restart
        Left,       // it is there and stays (why, or the Windows error)
        Skipped,    // not looked at (why): nothing of it counts
    };
    std::string target;              // a path, a registry key or value, a user
    State state = State::Removed;
    std::string why;                 // Left (when no Windows error says it), Skipped
    unsigned long error = 0;         // Left: the Windows error of the first that stays
    std::vector<std::string> notes;  // lines that explain the outcome, written under its own
    std::vector<std::string> stays;  // Left: what stays below target, the first few by name
    int staysUnnamed = 0;            // and how many more
};

// A removal by whether its target was there before it and is there after it:
// removed, was absent, or left with error.
Removal RemovalOf(const std::string& target, bool before, bool after, unsigned long error);
// A target that is there and goes at the next restart.
Removal ScheduledForRestart(const std::string& target);
// A target that is there and stays, for the Windows error.
Removal LeftWithError(const std::string& target, unsigned long error);
// A target that is there and is not removed, for why: it counts as left.
Removal LeftBecause(const std::string& target, const std::string& why);
// A target not looked at, for why: it counts as neither removed nor left.
Removal SkippedBecause(const std::string& target, const std::string& why);

// The run's removals in the order they were made: each written to the log as
// it is added, and kept for what the run's outcome is made of; and the folders
// the run removes, whatever becomes of them, which the log file is never
// written inside (log_file.h).
class Removals {
public:
    explicit Removals(RunLog& log) : log_(log) {}
    void Add(Removal removal);
    const std::vector<Removal>& All() const { return all_; }

    // A folder the run tries to remove, whether it goes or not.
    void Attempts(const std::string& folder) { foldersAttempted_.push_back(folder); }
    const std::vector<std::string>& FoldersAttempted() const { return foldersAttempted_; }

private:
    RunLog& log_;
    std::vector<Removal> all_;
    std::vector<std::string> foldersAttempted_;
};

bool AnyLeft(const std::vector<Removal>& removals);
bool AnyScheduled(const std::vector<Removal>& removals);
