// File helpers for tests: plain Win32, no test framework.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"  // PathExists: whether anything answers to a path
// Creates path and every folder above it that is missing.
void MakeFolders(const std::string& path);
// Writes a file (making its folders), then gives it the attributes; throws on failure.
void WriteTextFile(const std::string& path, const std::string& text,
                   DWORD attributes = FILE_ATTRIBUTE_NORMAL);
// Removes a file or a tree whatever its attributes; links are removed, not entered.
void ForceRemoveTree(const std::string& path);
// Every file and folder below folder (full paths, sorted), but except (a path
// below folder, "" for none), which is neither named nor entered. A link is
// named, never entered.
std::vector<std::string> EntriesBelow(const std::string& folder, const std::string& except = "");
// An empty file made with the wide function and a "\\?\" path, which reach past
// MAX_PATH and take any name; path is absolute. Throws when it cannot be made.
void MakeFileW(const std::wstring& path);
// A chain of folders below top (which exists), each named step and its level,
// until the deepest one's path is at least length characters; with a file f.txt
// in each when filePerLevel, and at the bottom a file whose name no code page
// holds (kForeignFileName). Made with the wide functions and "\\?\" paths, which
// reach past MAX_PATH; top and step are ASCII. Returns the deepest folder's
// path, without "\\?\"; throws when a folder or file cannot be made.
std::wstring MakeFolderChain(const std::string& top, const std::wstring& step, std::size_t length,
                             bool filePerLevel);
inline const wchar_t kForeignFileName[] = L"\x4E2D\x6587 \xD83D\xDE00.dat";
// The bytes of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);
inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
inline bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
