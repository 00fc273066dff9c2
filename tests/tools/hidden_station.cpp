// Starts a program where no one sees a window, as a deployment tool running as
// the system account does: on a window station of its own (not visible, as only
// the interactive one is), and records every top-level window the program makes.
//
// Usage: hidden_station.exe RESULT-FILE TIMEOUT-MS PROGRAM [ARGUMENTS]
// RESULT-FILE gets "visible 0|1" (the new station's WSF_VISIBLE), then "exit N"
// or "timedout", then one "window CLASS" line per window seen. The program is
// ended after TIMEOUT-MS. Exit code 0 once the result is written.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace {

struct Watch {
    DWORD processId;
    std::vector<HWND> seen;
    std::vector<std::string> classes;
};

BOOL CALLBACK NoteWindow(HWND window, LPARAM param) {
    auto* watch = reinterpret_cast<Watch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != watch->processId || std::find(watch->seen.begin(), watch->seen.end(), window) != watch->seen.end())
        return TRUE;
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    watch->seen.push_back(window);
    watch->classes.push_back(name);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string resultPath = argv[1];
    const DWORD timeoutMs = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    std::string commandLine = std::string("\"") + argv[3] + "\"";
    for (int i = 4; i < argc; ++i) commandLine += std::string(" ") + argv[i];

    const std::string stationName = "TolvaneTest." + std::to_string(GetCurrentProcessId());
    const HWINSTA station = CreateWindowStationA(stationName.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
    if (!station) return 3;
    // A desktop is made on the process's own window station.
    const HWINSTA original = GetProcessWindowStation();
    if (!SetProcessWindowStation(station)) return 4;
    const HDESK desktop = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    SetProcessWindowStation(original);
    if (!desktop) return 5;
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed);

    std::string desktopPath = stationName + "\\Default";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktopPath.data();
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(argv[3], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return 6;
    const UniqueHandle thread(info.hThread);  // never used: closed when main ends
    const UniqueHandle process(info.hProcess);

    Watch watch{info.dwProcessId, {}, {}};
    const DWORD start = GetTickCount();
    bool ended = false;
    while (!(ended = WaitForSingleObject(process.get(), 10) == WAIT_OBJECT_0)) {
        EnumDesktopWindows(desktop, NoteWindow, reinterpret_cast<LPARAM>(&watch));
        if (GetTickCount() - start > timeoutMs) break;
    }
    DWORD exitCode = 0;
    if (!ended) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
    } else {
        GetExitCodeProcess(process.get(), &exitCode);
    }

    FILE* result = std::fopen(resultPath.c_str(), "w");
    if (!result) return 7;
    std::fprintf(result, "visible %d\n", (flags.dwFlags & WSF_VISIBLE) ? 1 : 0);
    if (ended)
        std::fprintf(result, "exit %lu\n", static_cast<unsigned long>(exitCode));
    else
        std::fprintf(result, "timedout\n");
    for (const std::string& name : watch.classes) std::fprintf(result, "window %s\n", name.c_str());
    std::fclose(result);
    CloseDesktop(desktop);
    CloseWindowStation(station);
    return 0;
}
