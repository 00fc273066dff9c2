// Who may change the folders that a deletion at the next restart goes through.
// That deletion runs as the system, by path, long after the run: it may wait
// only where no one but the system and the administrators can change any
// folder on the way, or a user could swap one for a link to anything.
#pragma once
#include <windows.h>

#include <string>

#include "uninstall/folder_rights.h"

// The judgement of folder_rights.h on the descriptor: whether it
// lets no one but the system, the administrators and TrustedInstaller change
// what it guards; why says what fails ("" when nothing does).
bool OnlyAdministratorsMayChange(PSECURITY_DESCRIPTOR descriptor, std::string& why);

// The same judgement of the folder held open, by its own descriptor (under
// Wine, the stand-in kFolderRightsVariable gives for path, its full path with a
// trailing backslash, where it names one).
bool FolderOnlyAdministratorsMayChange(HANDLE folder, const std::wstring& path, std::string& why);

// The folders from the Program Files folder that holds top (a folder the run
// removes, spelled as read) down to an entry below it, each opened through its
// parent's handle and judged by its own descriptor (OnlyAdministratorsMayChange).
class RestartRights {
public:
    explicit RestartRights(const std::string& top);
    // Whether top lies below a Program Files folder (ProgramFilesHolding,
    // folder_guard.h): elsewhere nothing may ever wait, and Allow refuses all.
    bool InProgramFiles() const { return !programFiles_.empty(); }
    // Whether the entry belowTop (a path relative to top, "" for top itself)
    // may wait for the next restart; why says why not, naming no folder below top.
    bool Allow(const std::wstring& belowTop, std::string& why) const;

private:
    std::string top_;          // folded long form, with a trailing backslash
    std::string programFiles_; // the Program Files folder that holds it, folded; "" for none
};

// The environment variable that, under Wine only, stands for the descriptors
// of folders: Wine keeps no access lists, and makes up each folder's from its
// Unix mode, owned by the user. Lines "FOLDER|SDDL" (FOLDER as a full path with
// a trailing backslash, or "*" for every folder not named). Never read on Windows.
inline constexpr char kFolderRightsVariable[] = "UNINST_TEST_FOLDER_RIGHTS";
