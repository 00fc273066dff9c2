// The system's own folders and environment, read without side effects.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A user's shell folders (below HKEY_CURRENT_USER or HKEY_USERS\<SID>), as
// Explorer writes them out for programs: plain strings.
inline constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Whether the program runs under Wine, whose test environment stands in for
// what Wine lacks (and only there).
bool IsWine();

// The machine's Windows folder (never a terminal server's folder of the user's
// own); "" when the code page cannot spell it.
std::string WindowsDirectory();
std::string SystemDirectory();
// The 32-bit system folder of 64-bit Windows (SysWOW64); "" on 32-bit Windows.
std::string SystemWow64Directory();
// The variable's value, or "" when it is unset or longer than a variable can be.
std::string Environment(const char* name);
// Who starts a command line that names a folder variable: 64-bit Windows gives
// a 32-bit program's %ProgramFiles% and %CommonProgramFiles% as the (x86) folders.
enum class Starter { Bits64, Bits32 };

// text with its %VARIABLE% references expanded from the machine, never from the
// process's environment (whoever starts a run chooses that one): SystemRoot,
// windir and SystemDrive from the system's Windows folder; the Program Files and
// Common Files folders (ProgramFiles, ProgramFiles(x86), ProgramW6432 and the
// Common kin) from HKLM\...\CurrentVersion as starter sees them; ProgramData,
// ALLUSERSPROFILE and PUBLIC from the profile list; other names from the
// machine's variables (HKLM ...\Session Manager\Environment); a name none of
// these sets stays as written, as Windows leaves it. "" when the result needs
// more than maxChars characters, the NUL included.
std::wstring SystemExpanded(const std::wstring& text, std::size_t maxChars, Starter starter = Starter::Bits64);

// The folders the machine's folder variables name (SystemExpanded), for either
// starter, each once; those the machine does not set are not among them.
std::vector<std::wstring> MachineFolders();
