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

// Empties the current directory, which is dir.
void RemoveEntries(const std::string& dir) {
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileExA("*.*", FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return;
    do {
        const DWORD attributes = entry.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction, symbolic link or mount point: remove the link itself and
            // never walk into it, or a link would reach files anywhere (or loop).
            if (!RemoveDirectoryA(entry.cFileName)) DeleteFileA(entry.cFileName);
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!IsDotOrDotDot(entry.cFileName)) RemoveDirTree(dir + entry.cFileName + "\\");
        } else {
            DeleteFileA(entry.cFileName);
        }
    } while (FindNextFileA(search.get(), &entry));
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
