#include <windows.h>

#include <vector>

#include "platform/app.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "uninstall/folder_guard.h"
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

// The log file itself, never a file behind a link: a new one is made only where
// nothing is (CREATE_NEW does not follow a link that is there), an existing one
// is taken only when it is a plain file with one name, and either only when
// the path asked for is the path it is reached by (Wine follows a file link even
// with FILE_FLAG_OPEN_REPARSE_POINT, and shows no reparse point).
UniqueFile OpenLogFile(const std::string& path) {
    const DWORD access = GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    UniqueFile file(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW, flags, nullptr));
    const bool made = static_cast<bool>(file);
    if (!made) {
        if (GetLastError() != ERROR_FILE_EXISTS) return {};
        file.reset(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr));
        if (!file) return {};
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool plain = GetFileInformationByHandle(file.get(), &info) &&
                       !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
                       info.nNumberOfLinks == 1;
    const std::string asked = FoldedLongForm(path);
    if (plain && !asked.empty() && FinalPathOf(file.get()) == asked) return file;
    if (made) DeleteWhenClosed(file.get());  // made behind a link in the path: take it back
    return {};
}

// Writes the log of an unattended run, never inside a folder the run removes
// and never through a link; a log that cannot be written changes nothing of the run.
void WriteLog(const std::string& path, const RunLog& log) {
    const std::string where = CanonicalFolderPath(path);
    if (where.empty()) return;
    for (const std::string& folder : log.RemovedFolders()) {
        const std::string removed = CanonicalFolderPath(folder);
        if (removed.empty() || IsSameOrInside(where, removed)) return;
    }
    const UniqueFile file = OpenLogFile(path);
    if (!file || !SetEndOfFile(file.get())) return;
    DWORD written = 0;
    WriteFile(file.get(), log.Text().data(), static_cast<DWORD>(log.Text().size()), &written, nullptr);
}

UINT QuietExitCodeOf(RunEnd end, const RunLog& log) {
    if (end == RunEnd::NotFound) return kExitNotInstalled;
    if (log.AnyLeft()) return kExitFatalError;
    return log.AnyScheduled() ? kExitRestartNeeded : kExitSuccess;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string commandLine = GetCommandLineA();
    RunOptions options = ParseRunOptions(commandLine);
    // Started where no one sees a window (as the system account by a deployment
    // tool): nothing is shown, so nothing may wait for an answer.
    options.noScreen = !WindowStationIsVisible();
    // Resolved before the run changes the current directory.
    const std::string logPath = options.logPath.empty() ? "" : FullPath(options.logPath);
    RunLog log;
    log.Line("command line: " + commandLine);
    if (options.noScreen) log.Line("no one at the screen: the window station is not visible; nothing is shown");
    // Before anything is read, and before the program has a window that would
    // go unanswered while it waits: a run that shows nothing never waits for another run.
    OneRunLock oneRun = TakeOneRunLock(!ShowsNothing(options));
    // Not even the hidden application window where no one can see one.
    if (!options.noScreen) InitApplication();
    UINT exitCode = 0;
    if (oneRun.State() != OneRunState::Taken) {
        log.Line("not run: " + oneRun.Why());
        if (oneRun.State() == OneRunState::Busy) {
            exitCode = kExitAnotherRunInProgress;
        } else {
            if (!ShowsNothing(options)) ShowErrorBox(oneRun.Why());
            exitCode = options.quiet ? kExitFatalError : 1;
        }
    } else {
        try {
            const RunEnd end = RunUninstall(options, log);
            if (end == RunEnd::Unanswered)
                exitCode = kExitUserCancelled;
            else if (options.quiet)
                exitCode = QuietExitCodeOf(end, log);
        } catch (const RegistryReadError& error) {
            // A registry value of the wrong type ends the run where it was read.
            log.Line(std::string("error: ") + error.what());
            if (!ShowsNothing(options)) ShowErrorBox(error.what());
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
