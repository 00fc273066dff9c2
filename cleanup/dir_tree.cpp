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

// What stayed below a folder: only when everything that stayed is scheduled
// may the folder itself be scheduled too.
struct Leftovers {
    bool scheduled = false;
    bool left = false;
    void Add(const Leftovers& below) {
        scheduled |= below.scheduled;
        left |= below.left;
    }
};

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

// Sharing violations and the access denial of a running program's file.
bool IsInUse(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

// Notes an entry that could not be removed: scheduled for deletion at restart
// when that is allowed and works, otherwise left.
void NoteUnremoved(const std::string& path, DWORD error, bool mayDefer, TreeRemovalReport* report,
                   Leftovers& level) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    std::string name = path;
    if (name.size() > 3 && name.back() == '\\') name.pop_back();
    if (report && report->scheduleInUse && mayDefer &&
        MoveFileExA(name.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        ++report->scheduled;
        level.scheduled = true;
        return;
    }
    level.left = true;
    if (!report) return;
    ++report->left;
    if (report->firstError == 0) report->firstError = error;
}

// Removes the folder of dir at path (dir ends with a backslash), or notes why it stays.
void RemoveFolderNoting(const std::string& path, const Leftovers& below, bool entered,
                        TreeRemovalReport* report, Leftovers& level) {
    if (RemoveDirectoryA(path.c_str())) return;
    const DWORD error = GetLastError();
    // Only a folder whose contents were seen and all went or were scheduled may follow them.
    NoteUnremoved(path, error, entered && !below.left && (below.scheduled || IsInUse(error)), report,
                  level);
}

bool RemoveEntries(const std::string& dir, TreeRemovalReport* report, Leftovers& below);

// Removes the folder name of dir, the current directory, and returns there;
// false when it cannot return.
bool RemoveSubfolder(const std::string& dir, const std::string& name, TreeRemovalReport* report,
                     Leftovers& level) {
    const std::string sub = dir + name + "\\";
    Leftovers below;
    bool emptied = false;
    // A folder past what the current directory can reach is not entered: it stays.
    if (ChangeToDir(sub)) {
        // Only the folder the name leads to, never one the system resolved it to.
        const bool entered = EqualsIgnoreCase(WithTrailingBackslash(CurrentDir()), sub);
        emptied = entered && RemoveEntries(sub, report, below);
        if (!ChangeToDir(dir)) return false;
        if (!emptied) {
            NoteUnremoved(sub, ERROR_CANT_ACCESS_FILE, false, report, level);
            return true;
        }
    }
    RemoveFolderNoting(sub, below, emptied, report, below);
    level.Add(below);
    return true;
}

// Empties the current directory, which is dir; false when the walk lost its way
// (the current directory could not be set back to dir).
bool RemoveEntries(const std::string& dir, TreeRemovalReport* report, Leftovers& below) {
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileExA("*.*", FindExInfoStandard, &entry, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return true;
    do {
        const DWORD attributes = entry.dwFileAttributes;
        const std::string name = NameToReach(entry);
        if (name.empty()) {
            if (strcmp(entry.cFileName, ".") != 0 && strcmp(entry.cFileName, "..") != 0)
                NoteUnremoved(dir + entry.cFileName, ERROR_INVALID_NAME, false, report, below);
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction, symbolic link or mount point: remove the link itself and
            // never walk into it, or a link would reach files anywhere (or loop).
            if (!RemoveDirectoryA(name.c_str()) && !DeleteFileA(name.c_str()))
                NoteUnremoved(dir + name, GetLastError(), false, report, below);
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!RemoveSubfolder(dir, name, report, below)) return false;
        } else if (!DeleteFileA(name.c_str())) {
            const DWORD error = GetLastError();
            // A read-only file stays, now and after a restart.
            const bool inUse = IsInUse(error) && !(attributes & FILE_ATTRIBUTE_READONLY);
            NoteUnremoved(dir + name, error, inUse, report, below);
        }
    } while (FindNextFileA(search.get(), &entry));
    return true;
}

void RemoveTree(std::string dir, TreeRemovalReport* report) {
    if (dir.empty()) return;
    const std::string saved = CurrentDir();
    dir = WithTrailingBackslash(dir);
    std::string back = saved;
    std::string target = dir;
    Leftovers below;
    bool emptied = false;
    if (ChangeToDir(dir)) {
        // The folder as the system resolved it: a relative dir must not be
        // resolved again against another directory below.
        const std::string here = CurrentDir();
        if (!here.empty()) target = WithTrailingBackslash(here);
        // A folder that is the current directory, or holds it, cannot be removed
        // on Windows: step out to its parent instead of going back.
        if (IsSameOrInside(WithTrailingBackslash(saved), target)) back = ParentOf(target);
        emptied = RemoveEntries(target, report, below);
    }
    ChangeToDir(back);
    Leftovers level;
    RemoveFolderNoting(target, below, emptied, report, level);
}

}  // namespace

void RemoveDirTree(std::string dir) { RemoveTree(std::move(dir), nullptr); }

void RemoveDirTree(std::string dir, TreeRemovalReport& report) { RemoveTree(std::move(dir), &report); }
