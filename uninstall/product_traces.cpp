// Removing a folder or a shortcut of the product (product_traces.h).
#include "uninstall/product_traces.h"

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "uninstall/folder_paths.h"
#include "uninstall/own_file.h"
#include "uninstall/profiles.h"
#include "uninstall/restart_rights.h"

namespace {

const char kThroughLink[] = "reached through a link";

// Whether the top opened by path is what path names: the one rule for every
// top (folder_paths.h). Its real path is read from the handle, both in wide
// form; a path that cannot be resolved is never the same.
bool ReachedAsSpelled(HANDLE top, const std::string& path) {
    // Read once a run: only administrators change the profile list, and a
    // machine with many profiles would otherwise open each for every top.
    static const std::vector<ProfileRoot> profiles = ProfileRoots();
    return IsReachedAsSpelled(FinalPathOf(top), FoldedWideForm(path), profiles);
}

}  // namespace

ProductFolder OpenProductFolder(const std::string& dir, const TopGuard& guard) {
    ProductFolder folder;
    folder.dir = dir;
    folder.top = OpenTreeTop(dir);
    // A link at the top itself is the walk's to remove (as itself, never followed):
    // only the place it is reached at counts, and on Windows its handle is the link.
    folder.throughLink = folder.top.handle && !ReachedAsSpelled(folder.top.handle.get(), dir);
    folder.refused = !folder.throughLink && guard && !guard(folder.top.handle);
    return folder;
}

ProductFolderRemoval::ProductFolderRemoval(InUse inUse, Removals& removals, const Uninstaller* uninstaller)
    : inUse_(inUse), removals_(removals) {
    if (uninstaller) rules_.takenOutLast = &uninstaller_.emplace(*uninstaller);
    rules_.mayWaitForRestart = [this](const std::wstring& belowTop) {
        // Outside Program Files nothing ever may: no reason is worth a line.
        if (!rights_ || !rights_->InProgramFiles()) return false;
        std::string why;
        if (rights_ && rights_->Allow(belowTop, why)) return true;
        if (notScheduled_.empty()) notScheduled_ = why;
        return false;
    };
}

void ProductFolderRemoval::RemoveAllButTheUninstaller(ProductFolder folder) {
    dir_ = folder.dir;
    removals_.Attempts(dir_);
    if (folder.throughLink) return removals_.Add(LeaveProductFolder(folder, kThroughLink));
    if (inUse_ == InUse::MayWaitForRestart) rights_.emplace(dir_);
    report_ = RemoveDirTree(std::move(folder.top), rules_);
    if (!notScheduled_.empty())
        notes_.push_back(dir_ + ": what is in use there is not left for deletion at the next restart, since " +
                         notScheduled_);
    if (report_.topIsLink) notes_.push_back(dir_ + ": a link; only the link is removed, never what it leads to");
    if (UninstallerWaits()) {
        notes_.push_back(dir_ +
                         ": the program the uninstall entry starts stays in place until the rest of the product is gone");
        return;
    }
    AddOutcome("");
}

bool ProductFolderRemoval::UninstallerWaits() const {
    return report_.lastEntry == TreeRemovalReport::LastEntry::Kept;
}

void ProductFolderRemoval::TakeOutTheUninstaller() {
    if (!UninstallerWaits()) return;
    const bool somethingElseStays = AnyLeft(removals_.All());
    FinishTreeRemoval(report_, somethingElseStays ? LastAct::Stays : LastAct::TakeOut);
    AddOutcome(somethingElseStays ? "kept with the program the uninstall entry starts, since something else of "
                                    "the product stays"
                                  : "");
}

// What became of the folder once its walk is over; kept: why it stays, when only the uninstaller kept it.
void ProductFolderRemoval::AddOutcome(const std::string& kept) {
    const bool running = uninstaller_ && uninstaller_->Running();
    const std::string program = running ? "the uninstaller's own file" : "the program the uninstall entry starts";
    using LastEntry = TreeRemovalReport::LastEntry;
    switch (report_.lastEntry) {
        case LastEntry::NotInTree:
        case LastEntry::Kept: break;
        case LastEntry::TakenOut:
            if (!running) {
                notes_.push_back(program + ": deleted, last");
                break;
            }
            notes_.push_back(program + ": moved out into " + uninstaller_->Folder() + ", which goes at the next restart");
            // Its file goes at the restart, but not the folder made for it.
            if (uninstaller_->FolderStays())
                removals_.Add(LeftWithError(uninstaller_->Folder(), uninstaller_->FolderStays()));
            break;
        case LastEntry::NotTakenOut:
        case LastEntry::StaysWithTheRest: {
            const std::string why =
                report_.lastEntry == LastEntry::StaysWithTheRest
                    ? "something else of " + std::string(kept.empty() ? "its folder" : "the product") + " stays"
                : !uninstaller_->Refused().empty()
                    ? "since it would wait for the restart in a folder others may change: " + uninstaller_->Refused()
                    : "Windows error " + std::to_string(report_.takeOutError);
            notes_.push_back(program + (running ? ": not moved out, " : ": not removed, ") + why +
                             "; it stays where its entry starts it");
            break;
        }
    }
    // What the walk saw through its handles: a path read now could lead elsewhere.
    const bool before = report_.top != TreeRemovalReport::Top::Absent;
    const bool after = report_.top == TreeRemovalReport::Top::Stays;
    Removal removal = after && report_.AllThatStaysIsScheduled() ? ScheduledForRestart(dir_)
                                                                  : RemovalOf(dir_, before, after, report_.firstError);
    if (removal.state == Removal::State::Left && !kept.empty()) removal.why = kept;
    removal.notes = std::move(notes_);
    for (const std::wstring& path : report_.leftPaths) removal.stays.push_back(LogSpelling(path));
    removal.staysUnnamed = report_.left - static_cast<int>(report_.leftPaths.size());
    removals_.Add(std::move(removal));
}

Removal LeaveProductFolder(const ProductFolder& folder, const std::string& why) {
    // One held open without sharing by another program cannot be opened, and is there all the same.
    return folder.top.handle || PathExists(folder.dir) ? LeftBecause(folder.dir, why)
                                                       : SkippedBecause(folder.dir, why);
}

Removal DeleteShortcut(const std::string& path) {
    const bool before = PathExists(path);
    DWORD error = ERROR_SUCCESS;
    {
        UniqueFile file(CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        const DWORD attributes = file ? AttributesOf(file.get()) : INVALID_FILE_ATTRIBUTES;
        if (!file) {
            error = GetLastError();
        } else if (!ReachedAsSpelled(file.get(), path)) {
            // On Windows a link at the shortcut's own name opens as itself, and is
            // reached where it is spelled: only a link above it, or one Wine follows, leads here.
            return LeftBecause(path, kThroughLink);
        } else if (attributes == INVALID_FILE_ATTRIBUTES || ShowsFolder(attributes)) {
            error = ERROR_DIRECTORY;
        } else {
            error = DeleteWhenClosed(file.get());
        }
    }
    return RemovalOf(path, before, PathExists(path), error);
}
