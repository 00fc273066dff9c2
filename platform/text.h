// Portable text helpers: no windows.h here, so they build and fuzz natively.
#pragma once
#include <string>
#include <vector>

// Codes 0..32 are blanks; 0xA0 and every other byte of 0x80 and above are not.
bool IsBlank(unsigned char c);

// The string without its leading and trailing blanks.
std::string TrimBlanks(const std::string& s);

// Splits a command line into its arguments, the program's own path first:
// runs of bytes 1..32 separate arguments, double quotes group bytes (blanks
// included) and are dropped, and an empty pair of double quotes where an
// argument would begin is skipped. An argument that comes out empty ends the
// list, as does the end of the line.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The paths a command line as an uninstall entry stores it may start, in the
// order the system tries them: a quoted program is the text up to the next
// double quote; an unquoted one may hold blanks, so each run of text up to a
// blank is tried, then the whole line (blanks at either end dropped). A path
// whose file name has no dot gets ".exe" appended. Empty for a blank line.
std::vector<std::string> ProgramPathCandidates(const std::string& commandLine);

// The application title of a program file: its file name up to the first dot,
// the first character unchanged and the rest in lower case.
std::string TitleFromModulePath(const std::string& modulePath);

// ASCII-only case folding, so that a byte of 0x80 and above is never changed.
char AsciiLower(char c);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
bool StartsWithIgnoreCase(const std::string& s, const std::string& prefix);
