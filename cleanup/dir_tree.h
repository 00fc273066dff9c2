// Directory tree removal, walking through folder handles.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/handles.h"

// What a tree removal could not do, and what it left for the next restart.
struct TreeRemovalReport {
    // In: schedule a file or folder that is in use (not a read-only file) for
    // deletion at the next restart, with the folders that hold it.
    bool scheduleInUse = false;
    // In: asked before anything is scheduled, with the entry's path below dir
    // ("" for dir itself): unless it answers true, the entry is not scheduled
    // and counts as left. Not set: everything in use may be scheduled.
    std::function<bool(const std::wstring& belowTop)> mayWaitForRestart;
    int scheduled = 0;               // files and folders scheduled for deletion at restart
    int left = 0;                    // files and folders that stay
    unsigned long firstError = 0;    // the Windows error of the first that stays
    std::vector<std::wstring> leftPaths;  // the full paths of the first kNamedLeft that stay
    static constexpr std::size_t kNamedLeft = 10;
    bool topIsLink = false;          // dir itself was a link: only the link was removed

    // In: the running program's own file, which cannot be deleted while it runs.
    // Found in use in the tree (by what it is, not by its name), it is neither
    // left nor scheduled: it stays open, and once everything else of the tree
    // went (or was scheduled), setAside is given its handle (opened with DELETE
    // access) and its name, and moves it out (0, or why it could not); then the
    // folders that held it go. Not moved, it counts as any file in use. Where
    // anything else of the tree stays, it is not moved (setAsideError is then
    // ERROR_DIR_NOT_EMPTY) and stays where it is, left, never scheduled.
    const FileIdentity* ownFile = nullptr;
    std::function<unsigned long(HANDLE file, const std::wstring& name)> setAside;
    bool ownFileFound = false;       // out: it was in the tree
    unsigned long setAsideError = 0; // out: why setAside could not move it (0: moved)
};

// Removes dir with every file and folder below it, bottom-up, at any depth and
// with any names. Files that cannot be deleted (read-only, in use) stay, and so
// do the folders above them. Links (entries with the reparse-point attribute,
// and dir itself when it is one) are removed themselves, never entered; a
// folder that is not the plain folder that was listed is left alone. Only dir
// is a path (in the ANSI code page); everything below it is reached through
// its folder's handle by its wide name. The current directory is left as it
// is, except when it is dir or lies inside it: then the parent of dir becomes
// current (a folder that holds a current directory cannot be removed). An empty
// dir does nothing.
void RemoveDirTree(std::string dir);
void RemoveDirTree(std::string dir, TreeRemovalReport& report);

// The top of a tree removal, opened once by its path and never again: without
// following a link at its own name (on Windows the handle is then the link
// itself), sharing everything, with no right to delete it yet, so that a
// program with its current directory there does not keep it from being
// opened. Its caller judges the handle (what it really is, where it is really
// reached); RemoveDirTree then starts from that very handle.
struct TreeTop {
    std::string path;        // the full path as spelled, without a trailing backslash
    UniqueFile handle;       // empty when it could not be opened
    unsigned long error = 0; // why it could not be opened
    bool link = false;       // its name or its handle shows a link
};
TreeTop OpenTreeTop(const std::string& dir);
// Removes the tree whose top was opened, as RemoveDirTree(dir) does.
void RemoveDirTree(TreeTop top, TreeRemovalReport& report);

// Whether a file whose deletion the system refused with status (an NTSTATUS)
// is in use, and so may wait for the restart: held without sharing its
// deletion, locked, or a running program's (STATUS_CANNOT_DELETE; a read-only
// file says the same, and its attribute tells it apart). No right to delete it
// (STATUS_ACCESS_DENIED, which Windows' error codes merge with a running
// program's) is no right at the restart either.
bool IsFileInUse(long status);

// A seam for tests: called during a walk with the full path of a folder (dir
// itself included; wide, ending with a backslash) when it has been listed in
// its parent, when it has been opened and checked, just before it is listed
// itself, and once while it is being emptied (after its first entry went).
enum class WalkStage { Listed, Checked, Emptying };
using WalkHook = void (*)(WalkStage stage, const std::wstring& path);
void SetTreeWalkHook(WalkHook hook);
