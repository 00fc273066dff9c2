/*
 * Removes one folder tree with RemoveDirTree and turns the report that the walk fills into log
 * lines. The report carries data both ways: the options and the optional own-file callback go in,
 * the counts, flags and errors come out. So everything the walk must know is set before it starts.
 */
#include "uninstall/product_folder.h"

#include "cleanup/dir_tree.h"
#include "platform/files.h"
#include "uninstall/own_file.h"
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
    std::string asideFolder;
    if (ownFile) {
        report.ownFile = ownFile;
        // Holds asideFolder by reference: the name is read for the log once the walk is over.
        report.setAside = [&](HANDLE file, const std::wstring& name) {
            return SetOwnFileAside(file, name, asideFolder);
        };
    }
    const bool before = PathExists(dir);
    RemoveDirTree(dir, report);
    if (report.topIsLink) log.Line(dir + ": a link; only the link is removed, never what it leads to");
    if (report.ownFileFound) {
        log.Line(report.setAsideError == 0
                     ? "the uninstaller's own file: moved out into " + asideFolder +
                           ", which goes at the next restart"
                     : "the uninstaller's own file: not moved out, " + WhyNotSetAside(report.setAsideError) +
                           "; it counts as a file in use");
    }
    // Counts as scheduled only when nothing is left: left 1 with scheduled 3 gives false.
    log.Removal(dir, before, PathExists(dir), report.left == 0 && report.scheduled > 0,
                report.firstError);
}
