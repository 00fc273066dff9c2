// The system's own folders and environment, read without side effects.
#pragma once
#include <cstddef>
#include <string>

// A user's shell folders (below HKEY_CURRENT_USER or HKEY_USERS\<SID>), as
// Explorer writes them out for programs: plain strings.
inline constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Whether the program runs under Wine, whose test environment stands in for
// what Wine lacks (and only there).
bool IsWine();

// wide in the code page the ANSI file functions read, with no best-fit letter
// standing for another; "" when it cannot be spelled so.
std::string FileApiText(const std::wstring& wide);

// The machine's Windows folder (never a terminal server's folder of the user's
// own); "" when the code page cannot spell it.
std::string WindowsDirectory();
std::string SystemDirectory();
// The 32-bit system folder of 64-bit Windows (SysWOW64); "" on 32-bit Windows.
std::string SystemWow64Directory();
// The variable's value, or "" when it is unset or longer than a variable can be.
std::string Environment(const char* name);
// text with its %VARIABLE% references expanded from the process's environment;
// "" when that fails or needs more than maxChars characters, the NUL included.
std::string ExpandedEnvironment(const std::string& text, unsigned long maxChars);
// text with its %VARIABLE% references expanded from the system's environment,
// never the process's (whoever starts a run chooses that one): SystemRoot,
// windir and SystemDrive from the system's Windows folder, other names from
// the machine's variables (HKLM ...\Session Manager\Environment); a name the
// system does not set stays as written, as Windows leaves it. "" when the
// result needs more than maxChars characters, the NUL included.
std::wstring SystemExpanded(const std::wstring& text, std::size_t maxChars);
