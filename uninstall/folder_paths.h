// Portable path logic of the run: no windows.h here, so it builds and fuzzes natively.
#pragma once
#include <string>
#include <vector>

#include "platform/text.h"  // IsSameOrInside

// Appends ch to s unless the last character of s is ch. An empty s stays empty:
// a folder value that is absent must not turn into the root of the current drive.
void AppendCharIfMissing(char ch, std::string& s);

// The absolute folder path in one canonical spelling, or "" when path is not a
// plain absolute folder path. Accepted: "X:\..." and "\\server\share\..." (also
// behind "\\?\" as "\\?\X:\..." and "\\?\UNC\server\share\..."), either slash as
// separator. The result uses backslashes, has "." and ".." resolved (never above
// the root), the trailing dots and blanks of each name dropped as Windows drops
// them, and ends with exactly one backslash. Refused (""): relative and
// drive-relative paths, other device paths ("\\.\", "\\?\GLOBALROOT"), names
// with characters no folder name can hold (control bytes, "*?<>|\":").
std::string CanonicalFolderPath(const std::string& path);

// Number of folder names below the root of a canonical path ("C:\" is 0).
int FolderDepth(const std::string& canonical);

// The guard of the installation-folder removal: true only when installDir is an
// absolute path with at least one folder below its root that neither is nor
// contains any of the protected folders (protected entries that are empty or
// not absolute are ignored).
bool InstallDirIsRemovable(const std::string& installDir,
                           const std::vector<std::string>& protectedFolders);
