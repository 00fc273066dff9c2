// Files and folders as the system sees them: full paths, the path a handle is
// really reached by, which file a handle is, the process's current directory,
// and deletion through a handle. How paths are spelled is platform/paths.h.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

// The absolute spelling of path, resolved against the current directory; ""
// when the system cannot give one.
std::string FullPath(const std::string& path);

// Whether anything (file, folder, link) answers to path.
bool PathExists(const std::string& path);

// The full path as the system resolves it, with its long names, in upper case
// as the code page folds letters, in canonical form ending with a backslash;
// "" when it is not an absolute path shorter than MAX_PATH.
std::string FoldedLongForm(const std::string& path);

// The same in wide form, the form FinalPathOf gives, for comparing with it: the
// spelling's own letters, each long name as the system gives it (never through
// the code page, whose best-fit letters would make different names read alike:
// a fullwidth backslash reads as a backslash), in upper case as the system
// folds wide letters, ending with a backslash; "" when FoldedLongForm gives "".
std::wstring FoldedWideForm(const std::string& path);

// The path the handle's file or folder is reached by, behind every link, as
// the system spells it in wide form ("C:\..." or "\\server\share\...", without
// the prefix "\\?\"); "" when it cannot be had. The one reader of a handle's path.
std::wstring RealPathOf(HANDLE file);
// The same, folded as FoldedWideForm folds, for comparing with it.
std::wstring FinalPathOf(HANDLE file);

// What a handle is, as it shows itself: its attributes, in one query
// (INVALID_FILE_ATTRIBUTES when the system cannot tell), read as a link (a
// reparse point: junction, symbolic link, mount point), a folder or neither;
// the same for attributes a listing or a name gave.
DWORD AttributesOf(HANDLE file);
bool ShowsLink(DWORD attributes);
bool ShowsFolder(DWORD attributes);
// How many names (hard links) the file has; 0 when the system cannot tell.
DWORD NameCountOf(HANDLE file);

// Which file a handle is. Two forms, for two needs:
// - FileIdentity, the volume and the file index, tells apart files of any two
//   volumes: the folder guard and the other users' profile check compare
//   folders reached by different paths, perhaps on different volumes.
// - FileIndexOf, the index alone, is what a folder's listing gives each entry,
//   read in one query: the tree walk compares an entry it opened with its
//   listing, in the same folder and so on the same volume.
struct FileIdentity {
    DWORD volume = 0;
    ULONGLONG index = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};
bool IdentityOf(HANDLE file, FileIdentity& identity);
// What path opens, behind any link: false when it cannot be opened.
bool IdentityOf(const std::string& path, FileIdentity& identity);
// Whether two open handles are the same file or folder.
bool IsSameFile(HANDLE a, HANDLE b);
// The file index as a listing gives it (0 when unknown: ReFS has no 64-bit index).
LONGLONG FileIndexOf(HANDLE file);

// Makes path the process's current directory; true when that succeeded.
bool ChangeToDir(const std::string& path);
// The process's current directory ("" when it cannot be read).
std::string CurrentDir();

// Opens name relative to folder's handle (or an NT path when folder is null)
// with NtOpenFile: the access, sharing and open options as given. The status;
// on success, opened holds the handle.
long OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG options,
                  UniqueFile& opened);

// Deletes the file or folder the handle is (opened with DELETE access) by the
// handle, never by a name that could lead elsewhere. Where the system offers
// POSIX semantics (Windows 10 1809 and later, on NTFS), its name leaves its
// folder when this handle closes, even while another program holds it open
// sharing its deletion; elsewhere (older systems, other file systems, Wine 8),
// when its last handle closes. A refusal of those semantics is remembered for
// the rest of the process (posix_deletion.h): for every volume where the
// system lacks them, for its own volume where a file system does. A read-only
// mark is never ignored. ERROR_SUCCESS, or the reason it cannot be.
DWORD DeleteWhenClosed(HANDLE file);
// The same, with the system's own status (an NTSTATUS); volume: the serial of
// the file's volume when its caller knows it (0: asked of the file when needed).
long DeleteWhenClosedStatus(HANDLE file, DWORD volume);
long DeleteWhenClosedStatus(HANDLE file);
// Whether the system refused POSIX semantics for volume (or for all): every
// deletion there since is the classic one (the name stays while anyone holds
// the file open).
bool PosixDeletionRefused(DWORD volume);
