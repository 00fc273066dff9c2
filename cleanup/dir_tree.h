// Directory tree removal, working through the process's current directory.
#pragma once
#include <string>

// Makes path the process's current directory; true when that succeeded.
bool ChangeToDir(const std::string& path);

// The process's current directory ("" when it cannot be read).
std::string CurrentDir();

// What a tree removal could not do, and what it left for the next restart.
struct TreeRemovalReport {
    // In: schedule a file or folder that is in use (not a read-only file) for
    // deletion at the next restart, with the folders that hold it.
    bool scheduleInUse = false;
    int scheduled = 0;               // files and folders scheduled for deletion at restart
    int left = 0;                    // files and folders that stay
    unsigned long firstError = 0;    // the Windows error of the first that stays
    bool topIsLink = false;          // dir itself was a link: only the link was removed
};

// Removes dir with every file and folder below it, bottom-up. Files that cannot
// be deleted (read-only, in use) stay, and so do the folders above them. Links
// (entries with the reparse-point attribute, and dir itself when it is one) are
// removed themselves, never entered; a folder is entered only while it is the
// plain folder that was listed, pinned so that it cannot be replaced meanwhile,
// and one that changed is left alone. An entry is reached only by a plain name (its short name when the
// ANSI name is not one): it is never taken for a path. Folders the current
// directory cannot reach (MAX_PATH and beyond) stay, with what they hold. On
// return the current directory is the one on entry, or the parent
// of dir when the one on entry was dir or lay inside it. An empty dir does nothing.
void RemoveDirTree(std::string dir);
void RemoveDirTree(std::string dir, TreeRemovalReport& report);

// A seam for tests: called during a walk with the path of each folder about to
// be entered (dir itself included), once when it has been listed and once when
// it has been checked, just before it is entered.
enum class WalkStage { Listed, Checked };
using WalkHook = void (*)(WalkStage stage, const std::string& path);
void SetTreeWalkHook(WalkHook hook);
