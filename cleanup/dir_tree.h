// Directory tree removal, working through the process's current directory.
#pragma once
#include <string>

// Makes path the process's current directory; true when that succeeded.
bool ChangeToDir(const std::string& path);

// The process's current directory ("" when it cannot be read).
std::string CurrentDir();

// Removes dir with every file and folder below it, bottom-up. Files that cannot
// be deleted (read-only, in use) stay, and so do the folders above them. Links
// (entries with the reparse-point attribute) are removed themselves, never
// entered. An entry is reached only by a plain name (its short name when the
// ANSI name is not one): it is never taken for a path. Folders the current
// directory cannot reach (MAX_PATH and beyond) stay, with what they hold. On
// return the current directory is the one on entry, or the parent of dir when
// the one on entry was dir or lay inside it. An empty dir does nothing.
void RemoveDirTree(std::string dir);
