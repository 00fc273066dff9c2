// Removing a folder or a shortcut of the product (product_traces.h).
#include "uninstall/product_traces.h"

#include <optional>

#include "platform/files.h"
#include "platform/handles.h"
#include "uninstall/folder_paths.h"
#include "uninstall/own_file.h"
#include "uninstall/profiles.h"
#include "uninstall/restart_rights.h"
#include "uninstall/run_log.h"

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

// A name of the file system as a line of the log may hold it: in the code
// page, never by a best-fit letter (which could read as a separator or another
// name); a character the code page lacks is a question mark.
std::string LogSpelling(const std::wstring& path) {
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()),
                                         nullptr, 0, "?", nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), text.data(),
                            size, "?", nullptr);
    return text;
}

}  // namespace

ProductFolder OpenProductFolder(const std::string& dir) {
    ProductFolder folder;
    folder.dir = dir;
    folder.top = OpenTreeTop(dir);
    // A link at the top itself is the walk's to remove (as itself, never followed):
    // only the place it is reached at counts, and on Windows its handle is the link.
    folder.throughLink = folder.top.handle && !ReachedAsSpelled(folder.top.handle.get(), dir);
    return folder;
}

std::vector<Removal> RemoveProductFolder(ProductFolder folder, bool mayDefer, RunLog& log,
                                         const FileIdentity* ownFile) {
    const std::string dir = folder.dir;
    log.RemovesFolder(dir);
    if (folder.throughLink) return {LeaveProductFolder(folder, kThroughLink)};
    TreeRemovalRules rules;
    rules.scheduleInUse = mayDefer;
    const RestartRights rights(mayDefer ? dir : std::string());
    std::string notScheduled;
    rules.mayWaitForRestart = [&](const std::wstring& belowTop) {
        std::string why;
        if (rights.Allow(belowTop, why)) return true;
        if (notScheduled.empty()) notScheduled = why;
        return false;
    };
    std::optional<OwnFileSetAside> own;
    if (ownFile) rules.takenOutLast = &own.emplace(*ownFile);
    const bool before = PathExists(dir);
    const TreeRemovalReport report = RemoveDirTree(std::move(folder.top), rules);
    if (!notScheduled.empty())
        log.Line(dir + ": what is in use there is not left for deletion at the next restart, since " + notScheduled);
    if (report.topIsLink) log.Line(dir + ": a link; only the link is removed, never what it leads to");
    std::vector<Removal> removals;
    using LastEntry = TreeRemovalReport::LastEntry;
    switch (report.lastEntry) {
        case LastEntry::NotInTree: break;
        case LastEntry::TakenOut:
            log.Line("the uninstaller's own file: moved out into " + own->Folder() + ", which goes at the next restart");
            // Its file goes at the restart, but not the folder made for it.
            if (own->FolderStays()) removals.push_back(RemovalOf(own->Folder(), true, true, false, own->FolderStays()));
            break;
        case LastEntry::NotTakenOut:
        case LastEntry::StaysWithTheRest: {
            const std::string why = report.lastEntry == LastEntry::StaysWithTheRest
                                        ? "something else of its folder stays"
                                        : "Windows error " + std::to_string(report.takeOutError);
            log.Line("the uninstaller's own file: not moved out, " + why + "; it counts as a file in use");
            break;
        }
    }
    Removal removal = RemovalOf(dir, before, PathExists(dir), report.AllThatStaysIsScheduled(), report.firstError);
    for (const std::wstring& path : report.leftPaths) removal.stays.push_back(LogSpelling(path));
    removal.staysUnnamed = report.left - static_cast<int>(report.leftPaths.size());
    removals.push_back(std::move(removal));
    return removals;
}

Removal LeaveProductFolder(const ProductFolder& folder, const std::string& why) {
    return folder.top.handle ? LeftBecause(folder.dir, why) : SkippedBecause(folder.dir, why);
}

Removal DeleteShortcut(const std::string& path) {
    const bool before = PathExists(path);
    DWORD error = ERROR_SUCCESS;
    {
        UniqueFile file(CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (!file) {
            error = GetLastError();
        } else if (!ReachedAsSpelled(file.get(), path)) {
            // On Windows a link at the shortcut's own name opens as itself, and is
            // reached where it is spelled: only a link above it, or one Wine follows, leads here.
            return LeftBecause(path, kThroughLink);
        } else if (!GetFileInformationByHandle(file.get(), &info) ||
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = ERROR_DIRECTORY;
        } else {
            error = DeleteWhenClosed(file.get());
        }
    }
    return RemovalOf(path, before, PathExists(path), false, error);
}
