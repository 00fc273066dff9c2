// Removing a folder or a shortcut of the product, each with its line in the
// run's log: what the run does for its own user and for every other user alike.
#pragma once
#include <string>

class RunLog;
struct FileIdentity;

// Removes a folder of the product (the installation folder, a Start-menu group)
// with the tree walk and logs the outcome. What is in use waits for the next
// restart only when mayDefer. With ownFile, the running program's own file: found
// inside, it is moved out as the removal's last act (own_file.h), so that the
// folder goes now; where it cannot be moved, it counts as any file in use.
void RemoveProductFolder(const std::string& dir, bool mayDefer, RunLog& log,
                         const FileIdentity* ownFile = nullptr);

// Deletes a shortcut (a desktop link file): the file itself, never what a link
// at its name leads to (a link is deleted as itself where the platform shows
// it; a file reached through a link it does not show stays, and is logged so).
void DeleteShortcut(const std::string& path, RunLog& log);
