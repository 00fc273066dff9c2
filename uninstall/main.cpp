#include <windows.h>

#include <vector>

#include "platform/app.h"
#include "platform/registry.h"
#include "uninstall/folder_paths.h"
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
    InitApplication();
    const std::string commandLine = GetCommandLineA();
    const RunOptions options = ParseRunOptions(commandLine);
    // Resolved before the run changes the current directory.
    const std::string logPath = options.logPath.empty() ? "" : FullPath(options.logPath);
    RunLog log;
    log.Line("command line: " + commandLine);
    UINT exitCode = 0;
    try {
        const RunEnd end = RunUninstall(options, log);
        if (options.quiet) exitCode = QuietExitCodeOf(end, log);
    } catch (const RegistryReadError& error) {
        // A registry value of the wrong type ends the run where it was read.
        log.Line(std::string("error: ") + error.what());
        if (!options.quiet) ShowErrorBox(error.what());
        exitCode = options.quiet ? kExitFatalError : 1;
    }
    if (!logPath.empty()) {
        log.Line("exit code: " + std::to_string(exitCode));
        WriteLog(logPath, log);
    }
    ExitProgram(exitCode);
}
