// Ending the product's programs: by their windows, and those running from the installation folder
// (product_processes.h).
#include "uninstall/product_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "uninstall/run_log.h"

namespace {

WindowLookupHook windowLookupHook = nullptr;

// Whether window still exists, is of className and belongs to processId.
bool WindowIsStill(HWND window, const std::string& className, DWORD processId) {
    char name[257] = {};
    DWORD owner = 0;
    return IsWindow(window) && GetWindowThreadProcessId(window, &owner) != 0 && owner == processId &&
           GetClassNameA(window, name, sizeof name) > 0 && EqualsIgnoreCase(name, className);
}

std::string ImagePathOf(HANDLE process) {
    std::vector<char> buffer(32768);
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameA(process, 0, buffer.data(), &size) || size >= buffer.size()) return "";
    return std::string(buffer.data(), size);
}

// Ends a process opened with PROCESS_TERMINATE (and PROCESS_QUERY_LIMITED_INFORMATION,
// to read the exit code it ends with), as the run ends each of the product's
// programs; whether it was ended. It ends with the code it has, STILL_ACTIVE
// (259) while it runs: what a program or script waiting on one of them sees.
bool EndProcess(HANDLE process) {
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    return TerminateProcess(process, exitCode) != 0;
}

}  // namespace

WindowOwnerEnd TerminateByWindowClass(const std::string& className) {
    WindowOwnerEnd end;
    const HWND window = FindWindowA(className.c_str(), nullptr);
    if (!window) return end;
    DWORD found = 0;
    GetWindowThreadProcessId(window, &found);
    end.processId = found;
    if (windowLookupHook) windowLookupHook(window, end.processId);
    const UniqueHandle process(
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, end.processId));
    if (!process) {
        end.outcome = WindowOwnerEnd::NotEnded;
        end.error = GetLastError();
        return end;
    }
    // Held open, the process keeps its id: the window's owner now is the process held, or nothing is ended.
    if (!WindowIsStill(window, className, end.processId)) {
        end.outcome = WindowOwnerEnd::Changed;
        return end;
    }
    if (EndProcess(process.get())) {
        end.outcome = WindowOwnerEnd::Ended;
    } else {
        end.outcome = WindowOwnerEnd::NotEnded;
        end.error = GetLastError();
    }
    return end;
}

void SetWindowLookupHook(WindowLookupHook hook) { windowLookupHook = hook; }

void EndProcessesInside(const std::string& installDir, unsigned long pauseMs, RunLog& log) {
    const std::string folder = FoldedLongForm(installDir);
    if (folder.empty()) return;
    // The snapshot handle is a kernel object that CreateToolhelp32Snapshot
    // reports failing as INVALID_HANDLE_VALUE, as CreateFile does.
    UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        log.Line("programs in the installation folder: no list of processes, Windows error " +
                 std::to_string(GetLastError()));
        return;
    }
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        const DWORD id = entry.th32ProcessID;
        // The run itself may well have been started from the installation folder.
        if (id == self || id == 0) continue;
        UniqueHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        if (!process || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) continue;
        const std::string image = ImagePathOf(process.get());
        // FoldedLongForm spells the file as a folder (a backslash behind it):
        // inside means strictly below the installation folder.
        const std::string folded = FoldedLongForm(image);
        if (folded.empty() || folded == folder || !IsSameOrInside(folded, folder)) continue;
        if (EndProcess(process.get())) {
            log.Line("program " + image + ": ended process " + std::to_string(id));
            Sleep(pauseMs);
        } else {
            log.Line("program " + image + ": process " + std::to_string(id) + " cannot be ended, Windows error " +
                     std::to_string(GetLastError()));
        }
    }
}
