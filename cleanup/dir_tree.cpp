#include "cleanup/dir_tree.h"

#include <windows.h>

#include <vector>

#include "platform/handles.h"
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

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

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

// Sharing violations and the access denial of a running program's file.
bool IsInUse(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

// Notes an entry that could not be removed: scheduled for deletion at restart
// when that is allowed and works, otherwise left.
void NoteUnremoved(const std::string& path, DWORD error, bool mayDefer, TreeRemovalReport* report,
                   Leftovers& level) {
    if (!report) return;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    std::string name = path;
    if (name.size() > 3 && name.back() == '\\') name.pop_back();
    if (report->scheduleInUse && mayDefer &&
        MoveFileExA(name.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        ++report->scheduled;
        level.scheduled = true;
        return;
    }
    ++report->left;
    level.left = true;
    if (report->firstError == 0) report->firstError = error;
}

Leftovers RemoveTree(std::string dir, TreeRemovalReport* report);

// Empties the current directory, which is dir.
Leftovers RemoveEntries(const std::string& dir, TreeRemovalReport* report) {
    Leftovers below;
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileExA("*.*", FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return below;
    do {
        const DWORD attributes = entry.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction, symbolic link or mount point: remove the link itself and
            // never walk into it, or a link would reach files anywhere (or loop).
            if (!RemoveDirectoryA(entry.cFileName) && !DeleteFileA(entry.cFileName))
                NoteUnremoved(dir + entry.cFileName, GetLastError(), false, report, below);
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!IsDotOrDotDot(entry.cFileName))
                below.Add(RemoveTree(dir + entry.cFileName + "\\", report));
        } else if (!DeleteFileA(entry.cFileName)) {
            const DWORD error = GetLastError();
            // A read-only file stays, now and after a restart.
            const bool inUse = IsInUse(error) && !(attributes & FILE_ATTRIBUTE_READONLY);
            NoteUnremoved(dir + entry.cFileName, error, inUse, report, below);
        }
    } while (FindNextFileA(search.get(), &entry));
    return below;
}

Leftovers RemoveTree(std::string dir, TreeRemovalReport* report) {
    Leftovers below;
    if (dir.empty()) return below;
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
        below = RemoveEntries(target, report);
    }
    ChangeToDir(back);
    Leftovers level;
    if (!RemoveDirectoryA(target.c_str())) {
        const DWORD error = GetLastError();
        NoteUnremoved(target, error, !below.left && (below.scheduled || IsInUse(error)), report, level);
    }
    below.Add(level);
    return below;
}

}  // namespace

void RemoveDirTree(std::string dir) { RemoveTree(std::move(dir), nullptr); }

void RemoveDirTree(std::string dir, TreeRemovalReport& report) { RemoveTree(std::move(dir), &report); }
