#include <windows.h>

#include <vector>

#include "platform/app.h"
#include "platform/registry.h"
#include "uninstall/folder_paths.h"
#include "uninstall/one_run.h"
#include "uninstall/run.h"
#include "uninstall/run_log.h"
#include "uninstall/run_options.h"

namespace {

std::string FullPath(const std::string& path) {
    std::vector<char> buffer(32768);
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()),
                                          buffer.data(), nullptr);
    return length > 0 && length < buffer.size() ? std::string(buffer.data(), length) : "";
}

// Writes the log of an unattended run, never inside a folder the run removes;
// a log that cannot be written changes nothing of the run.
void WriteLog(const std::string& path, const RunLog& log) {
    const std::string where = CanonicalFolderPath(path);
    if (where.empty()) return;
    for (const std::string& folder : log.RemovedFolders()) {
        const std::string removed = CanonicalFolderPath(folder);
        if (removed.empty() || IsSameOrInside(where, removed)) return;
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, log.Text().data(), static_cast<DWORD>(log.Text().size()), &written, nullptr);
    CloseHandle(file);
}

UINT QuietExitCodeOf(RunEnd end, const RunLog& log) {
    if (end == RunEnd::NotFound) return kExitNotInstalled;
    if (log.AnyLeft()) return kExitFatalError;
    return log.AnyScheduled() ? kExitRestartNeeded : kExitSuccess;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string commandLine = GetCommandLineA();
    const RunOptions options = ParseRunOptions(commandLine);
    // Resolved before the run changes the current directory.
    const std::string logPath = options.logPath.empty() ? "" : FullPath(options.logPath);
    RunLog log;
    log.Line("command line: " + commandLine);
    // Before anything is read, and before the program has a window that would
    // go unanswered while it waits: a /quiet run never waits for another run.
    OneRunLock oneRun = TakeOneRunLock(!options.quiet);
    InitApplication();
    UINT exitCode = 0;
    if (oneRun.State() != OneRunState::Taken) {
        log.Line("not run: " + oneRun.Why());
        if (oneRun.State() == OneRunState::Busy) {
            exitCode = kExitAnotherRunInProgress;
        } else {
            if (!options.quiet) ShowErrorBox(oneRun.Why());
            exitCode = options.quiet ? kExitFatalError : 1;
        }
    } else {
        try {
            const RunEnd end = RunUninstall(options, log);
            if (options.quiet) exitCode = QuietExitCodeOf(end, log);
        } catch (const RegistryReadError& error) {
            // A registry value of the wrong type ends the run where it was read.
            log.Line(std::string("error: ") + error.what());
            if (!options.quiet) ShowErrorBox(error.what());
            exitCode = options.quiet ? kExitFatalError : 1;
        }
    }
    if (!logPath.empty()) {
        log.Line("exit code: " + std::to_string(exitCode));
        WriteLog(logPath, log);
    }
    oneRun.Release();
    ExitProgram(exitCode);
}
