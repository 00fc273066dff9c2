// How the program spells paths: one set of rules and names for every layer.
// Portable: no windows.h here, so it builds and fuzzes natively. What the
// system itself makes of a path (links, long names, file identity) is in
// platform/files.h.
#pragma once
#include <cstddef>
#include <string>

// path with one backslash at its end (added unless it ends with one). An empty
// path stays empty: a folder value that is absent must not turn into the root
// of the current drive.
template <typename String>
String WithTrailingBackslash(String path) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

// path without its trailing backslash, except a drive root's ("C:\" stays).
template <typename String>
String WithoutTrailingBackslash(String path) {
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

// The folder that holds a folder spelled with a trailing backslash ("C:\a\b\"
// gives "C:\a\"); a drive root, or a folder with nothing but a root above it
// ("\a\"), gives itself.
std::string ParentOf(const std::string& folder);

// The path without the "\\?\" that lets a path pass MAX_PATH: "\\?\C:\x" gives
// "C:\x" and "\\?\UNC\server\share\x" gives "\\server\share\x" (either slash).
// Any other path, other device paths included, is given back as it is.
std::string WithoutLongPathPrefix(const std::string& path);

// The path behind "\\?\", for the wide file functions at any length: "C:\x"
// gives "\\?\C:\x" and "\\server\share\x" gives "\\?\UNC\server\share\x"; a
// path already behind it is given back as it is.
std::wstring WithLongPathPrefix(const std::wstring& path);

// Names. A name in a path the program is given (a registry value) may hold no
// control byte and none of "*?<>|\":" (separators are the path's own rule). A
// name a folder's listing gives is taken as the system gives it, and only has
// to open that entry and nothing else relative to its folder: not empty, no
// separator, no colon (a stream), no NUL. "." and ".." are neither.
bool IsPathNameByte(unsigned char c);

template <typename Char>
bool IsDotOrDotDot(const Char* name, std::size_t length) {
    return (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
}

template <typename Char>
bool IsEntryName(const Char* name, std::size_t length) {
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':' || name[i] == '\0') return false;
    return true;
}

// The absolute folder path in one canonical spelling, or "" when path is not a
// plain absolute folder path. Accepted: "X:\..." and "\\server\share\..." (also
// behind "\\?\" as "\\?\X:\..." and "\\?\UNC\server\share\..."), either slash as
// separator. The result uses backslashes, has "." and ".." resolved (never above
// the root), the trailing dots and blanks of each name dropped as Windows drops
// them, and ends with exactly one backslash. Refused (""): relative and
// drive-relative paths, other device paths ("\\.\", "\\?\GLOBALROOT"), names
// with bytes IsPathNameByte refuses.
std::string CanonicalFolderPath(const std::string& path);

// Number of folder names below the root of a canonical path ("C:\" is 0).
int FolderDepth(const std::string& canonical);

// Whether path inner is outer itself or lies below it (ASCII letter case aside);
// both in one canonical spelling ending with a backslash.
bool IsSameOrInside(const std::string& inner, const std::string& outer);
bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer);
