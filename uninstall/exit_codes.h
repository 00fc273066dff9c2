// The program's exit codes and the rule that picks one. Portable: no windows.h.
#pragma once

#include <vector>

struct Removal;
struct RunOptions;

// How a run ended: no installation record, the question refused, the question
// not asked since no one could answer it, or every step done.
enum class RunEnd { NotFound, Refused, Unanswered, Done };

// An interactive run's codes: 0, or 1 for an error the user was shown.
constexpr unsigned kExitSuccess = 0;
constexpr unsigned kExitShownError = 1;
// An unattended run's codes, as deployment tools know them.
constexpr unsigned kExitUserCancelled = 1602;  // no one at the screen to answer the question
constexpr unsigned kExitFatalError = 1603;     // a registry value of the wrong type, or something left
constexpr unsigned kExitNotInstalled = 1605;   // no installation record
constexpr unsigned kExitAnotherRunInProgress = 1618;  // another run holds the one-run mutex
constexpr unsigned kExitRestartNeeded = 3010;  // done; a restart finishes the removal

// A run that ended as end, having made removals (removal.h). Only a /quiet run
// tells its outcome by its code; a question no one could answer is 1602 for
// any run.
unsigned ExitCodeOfRun(RunEnd end, const RunOptions& options, const std::vector<Removal>& removals);

// A run stopped by an error (a registry value of the wrong type, no guard
// against a second run to be had): 1603 for a /quiet run, 1 otherwise.
unsigned ExitCodeOfError(const RunOptions& options);

// A run that did not start since the one-run mutex was not had: another run
// held it (only a run that shows nothing does not wait for it: 1618), or the
// mutex could not be trusted (an error, as above).
enum class NoLock { AnotherRunHoldsIt, Untrusted };
unsigned ExitCodeOfNoLock(NoLock why, const RunOptions& options);
