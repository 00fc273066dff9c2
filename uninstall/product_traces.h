// Removing a folder or a shortcut of the product, each with its line in the
// run's log: what the run does for its own user and for every other user alike.
// Each is opened once by its spelling, without following a link at its own
// name, and is acted on only through that handle, and only when it is what its
// spelling names (IsReachedAsSpelled, with the machine's profile list): one
// reached through a link above it is left, with nothing below it touched.
#pragma once
#include <string>
#include <vector>

#include "cleanup/dir_tree.h"
#include "uninstall/removal.h"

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
// opened by; one reached through a link is left. What is in use waits for the
// next restart only when mayDefer. With ownFile, the running program's own
// file: found inside, it is taken out as the removal's last act (own_file.h),
// so that the folder goes now; where it cannot be, it counts as any file in
// use. Returns what became of the folder (and, first, of the folder made for
// the program's own file when that stays); the log gets the lines that explain
// them, and the folder as one it must never be written inside.
std::vector<Removal> RemoveProductFolder(ProductFolder folder, bool mayDefer, RunLog& log,
                                         const FileIdentity* ownFile = nullptr);
inline std::vector<Removal> RemoveProductFolder(const std::string& dir, bool mayDefer, RunLog& log,
                                                const FileIdentity* ownFile = nullptr) {
    return RemoveProductFolder(OpenProductFolder(dir), mayDefer, log, ownFile);
}

// A folder of the product that is not removed (why says why): left when it is
// there, skipped otherwise.
Removal LeaveProductFolder(const ProductFolder& folder, const std::string& why);

// Deletes a shortcut (a desktop link file): the file itself, never what a link
// at its name leads to (a link is deleted as itself where the platform shows
// it; a file reached through a link it does not show stays, and is left).
Removal DeleteShortcut(const std::string& path);
