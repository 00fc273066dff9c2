#include "platform/folders.h"

#include <windows.h>

#include <vector>

std::string WindowsDirectory() {
    char buffer[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(buffer, sizeof buffer);
    return buffer;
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
