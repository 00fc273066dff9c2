// The program's entry: options, the one-run mutex, the run, its log and its exit code.
#include <windows.h>

#include "platform/app.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "uninstall/exit_codes.h"
#include "uninstall/log_file.h"
#include "uninstall/one_run.h"
#include "uninstall/removal.h"
#include "uninstall/run.h"
#include "uninstall/run_log.h"
#include "uninstall/run_options.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Elevated, started from a folder a user may write to: no DLL from there.
    RestrictDllSearch();
    const std::string commandLine = GetCommandLineA();
    RunOptions options = ParseRunOptions(commandLine);
    // Started where no one sees a window (as the system account by a deployment
    // tool): nothing is shown, so nothing may wait for an answer.
    options.noScreen = !WindowStationIsVisible();
    // Resolved now: a removal steps out of a current directory inside what it removes.
    const std::string logPath = options.logPath.empty() ? "" : FullPath(options.logPath);
    RunLog log;
    log.Line("command line: " + commandLine);
    // Where a slow run's time goes before its first step: the system's start of the program.
    log.Line("time: starting the program, from its process's creation: " + std::to_string(MsSinceProcessCreation()) +
             " ms");
    if (options.noScreen) log.Line("no one at the screen: the window station is not visible; nothing is shown");
    // Before anything is read, and before the program has a window that would
    // go unanswered while it waits: a run that shows nothing never waits for another run.
    OneRunLock oneRun = TakeOneRunLock(ShowsNothing(options) ? OtherRun::DoNotWait : OtherRun::WaitForIt);
    // Not even the hidden application window where no box is ever shown.
    if (!ShowsNothing(options)) InitApplication();
    UINT exitCode = kExitSuccess;
    Removals removals(log);
    if (oneRun.State() != OneRunState::Taken) {
        log.Line("not run: " + oneRun.Why());
        const NoLock why = oneRun.State() == OneRunState::Busy ? NoLock::AnotherRunHoldsIt : NoLock::Untrusted;
        if (why == NoLock::Untrusted && !ShowsNothing(options)) ShowErrorBox(oneRun.Why());
        exitCode = ExitCodeOfNoLock(why, options);
    } else {
        try {
            const RunEnd end = RunUninstall(options, log, removals);
            exitCode = ExitCodeOfRun(end, options, removals.All());
        } catch (const RegistryReadError& error) {
            // A registry value of the wrong type ends the run where it was read.
            log.Line(std::string("error: ") + error.what());
            if (!ShowsNothing(options)) ShowErrorBox(error.what());
            exitCode = ExitCodeOfError(options);
        }
    }
    if (!logPath.empty()) {
        log.Line("time: the whole run until its log is written, from its process's creation: " +
                 std::to_string(MsSinceProcessCreation()) + " ms");
        log.Line("exit code: " + std::to_string(exitCode));
        WriteLog(logPath, log, removals.FoldersAttempted());
    }
    oneRun.Release();
    ExitProgram(exitCode);
}
