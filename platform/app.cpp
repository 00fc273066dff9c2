// The application object: its hidden window, its title, its message boxes, the DLL search, the
// window station's visibility (app.h).
#include "platform/app.h"

#include <vector>

#include "platform/text.h"

namespace {

HWND g_appWindow = nullptr;

const char kAppWindowClass[] = "UninstApplication";

std::string ModulePath() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The program's file name up to its first dot, the rest after the first
// character in lower case ("Uninst.exe" gives "Uninst").
std::string AppTitle() { return TitleFromModulePath(ModulePath()); }

}  // namespace

bool RestrictDllSearch() {
    SetDllDirectoryA("");
    // Looked up, not imported: a program that imports it does not start where it is missing.
    using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    return setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

bool SystemRandomBytes(void* buffer, unsigned long size) {
    // advapi32's documented export, resolved at run time: its forward (cryptbase.dll) then loads from System32 only.
    if (!RestrictDllSearch()) return false;
    using RtlGenRandomCall = BOOLEAN(WINAPI*)(PVOID, ULONG);
    const HMODULE advapi32 = GetModuleHandleA("advapi32.dll");
    const auto generate = advapi32 ? reinterpret_cast<RtlGenRandomCall>(reinterpret_cast<void*>(
                                         GetProcAddress(advapi32, "SystemFunction036")))
                                   : nullptr;
    return generate && generate(buffer, size);
}

bool WindowStationIsVisible() {
    const HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    if (!station || !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed))
        return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void InitApplication() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kAppWindowClass;
    RegisterClassA(&windowClass);
    // Never shown: it only owns the message boxes, as an application window would.
    g_appWindow = CreateWindowExA(0, kAppWindowClass, AppTitle().c_str(), WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
}

long long MsSinceProcessCreation() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (ticks(now) - ticks(created)) / 10000;  // 100-ns ticks
}

int AppMessageBox(const std::string& text, const std::string& caption, UINT flags) {
    return MessageBoxA(g_appWindow, text.c_str(), caption.c_str(), flags);
}

void ShowMessage(const std::string& text) { AppMessageBox(text, AppTitle(), MB_OK); }

void ShowErrorBox(const std::string& text) {
    AppMessageBox(text, "Application Error", MB_OK | MB_ICONSTOP);
}

void ExitProgram(UINT exitCode) {
    if (g_appWindow) DestroyWindow(g_appWindow);
    ExitProcess(exitCode);
}
