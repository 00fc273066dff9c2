// The system's own folders and the environment, read without side effects (folders.h).
#include "platform/folders.h"

#include <windows.h>

#include <vector>

#include "platform/code_page.h"
#include "platform/handles.h"

bool IsWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

namespace {

// GetWindowsDirectory gives a program not marked as aware of a terminal
// server a Windows folder of the user's own there; the system's is asked for.
std::wstring SystemWindowsDirectory() {
    wchar_t wide[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(wide, MAX_PATH + 1);
    return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(wide, length);
}

const wchar_t kMachineVariables[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t kCurrentVersion[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// A folder variable that Windows makes at logon from a value of the machine's
// (HKLM, which only administrators change), as starter would have it: the value
// named bits64 for a 64-bit starter, bits32 for a 32-bit one (where 32-bit
// Windows lacks it, the other).
struct FolderVariable {
    const wchar_t* name;
    const wchar_t* key;
    const wchar_t* bits64;
    const wchar_t* bits32;
};
constexpr FolderVariable kFolderVariables[] = {
    {L"ProgramFiles", kCurrentVersion, L"ProgramFilesDir", L"ProgramFilesDir (x86)"},
    {L"ProgramFiles(x86)", kCurrentVersion, L"ProgramFilesDir (x86)", L"ProgramFilesDir (x86)"},
    {L"ProgramW6432", kCurrentVersion, L"ProgramW6432Dir", L"ProgramW6432Dir"},
    {L"CommonProgramFiles", kCurrentVersion, L"CommonFilesDir", L"CommonFilesDir (x86)"},
    {L"CommonProgramFiles(x86)", kCurrentVersion, L"CommonFilesDir (x86)", L"CommonFilesDir (x86)"},
    {L"CommonProgramW6432", kCurrentVersion, L"CommonW6432Dir", L"CommonW6432Dir"},
    {L"ProgramData", kProfileList, L"ProgramData", L"ProgramData"},
    {L"ALLUSERSPROFILE", kProfileList, L"ProgramData", L"ProgramData"},
    {L"PUBLIC", kProfileList, L"Public", L"Public"},
};

bool IsNamed(const std::wstring& name, const wchar_t* wanted) {
    return CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), wanted, -1, TRUE) == CSTR_EQUAL;
}

// A string value of HKLM\key in the 64-bit view (32-bit Windows ignores the
// flag), read unexpanded; false when absent, empty or of another type.
bool MachineValue(const wchar_t* key, const wchar_t* name, std::wstring& value) {
    UniqueHKey opened;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, opened.put()) != ERROR_SUCCESS)
        return false;
    std::vector<wchar_t> data(32768);
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(opened.get(), nullptr, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                     data.data(), &size) != ERROR_SUCCESS)
        return false;
    value = data.data();
    return !value.empty();
}

// Which names a text may refer to: every one the machine sets, or only the
// Windows folder's (a reference inside what the machine holds).
enum class Names { Machine, WindowsFolder };

// The system's value of a variable: the Windows folder's, which the system
// itself says (not the environment); else, with Names::Machine, a folder
// variable's (kFolderVariables) or the machine's variable, read unexpanded.
// false when the system sets no such variable.
bool SystemVariable(const std::wstring& name, Names names, Starter starter, std::wstring& value) {
    if (IsNamed(name, L"SystemRoot") || IsNamed(name, L"windir")) {
        value = SystemWindowsDirectory();
        return !value.empty();
    }
    if (IsNamed(name, L"SystemDrive")) {
        const std::wstring windows = SystemWindowsDirectory();
        if (windows.size() < 2 || windows[1] != L':') return false;
        value = windows.substr(0, 2);
        return true;
    }
    if (names != Names::Machine) return false;
    for (const FolderVariable& variable : kFolderVariables) {
        if (!IsNamed(name, variable.name)) continue;
        const wchar_t* first = starter == Starter::Bits32 ? variable.bits32 : variable.bits64;
        return MachineValue(variable.key, first, value) || MachineValue(variable.key, variable.bits64, value);
    }
    return MachineValue(kMachineVariables, name.c_str(), value);
}

std::wstring Expanded(const std::wstring& text, Names names, Starter starter, std::size_t maxChars) {
    std::wstring out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(L'%', at);
        if (open == std::wstring::npos) {
            out.append(text, at, std::wstring::npos);
            break;
        }
        out.append(text, at, open - at);
        const std::size_t close = text.find(L'%', open + 1);
        std::wstring value;
        if (close != std::wstring::npos && close > open + 1 &&
            SystemVariable(text.substr(open + 1, close - open - 1), names, starter, value)) {
            const std::wstring expanded =
                names == Names::Machine ? Expanded(value, Names::WindowsFolder, starter, maxChars) : value;
            if (expanded.empty() && !value.empty()) return L"";
            out += expanded;
            at = close + 1;
        } else {
            // Not a variable the system sets: the sign stays, and may open the next reference.
            out += L'%';
            at = open + 1;
        }
        if (out.size() >= maxChars) return L"";
    }
    return out.size() < maxChars ? out : std::wstring();
}

}  // namespace

std::wstring SystemExpanded(const std::wstring& text, std::size_t maxChars, Starter starter) {
    return Expanded(text, Names::Machine, starter, maxChars);
}

std::vector<std::wstring> MachineFolders() {
    std::vector<std::wstring> folders;
    for (const FolderVariable& variable : kFolderVariables)
        for (Starter starter : {Starter::Bits64, Starter::Bits32}) {
            const std::wstring reference = std::wstring(L"%") + variable.name + L"%";
            const std::wstring folder = SystemExpanded(reference, MAX_PATH + 1, starter);
            bool known = !folder.empty() && folder != reference;
            for (const std::wstring& seen : folders) known = known && seen != folder;
            if (known) folders.push_back(folder);
        }
    return folders;
}

std::string WindowsDirectory() { return FileApiText(SystemWindowsDirectory()); }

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
