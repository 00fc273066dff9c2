#include "uninstall/product_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "uninstall/run_log.h"

namespace {

std::string ImagePathOf(HANDLE process) {
    std::vector<char> buffer(32768);
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameA(process, 0, buffer.data(), &size) || size >= buffer.size()) return "";
    return std::string(buffer.data(), size);
}

}  // namespace

// The process ends with the code it has, STILL_ACTIVE (259) while it runs: the
// code with which the uninstaller has always ended the product's programs, and
// so what a program or script waiting on one of them has always seen.
bool EndProcess(HANDLE process) {
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    return TerminateProcess(process, exitCode) != 0;
}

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
