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
