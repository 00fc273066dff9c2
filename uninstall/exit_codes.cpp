// The rule that picks the program's exit code (exit_codes.h).
#include "uninstall/exit_codes.h"

#include "uninstall/removal.h"
#include "uninstall/run_options.h"

// Turns a run's end into one code by ordered tests, the first match winning; a run without the
// lock falls back on the error rule unless another run holds it.
unsigned ExitCodeOfRun(RunEnd end, const RunOptions& options, const std::vector<Removal>& removals) {
    if (end == RunEnd::Unanswered) return kExitUserCancelled;
    if (!options.quiet) return kExitSuccess;
    if (end == RunEnd::NotFound) return kExitNotInstalled;
    // Tested before the scheduled ones: with one removal left and another scheduled, the code is
    // 1603, not 3010.
    if (AnyLeft(removals)) return kExitFatalError;
    return AnyScheduled(removals) ? kExitRestartNeeded : kExitSuccess;
}

unsigned ExitCodeOfError(const RunOptions& options) { return options.quiet ? kExitFatalError : kExitShownError; }

unsigned ExitCodeOfNoLock(NoLock why, const RunOptions& options) {
    return why == NoLock::AnotherRunHoldsIt ? kExitAnotherRunInProgress : ExitCodeOfError(options);
}
