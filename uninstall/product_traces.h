// Removing a folder or a shortcut of the product, each with its line in the
// run's log: what the run does for its own user and for every other user alike.
// Each is opened once by its spelling, without following a link at its own
// name, and is acted on only through that handle, and only when it is what its
// spelling names (IsReachedAsSpelled, with the machine's profile list): one
// reached through a link above it is left, with nothing below it touched.
#pragma once
#include <string>

#include "cleanup/dir_tree.h"

class RunLog;
struct FileIdentity;

// A folder of the product (the installation folder, a Start-menu group),
// opened once by its spelling.
struct ProductFolder {
    std::string dir;           // as spelled
    TreeTop top;
    bool throughLink = false;  // opened, but not reached as spelled
};
ProductFolder OpenProductFolder(const std::string& dir);

// Removes a folder of the product with the tree walk, from the handle it was
// opened by, and logs the outcome; one reached through a link is left and
// logged so. What is in use waits for the next restart only when mayDefer.
// With ownFile, the running program's own file: found inside, it is moved out
// as the removal's last act (own_file.h), so that the folder goes now; where it
// cannot be moved, it counts as any file in use.
void RemoveProductFolder(ProductFolder folder, bool mayDefer, RunLog& log, const FileIdentity* ownFile = nullptr);
inline void RemoveProductFolder(const std::string& dir, bool mayDefer, RunLog& log,
                                const FileIdentity* ownFile = nullptr) {
    RemoveProductFolder(OpenProductFolder(dir), mayDefer, log, ownFile);
}

// A folder of the product that is not removed (why says why): it counts as
// left when it is there.
void LeaveProductFolder(const ProductFolder& folder, const std::string& why, RunLog& log);

// Deletes a shortcut (a desktop link file): the file itself, never what a link
// at its name leads to (a link is deleted as itself where the platform shows
// it; a file reached through a link it does not show stays, and is logged so).
void DeleteShortcut(const std::string& path, RunLog& log);
