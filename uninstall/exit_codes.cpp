#include "uninstall/exit_codes.h"

#include "uninstall/run_log.h"
#include "uninstall/run_options.h"

unsigned ExitCodeOfRun(RunEnd end, const RunOptions& options, const RunLog& log) {
    if (end == RunEnd::Unanswered) return kExitUserCancelled;
    if (!options.quiet) return kExitSuccess;
    if (end == RunEnd::NotFound) return kExitNotInstalled;
    if (log.AnyLeft()) return kExitFatalError;
    return log.AnyScheduled() ? kExitRestartNeeded : kExitSuccess;
}

unsigned ExitCodeOfError(const RunOptions& options) { return options.quiet ? kExitFatalError : kExitShownError; }

unsigned ExitCodeOfNoLock(bool anotherRunHoldsIt, const RunOptions& options) {
    return anotherRunHoldsIt ? kExitAnotherRunInProgress : ExitCodeOfError(options);
}
