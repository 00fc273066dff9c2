// The system's own folders and the environment, read without side effects (folders.h).
#include "platform/folders.h"

#include <windows.h>

#include <vector>

// GetWindowsDirectory gives a program not marked as aware of a terminal
// server a Windows folder of the user's own there; the system's is asked for.
std::string WindowsDirectory() {
    wchar_t wide[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(wide, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return "";
    // In the code page the ANSI file functions read, with no best-fit letter standing for another.
    const UINT codePage = AreFileApisANSI() ? GetACP() : GetOEMCP();
    const bool utf8 = codePage == CP_UTF8;
    char narrow[4 * MAX_PATH + 4] = {};
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(length),
                                         narrow, sizeof narrow, nullptr, utf8 ? nullptr : &lossy);
    return size > 0 && !lossy ? std::string(narrow, static_cast<std::size_t>(size)) : std::string();
}

std::string SystemDirectory() {
    char buffer[MAX_PATH + 1] = {};
    GetSystemDirectoryA(buffer, sizeof buffer);
    return buffer;
}

std::string SystemWow64Directory() {
    char buffer[MAX_PATH + 1] = {};
    const UINT length = GetSystemWow64DirectoryA(buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? buffer : "";
}

std::string Environment(const char* name) {
    std::vector<char> buffer(32768);
    const DWORD length = GetEnvironmentVariableA(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    return length < buffer.size() ? std::string(buffer.data(), length) : std::string();
}

std::string ExpandedEnvironment(const std::string& text, unsigned long maxChars) {
    std::vector<char> buffer(maxChars);
    const DWORD length = ExpandEnvironmentStringsA(text.c_str(), buffer.data(), maxChars);
    return length > 0 && length <= maxChars ? std::string(buffer.data()) : std::string();
}
