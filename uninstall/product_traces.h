// Removing a folder or a shortcut of the product, each with its line in the
// run's log: what the run does for its own user and for every other user alike.
// Each is opened once by its spelling, without following a link at its own
// name, and is acted on only through that handle, and only when it is what its
// spelling names (IsReachedAsSpelled, with the machine's profile list): one
// reached through a link above it is left, with nothing below it touched.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/dir_tree.h"
#include "uninstall/own_file.h"
#include "uninstall/removal.h"
#include "uninstall/restart_rights.h"

// A folder of the product (the installation folder, a Start-menu group),
// opened once by its spelling and judged once: whether it is reached as
// spelled, and then by the caller's guard, where there is one (from the handle
// it was opened by; null when it could not be opened).
struct ProductFolder {
    std::string dir;           // as spelled
    TreeTop top;
    bool throughLink = false;  // opened, but not reached as spelled
    bool refused = false;      // reached as spelled, and refused by the guard
    // Whether what is inside may be touched: its programs ended, its uninstaller
    // sought, its tree walked. One reached through a link is left by its removal.
    bool Own() const { return !throughLink && !refused; }
};
using TopGuard = std::function<bool(const UniqueFile& top)>;
ProductFolder OpenProductFolder(const std::string& dir, const TopGuard& guard = {});

// What is in use in a folder of the product, as its kind has it: it stays, or
// it may wait for deletion at the next restart where RestartRights allows it
// (restart_rights.h: inside Program Files, with no one else able to change a
// folder on its path), which alone decides.
enum class InUse { Stays, MayWaitForRestart };

// Removes a folder of the product with the tree walk, from the handle it was
// opened by, in two acts; one reached through a link is left. With an
// uninstaller (the programs the product's uninstall entry starts, own_file.h),
// found inside at the names the entry gives: RemoveAllButTheUninstaller leaves
// it where it is, with the folders that hold it, where nothing else of the
// folder stays; TakeOutTheUninstaller, once the rest of the run is over, takes
// it out (set aside when it is the running program, deleted otherwise) and
// removes those folders, but only when nothing among removals is left.
// Otherwise the first act is the whole removal. Each act adds to removals what
// became of the folder once it is done with it (and, first, of the folder
// made for the running program's file when that stays), with the lines that
// explain it; and the folder as one the log must never be written inside.
class ProductFolderRemoval {
public:
    ProductFolderRemoval(InUse inUse, Removals& removals, const Uninstaller* uninstaller = nullptr);
    ProductFolderRemoval(const ProductFolderRemoval&) = delete;
    ProductFolderRemoval& operator=(const ProductFolderRemoval&) = delete;
    void RemoveAllButTheUninstaller(ProductFolder folder);
    // Whether the first act left the uninstaller for the second.
    bool UninstallerWaits() const;
    void TakeOutTheUninstaller();

private:
    void AddOutcome(const std::string& kept);

    InUse inUse_;
    Removals& removals_;
    std::vector<std::string> notes_;  // the lines that explain the folder's outcome, until it is added
    std::optional<UninstallerTakenOutLast> uninstaller_;
    std::optional<RestartRights> rights_;
    std::string notScheduled_;
    TreeRemovalRules rules_;
    TreeRemovalReport report_;
    std::string dir_;
};

// A folder of the product that nothing else waits for, with no uninstaller in
// it: both acts at once.
inline void RemoveProductFolder(const std::string& dir, InUse inUse, Removals& removals) {
    ProductFolderRemoval removal(inUse, removals);
    removal.RemoveAllButTheUninstaller(OpenProductFolder(dir));
}

// A folder of the product that is not removed (why says why): left when it is
// there, whether or not it could be opened; skipped otherwise.
Removal LeaveProductFolder(const ProductFolder& folder, const std::string& why);

// Deletes a shortcut (a desktop link file): the file itself, never what a link
// at its name leads to (a link is deleted as itself where the platform shows
// it; a file reached through a link it does not show stays, and is left).
Removal DeleteShortcut(const std::string& path);
