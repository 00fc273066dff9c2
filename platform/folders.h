// The system's own folders and environment, read without side effects.
#pragma once
#include <string>

// A user's shell folders (below HKEY_CURRENT_USER or HKEY_USERS\<SID>), as
// Explorer writes them out for programs: plain strings.
inline constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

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
