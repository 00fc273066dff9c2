#include "cleanup/dir_tree.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/handles.h"
#include "platform/text.h"
#include "uninstall/folder_paths.h"

bool ChangeToDir(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

std::string CurrentDir() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return "";
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

namespace {

std::string WithTrailingBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

// The folder that holds path ("C:\a\b\" gives "C:\a\"); a root gives itself.
std::string ParentOf(const std::string& path) {
    const std::string trimmed = path.substr(0, path.size() - 1);
    const std::size_t slash = trimmed.find_last_of('\\');
    if (slash == std::string::npos || slash + 1 < 3) return path;
    return trimmed.substr(0, slash + 1);
}

// One name that the system takes as it is: no separator, wildcard or stream
// colon, not "." or "..", no trailing dot or blank (which the system drops).
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    return name.back() != '.' && name.back() != ' ';
}

// The name to reach an entry by. FindFirstFileA gives a name the ANSI code page
// cannot hold as its best-fit letters: fullwidth dots and backslash read "..\..", which
// taken literally leads out of the tree. Such an entry is reached by its short
// name, or not at all.
std::string NameToReach(const WIN32_FIND_DATAA& entry) {
    if (IsPlainName(entry.cFileName)) return entry.cFileName;
    if (IsPlainName(entry.cAlternateFileName)) return entry.cAlternateFileName;
    return "";
}

bool RemoveEntries(const std::string& dir);

// Removes the folder name of dir, the current directory, and returns there;
// false when it cannot return.
bool RemoveSubfolder(const std::string& dir, const std::string& name) {
    const std::string sub = dir + name + "\\";
    // A folder past what the current directory can reach is not entered: it stays.
    if (ChangeToDir(sub)) {
        // Only the folder the name leads to, never one the system resolved it to.
        const bool entered = EqualsIgnoreCase(WithTrailingBackslash(CurrentDir()), sub);
        const bool emptied = entered && RemoveEntries(sub);
        if (!ChangeToDir(dir)) return false;
        if (!emptied) return true;
    }
    RemoveDirectoryA(sub.c_str());
    return true;
}

// Empties the current directory, which is dir; false when the walk lost its way
// (the current directory could not be set back to dir).
bool RemoveEntries(const std::string& dir) {
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileExA("*.*", FindExInfoStandard, &entry, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return true;
    do {
        const DWORD attributes = entry.dwFileAttributes;
        const std::string name = NameToReach(entry);
        if (name.empty()) continue;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction, symbolic link or mount point: remove the link itself and
            // never walk into it, or a link would reach files anywhere (or loop).
            if (!RemoveDirectoryA(name.c_str())) DeleteFileA(name.c_str());
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!RemoveSubfolder(dir, name)) return false;
        } else {
            DeleteFileA(name.c_str());
        }
    } while (FindNextFileA(search.get(), &entry));
    return true;
}

}  // namespace

void RemoveDirTree(std::string dir) {
    if (dir.empty()) return;
    const std::string saved = CurrentDir();
    dir = WithTrailingBackslash(dir);
    std::string back = saved;
    std::string target = dir;
    if (ChangeToDir(dir)) {
        // The folder as the system resolved it: a relative dir must not be
        // resolved again against another directory below.
        const std::string here = CurrentDir();
        if (!here.empty()) target = WithTrailingBackslash(here);
        // A folder that is the current directory, or holds it, cannot be removed
        // on Windows: step out to its parent instead of going back.
        if (IsSameOrInside(WithTrailingBackslash(saved), target)) back = ParentOf(target);
        RemoveEntries(target);
    }
    ChangeToDir(back);
    RemoveDirectoryA(target.c_str());
}
