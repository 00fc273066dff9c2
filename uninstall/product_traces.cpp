#include "uninstall/product_traces.h"

#include "cleanup/dir_tree.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "uninstall/own_file.h"
#include "uninstall/restart_rights.h"
#include "uninstall/run_log.h"

namespace {

std::string WhyNotSetAside(unsigned long error) {
    if (error == ERROR_NOT_SAME_DEVICE) return "it lies on another volume than the Windows folder";
    return "Windows error " + std::to_string(error);
}

}  // namespace

void RemoveProductFolder(const std::string& dir, bool mayDefer, RunLog& log, const FileIdentity* ownFile) {
    log.RemovesFolder(dir);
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
    RemoveDirTree(dir, report);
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
    log.Removal(dir, before, PathExists(dir), report.left == 0 && report.scheduled > 0,
                report.firstError);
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
        } else if (!GetFileInformationByHandle(file.get(), &info) ||
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = ERROR_DIRECTORY;
        } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                   FinalPathOf(file.get()) != FoldedLongForm(path)) {
            log.Line(path + ": leads elsewhere through a link; left");
            error = ERROR_CANT_ACCESS_FILE;
        } else {
            error = DeleteWhenClosed(file.get());
        }
    }
    log.Removal(path, before, PathExists(path), false, error);
}
