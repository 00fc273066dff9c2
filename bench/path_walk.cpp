// A tree removal through the current directory, with ANSI names, which `make
// bench` measures beside the walk through handles in the same run, to show what
// the handles cost; nothing else uses it.
#include "path_walk.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <vector>

#include "cleanup/dir_tree.h"
#include "cleanup/tree_outcome.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace path_walk {
namespace {

// What the walk of that time reported, and its one setting.
struct Report {
    bool scheduleInUse = false;
    int scheduled = 0;
    int left = 0;
    unsigned long firstError = 0;
    bool topIsLink = false;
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
void NoteUnremoved(const std::string& path, DWORD error, bool mayDefer, Report* report,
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
                        Report* report, Leftovers& level) {
    if (RemoveDirectoryA(path.c_str())) return;
    const DWORD error = GetLastError();
    // Only a folder whose contents were seen and all went or were scheduled may follow them.
    NoteUnremoved(path, error, entered && !below.left && (below.scheduled || IsInUse(error)), report,
                  level);
}

// Why no name is ever resolved through a link that was not there when it was
// checked: a folder is pinned (opened without sharing deletion, so it cannot be
// renamed, removed or replaced while the handle lives) before it is checked,
// checked to be a plain folder both by its handle and by its name (Windows opens
// a link itself with FILE_FLAG_OPEN_REPARSE_POINT; Wine follows it, but shows
// it by name), and only then made the current directory, which must then be the
// pinned folder itself. The pin is held until the level is emptied; bare names
// then resolve in that folder. A link is removed through a handle that is the
// link itself, never by a name that could lead behind it. (Wine honours the pin
// against Windows programs only, and resolves relative names by the current
// directory's path: there the checks before entering are what holds.)

enum class WalkStage { Listed, Checked };
void Notify(WalkStage, const std::string&) {}

// Which file or folder a handle is. Read from the file index, which is cheap
// (Wine asks its mount manager for a volume's serial number, hundreds of times
// dearer): the walk never leaves the volume of its top, since a mount point is
// a reparse point and is never entered. Where the index does not fit 64 bits
// (ReFS), the full identifier with its volume.
struct FileIdentity {
    ULONGLONG volume = 0;
    BYTE id[16] = {};
    bool operator==(const FileIdentity& o) const {
        return volume == o.volume && std::memcmp(id, o.id, sizeof id) == 0;
    }
};

bool IdentityOf(HANDLE file, FileIdentity& identity) {
    IO_STATUS_BLOCK status;
    LARGE_INTEGER index;
    if (NT_SUCCESS(NtQueryInformationFile(file, &status, &index, sizeof index, FileInternalInformation)) &&
        index.QuadPart != 0 && index.QuadPart != -1) {
        std::memcpy(identity.id, &index, sizeof index);
        return true;
    }
    FILE_ID_INFO full;
    if (!GetFileInformationByHandleEx(file, FileIdInfo, &full, sizeof full)) return false;
    identity.volume = full.VolumeSerialNumber;
    std::memcpy(identity.id, &full.FileId, sizeof identity.id);
    return true;
}

DWORD AttributesOf(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO info;
    return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info) ? info.FileAttributes
                                                                                       : INVALID_FILE_ATTRIBUTES;
}

bool IsCurrentDirectory(const FileIdentity& pinned) {
    UniqueFile here(CreateFileA(".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileIdentity identity;
    return here && IdentityOf(here.get(), identity) && identity == pinned;
}

// List access takes part in sharing checks (attribute access alone does not),
// so without FILE_SHARE_DELETE no one can rename or remove the folder meanwhile.
UniqueFile PinFolder(const std::string& name) {
    return UniqueFile(CreateFileA(name.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

enum class Entering { Entered, Link, Changed, NotEntered };

// Pins the folder that name (bare, or a path) opens and makes it the current
// directory through path, only when it is still the plain folder it was listed as.
// After Changed the current directory may be anywhere: the caller goes back.
Entering EnterFolder(const std::string& name, const std::string& path, UniqueFile& pin) {
    Notify(WalkStage::Listed, path);
    pin = PinFolder(name);
    if (!pin) return Entering::NotEntered;
    const DWORD pinned = AttributesOf(pin.get());
    FileIdentity identity;
    if (pinned == INVALID_FILE_ATTRIBUTES || !IdentityOf(pin.get(), identity)) return Entering::NotEntered;
    const DWORD named = GetFileAttributesA(name.c_str());
    if (named == INVALID_FILE_ATTRIBUTES) return Entering::Changed;
    if ((pinned | named) & FILE_ATTRIBUTE_REPARSE_POINT) return Entering::Link;
    if (!(pinned & named & FILE_ATTRIBUTE_DIRECTORY)) return Entering::Changed;
    Notify(WalkStage::Checked, path);
    if (!ChangeToDir(path)) return Entering::NotEntered;
    return IsCurrentDirectory(identity) ? Entering::Entered : Entering::Changed;
}

// Removes a link (junction, symbolic link, mount point) itself; 0 or the error.
// Only through a handle that shows the reparse point, that is the link itself:
// Wine opens what the link leads to, and removing that would reach behind it.
DWORD RemoveLinkItself(const std::string& name) {
    UniqueFile link(CreateFileA(name.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!link) return GetLastError();
    const DWORD attributes = AttributesOf(link.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return ERROR_NOT_A_REPARSE_POINT;
    return DeleteWhenClosed(link.get());
}

// Removes the link name (bare, or a path) itself, or notes why it stays as path.
void RemoveLinkNoting(const std::string& name, const std::string& path, Report* report,
                      Leftovers& level) {
    if (const DWORD error = RemoveLinkItself(name)) NoteUnremoved(path, error, false, report, level);
}

bool RemoveEntries(const std::string& dir, Report* report, Leftovers& below);

// Removes the folder name of dir, the current directory, and returns there;
// false when it cannot return.
bool RemoveSubfolder(const std::string& dir, const std::string& name, Report* report,
                     Leftovers& level) {
    const std::string sub = dir + name + "\\";
    Leftovers below;
    bool emptied = false;
    {
        UniqueFile pin;
        const Entering entering = EnterFolder(name, sub, pin);
        if (entering == Entering::Link) {
            // Swapped for a link since it was listed: treated as the link it now is.
            RemoveLinkNoting(name, sub, report, level);
            return true;
        }
        if (entering != Entering::NotEntered) {
            // Only the folder the name leads to, never one the system resolved it to;
            // one that changed is left alone.
            emptied = entering == Entering::Entered &&
                      EqualsIgnoreCase(WithTrailingBackslash(CurrentDir()), sub) &&
                      RemoveEntries(sub, report, below);
            if (!ChangeToDir(dir)) return false;
            if (!emptied) {
                NoteUnremoved(sub, ERROR_CANT_ACCESS_FILE, false, report, level);
                return true;
            }
        }
        // NotEntered: past what the current directory can reach, or not to be
        // opened; its removal is still tried, and goes only when it is empty.
    }  // unpinned: a pinned folder cannot be removed
    RemoveFolderNoting(sub, below, emptied, report, below);
    level.Add(below);
    return true;
}

// Empties the current directory, which is dir; false when the walk lost its way
// (the current directory could not be set back to dir).
bool RemoveEntries(const std::string& dir, Report* report, Leftovers& below) {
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
            RemoveLinkNoting(name, dir + name, report, below);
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

std::string WithoutTrailingBackslash(std::string path) {
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

void RemoveTree(std::string dir, Report* report) {
    if (dir.empty()) return;
    const std::string saved = CurrentDir();
    dir = WithTrailingBackslash(dir);
    std::string back = saved;
    std::string target = dir;
    Leftovers below;
    Leftovers level;
    bool emptied = false;
    {
        UniqueFile pin;
        const std::string top = WithoutTrailingBackslash(dir);
        switch (EnterFolder(top, dir, pin)) {
        case Entering::Link:
            // The top of a removal is never followed either: the link goes, nothing behind it.
            if (report) report->topIsLink = true;
            RemoveLinkNoting(top, top, report, level);
            return;
        case Entering::Changed:
            ChangeToDir(back);
            NoteUnremoved(dir, ERROR_CANT_ACCESS_FILE, false, report, level);
            return;
        case Entering::Entered: {
            // The folder as the system resolved it: a relative dir must not be
            // resolved again against another directory below.
            const std::string here = CurrentDir();
            if (!here.empty()) target = WithTrailingBackslash(here);
            // A folder that is the current directory, or holds it, cannot be removed
            // on Windows: step out to its parent instead of going back.
            if (IsSameOrInside(WithTrailingBackslash(saved), target)) back = ParentOf(target);
            emptied = RemoveEntries(target, report, below);
            break;
        }
        case Entering::NotEntered:
            break;
        }
    }  // unpinned: a pinned folder cannot be removed
    ChangeToDir(back);
    RemoveFolderNoting(target, below, emptied, report, level);
}

}  // namespace

void RemoveDirTree(std::string dir) { RemoveTree(std::move(dir), nullptr); }

}  // namespace path_walk
