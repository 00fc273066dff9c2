// The outcome of each removal, and the log's lines made from it (removal.h).
#include "uninstall/removal.h"

#include <algorithm>

#include "uninstall/run_log.h"

namespace {

bool AnyIn(const std::vector<Removal>& removals, Removal::State state) {
    return std::any_of(removals.begin(), removals.end(), [&](const Removal& r) { return r.state == state; });
}

// Fills the fields that decide the wording; notes and stays are left for the caller to add before
// Removals::Add.
Removal Made(const std::string& target, Removal::State state, const std::string& why = "",
             unsigned long error = 0) {
    Removal removal;
    removal.target = target;
    removal.state = state;
    removal.why = why;
    removal.error = error;
    return removal;
}

std::string OutcomeText(const Removal& removal) {
    switch (removal.state) {
        case Removal::State::Removed: return "removed";
        case Removal::State::WasAbsent: return "was absent";
        case Removal::State::Scheduled: return "in use: scheduled for deletion at the next restart";
        case Removal::State::Skipped: return "skipped, " + removal.why;
        case Removal::State::Left: break;
    }
    // A reason wins over the error number: error 5 without one reads "left, Windows error 5",
    // while the reason "reached through a link" reads "reached through a link: left".
    return removal.why.empty() ? "left, Windows error " + std::to_string(removal.error) : removal.why + ": left";
}

}  // namespace

// What is there afterwards decides first: before false and after true is still left, with the
// error. The error is dropped when the target is gone.
Removal RemovalOf(const std::string& target, bool before, bool after, unsigned long error) {
    if (!after) return Made(target, before ? Removal::State::Removed : Removal::State::WasAbsent);
    return LeftWithError(target, error);
}

Removal ScheduledForRestart(const std::string& target) { return Made(target, Removal::State::Scheduled); }

Removal LeftWithError(const std::string& target, unsigned long error) {
    return Made(target, Removal::State::Left, "", error);
}

Removal LeftBecause(const std::string& target, const std::string& why) {
    return Made(target, Removal::State::Left, why);
}

Removal SkippedBecause(const std::string& target, const std::string& why) {
    return Made(target, Removal::State::Skipped, why);
}

// Writes the outcome first, then its notes, then what stays. The removal is moved into the list
// last, since its strings are needed for the lines above.
void Removals::Add(Removal removal) {
    log_.Line(removal.target + ": " + OutcomeText(removal));
    for (const std::string& note : removal.notes) log_.Line(note);
    // What stays, by name, for the administrator who must free it before the next run.
    for (const std::string& path : removal.stays) log_.Line("  stays: " + path);
    // With 12 entries left and 10 of them named, this writes "and 2 more".
    if (removal.staysUnnamed > 0) log_.Line("  and " + std::to_string(removal.staysUnnamed) + " more");
    all_.push_back(std::move(removal));
}

// Scheduled and skipped removals do not count here, so neither holds back
// ProductFolderRemoval::TakeOutTheUninstaller.
bool AnyLeft(const std::vector<Removal>& removals) { return AnyIn(removals, Removal::State::Left); }

bool AnyScheduled(const std::vector<Removal>& removals) { return AnyIn(removals, Removal::State::Scheduled); }
