// What waits for the next restart, and the folder the uninstaller's own file
// is moved into to wait there.
#pragma once
#include <string>
#include <vector>

// The paths scheduled for deletion at the next restart, in order, without
// their "\??\" prefix.
std::vector<std::string> PendingDeletions();
void ClearPendingDeletions();

// The folders that hold a moved-out copy of the uninstaller ("Uninst-" and a
// random name, in the Windows folder's Temp or at a volume's root), as the
// pending deletions name them.
std::vector<std::string> SetAsideFolders();
// Removes those folders with what they hold.
void RemoveSetAsideFolders();

// Who may do what to a file or folder, as its DACL says: "protected" when it
// inherits nothing, then each entry's kind and trustee in order ("allow system",
// "allow administrators", "allow S-1-5-32-545", "deny ...", ...), each with
// "(inherited by what it holds)" where it is; "no DACL" when there is none.
std::string AccessOf(const std::string& path);

// AccessOf a folder made to be changed by no one but the system and the
// administrators. Wine keeps no DACL of its own: it makes one of the Unix mode,
// granting the system and the file's owner (there the test's own user, an
// administrator), and any other access shows as an entry for everyone.
std::string AdministratorsOnlyAccess();

// The entries of a DACL that let no one but the system and the administrators
// change a folder (a macro, to build other descriptors on), and the whole
// descriptor of such a folder.
#define ADMINISTRATORS_ONLY_ENTRIES "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
inline constexpr char kAdministratorsOnlySddl[] = "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES;

// Wine keeps no access lists (it makes each folder's up, owned by its user):
// the run under test takes each folder's rights from its environment instead,
// only administrators' unless named in others ("FOLDER|SDDL" lines, FOLDER with
// a trailing backslash), until ClearFolderRights.
void SetFolderRights(const std::vector<std::string>& others = {});
void ClearFolderRights();
