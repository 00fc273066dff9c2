#include "uninstall/product_traces.h"

#include "platform/files.h"
#include "platform/handles.h"
#include "uninstall/folder_paths.h"
#include "uninstall/own_file.h"
#include "uninstall/profiles.h"
#include "uninstall/restart_rights.h"
#include "uninstall/run_log.h"

namespace {

const char kThroughLink[] = "reached through a link";

std::string WhyNotSetAside(unsigned long error) {
    if (error == ERROR_DIR_NOT_EMPTY) return "something else of its folder stays";
    return "Windows error " + std::to_string(error);
}

// Whether the top opened by path is what path names: the one rule for every
// top (folder_paths.h). Its real path is read from the handle; a path that
// cannot be resolved is never the same.
bool ReachedAsSpelled(HANDLE top, const std::string& path) {
    // Read once a run: only administrators change the profile list, and a
    // machine with many profiles would otherwise open each for every top.
    static const std::vector<ProfileRoot> profiles = ProfileRoots();
    return IsReachedAsSpelled(FinalPathOf(top), FoldedLongForm(path), profiles);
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

void RemoveProductFolder(ProductFolder folder, bool mayDefer, RunLog& log, const FileIdentity* ownFile) {
    const std::string dir = folder.dir;
    log.RemovesFolder(dir);
    if (folder.throughLink) return LeaveProductFolder(folder, kThroughLink, log);
    TreeRemovalReport report;
    report.scheduleInUse = mayDefer;
    const RestartRights rights(mayDefer ? dir : std::string());
    std::string notScheduled;
    report.mayWaitForRestart = [&](const std::wstring& belowTop) {
        std::string why;
        if (rights.Allow(belowTop, why)) return true;
        if (notScheduled.empty()) notScheduled = why;
        return false;
    };
    std::string asideFolder;
    unsigned long asideFolderStays = 0;
    if (ownFile) {
        report.ownFile = ownFile;
        report.setAside = [&](HANDLE file, const std::wstring& name) {
            return SetOwnFileAside(file, name, asideFolder, asideFolderStays);
        };
    }
    const bool before = PathExists(dir);
    RemoveDirTree(std::move(folder.top), report);
    if (!notScheduled.empty())
        log.Line(dir + ": what is in use there is not left for deletion at the next restart, since " + notScheduled);
    if (report.topIsLink) log.Line(dir + ": a link; only the link is removed, never what it leads to");
    if (report.ownFileFound) {
        log.Line(report.setAsideError == 0
                     ? "the uninstaller's own file: moved out into " + asideFolder +
                           ", which goes at the next restart"
                     : "the uninstaller's own file: not moved out, " + WhyNotSetAside(report.setAsideError) +
                           "; it counts as a file in use");
        // Its file goes at the restart, but not the folder made for it.
        if (report.setAsideError == 0 && asideFolderStays) log.Removal(asideFolder, true, true, false, asideFolderStays);
    }
    log.Removal(dir, before, PathExists(dir), report.left == 0 && report.scheduled > 0, report.firstError);
    // What stays, by name, for the administrator who must free it before the next run.
    for (const std::wstring& path : report.leftPaths) log.Line("  stays: " + LogSpelling(path));
    if (report.left > static_cast<int>(report.leftPaths.size()))
        log.Line("  and " + std::to_string(report.left - static_cast<int>(report.leftPaths.size())) + " more");
}

void LeaveProductFolder(const ProductFolder& folder, const std::string& why, RunLog& log) {
    if (folder.top.handle)
        log.Left(folder.dir, why);
    else
        log.Skipped(folder.dir, why);
}

void DeleteShortcut(const std::string& path, RunLog& log) {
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
            return log.Left(path, kThroughLink);
        } else if (!GetFileInformationByHandle(file.get(), &info) ||
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = ERROR_DIRECTORY;
        } else {
            error = DeleteWhenClosed(file.get());
        }
    }
    log.Removal(path, before, PathExists(path), false, error);
}
