// The uninstall run, step by step, in its fixed order (run.h).
#include "uninstall/run.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "cleanup/registry_ops.h"
#include "platform/app.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "uninstall/folder_guard.h"
#include "uninstall/other_users.h"
#include "uninstall/own_file.h"
#include "uninstall/product_traces.h"
#include "uninstall/product_processes.h"
#include "uninstall/removal.h"
#include "uninstall/run_log.h"
#include "uninstall/run_options.h"

namespace {

struct RegString {
    HKEY root;
    const char* keyPath;
    const char* valueName;
};

// The product's own key: the installation record, removed last but one.
constexpr char kProductKey[] = "Software\\QX8";

const RegString kInstallRecord = {HKEY_LOCAL_MACHINE, kProductKey, "qxdir"};
const RegString kProgramsFolder = {HKEY_CURRENT_USER, kShellFolders, "Programs"};
const RegString kDesktopFolder = {HKEY_CURRENT_USER, kShellFolders, "Desktop"};

const char kProductGroupName[] = "Tolvane 8";

// The product's programs, by the class of their top-level window, stopped in this order.
constexpr const char* kProductWindowClasses[] = {
    "TQX7", "TQXupdate", "TQXP", "TZRBstarter", "TQXmaker",
};
constexpr DWORD kPauseAfterStopMs = 400;

const char kInfoFileName[] = "\\MarkOfQxInfo.ini";

constexpr const char* kDesktopShortcuts[] = {
    "Tolvane Sprite.LNK",
    "Tolvane 8.LNK",
};

// The product's own uninstall entry: what Programs and Features and deployment
// tools start (its UninstallString), and part of the registration.
const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QX8";
const RegString kUninstallString = {HKEY_LOCAL_MACHINE, kUninstallEntry, "UninstallString"};

enum class RegRemoval { Key, Value };
struct RegTarget {
    RegRemoval what;
    HKEY root;
    const char* keyPath;
    const char* valueName;
};

// The product's registry traces, removed in this order.
const RegTarget kRegistryTargets[] = {
    {RegRemoval::Value, HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "QXstarter"},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, ".qx", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, ".qxx", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "qxfile", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "CLSID\\{5B1E7A93-2F64-4C0D-8E27-A9D3F61B4C85}", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "CLSID\\{C47A2D19-8B35-4E6F-9D02-3F8E7B6A1C59}", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "DirectAnimation.DAKrvNowlPze.0.3", nullptr},
};

// What finds and starts the uninstaller (the installation record, the uninstall
// entry): removed after everything else, and kept while anything of the product
// stays, so that the next run finds the installation and finishes the job.
const RegTarget kRegistration[] = {
    {RegRemoval::Key, HKEY_LOCAL_MACHINE, kProductKey, nullptr},
    {RegRemoval::Key, HKEY_LOCAL_MACHINE, kUninstallEntry, nullptr},
};

// An uninstall entry's command line is read up to this size: a path and its options.
constexpr DWORD kMaxCommandBytes = 32768;

const char kNotOwnFolder[] = "not a folder of the product's own";

const char kNotFoundMessage[] = "Can't find QX at the PC !";
const char kConfirmText[] = "Do you sure to uninstall Tolvane ?";
const char kConfirmCaption[] = "Message";
const char kFinishMessage[] = "Uninstall Tolvane 8 Finish !";

std::string Read(const RegString& value) {
    return ReadRegString(value.root, value.keyPath, value.valueName);
}

bool IsAbsoluteFolder(const std::string& path) { return !CanonicalFolderPath(path).empty(); }

std::string RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    return "HKEY_CLASSES_ROOT";
}

// Where a target lives. A key of HKEY_CLASSES_ROOT is the merged view of two:
// the machine's classes and the running user's, whose copy hides the machine's;
// the key goes from each. Both in the program's own registry view, as the
// merged view would show it.
struct RegPlace {
    HKEY root;
    std::string keyPath;
};

std::vector<RegPlace> PlacesOf(const RegTarget& target) {
    if (target.root != HKEY_CLASSES_ROOT) return {{target.root, target.keyPath}};
    const std::string classes = std::string("Software\\Classes\\") + target.keyPath;
    return {{HKEY_LOCAL_MACHINE, classes}, {HKEY_CURRENT_USER, classes}};
}

// A key is there even when it is a link that leads nowhere: it is looked at as itself.
bool IsPresent(const RegTarget& target, const RegPlace& place) {
    RegistryAccessor registry(place.root);
    const DWORD options = target.what == RegRemoval::Key ? REG_OPTION_OPEN_LINK : 0;
    if (registry.OpenKey(place.keyPath, RegistryAccessor::kReadAccess, options) != ERROR_SUCCESS) return false;
    return target.what == RegRemoval::Key || registry.HasValue(target.valueName);
}

bool IsPresent(const RegTarget& target) {
    for (const RegPlace& place : PlacesOf(target))
        if (IsPresent(target, place)) return true;
    return false;
}

void Say(const RunOptions& options, const char* text) {
    if (!ShowsNothing(options)) ShowMessage(text);
}

// Where the product is: the installation folder (as read, with a trailing
// backslash) and the user's Programs folder; installDir is empty when the
// record is absent or blank.
struct Installation {
    std::string installDir;
    std::string programsDir;
};

// Both values are read before the question, the sequence's first step: a value
// of the wrong type ends the run before anything is stopped or removed, with
// the product still registered for a run once the value is mended.
Installation ReadInstallation(RunLog& log) {
    const StepTimer timer(log, "reading the installation record and the Programs folder");
    Installation found;
    const std::string installDir = Read(kInstallRecord);
    log.Line("InstallDir: \"" + installDir + "\"");
    if (TrimBlanks(installDir).empty()) return found;
    found.installDir = WithTrailingBackslash(installDir);
    found.programsDir = WithTrailingBackslash(Read(kProgramsFolder));
    return found;
}

std::string Described(const WindowOwnerEnd& end) {
    const std::string process = "process " + std::to_string(end.processId);
    switch (end.outcome) {
        case WindowOwnerEnd::NotRunning: return "not running";
        case WindowOwnerEnd::Ended: return "ended " + process;
        case WindowOwnerEnd::Changed:
            return "its window was gone or another process's once " + process + " was opened; nothing ended";
        case WindowOwnerEnd::NotEnded: break;
    }
    return process + " cannot be ended, Windows error " + std::to_string(end.error);
}

// The product's programs by their windows, each followed by a pause in which it ends.
void StopProductPrograms(RunLog& log) {
    const StepTimer timer(log, "ending the product's programs by their window classes");
    for (const char* windowClass : kProductWindowClasses) {
        log.Line(std::string("program ") + windowClass + ": " + Described(TerminateByWindowClass(windowClass)));
        Sleep(kPauseAfterStopMs);
    }
}

// Windows of other desktops and sessions are out of FindWindowA's sight, and
// some programs have none. Never for a folder the guard refuses: a record
// naming C:\Windows would end the system's own processes.
void EndProgramsInsideFolder(const std::string& installDir, bool ownFolder, RunLog& log) {
    const StepTimer timer(log, "ending the programs inside the installation folder");
    if (ownFolder)
        EndProcessesInside(installDir, kPauseAfterStopMs, log);
    else
        log.Line(std::string("programs in the installation folder: skipped, ") + kNotOwnFolder);
}

// The product's information file in the Windows directory, whatever its marks.
Removal InfoFileRemoval() {
    const std::string windows = WindowsDirectory();
    // Without it, the name alone would land on the current drive.
    if (windows.empty()) return SkippedBecause(kInfoFileName + 1, "the Windows folder cannot be spelt in the code page");
    const std::string path = windows + kInfoFileName;
    const bool before = PathExists(path);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const DWORD error = DeleteFileA(path.c_str()) ? 0 : GetLastError();
    return RemovalOf(path, before, PathExists(path), error);
}

void RemoveInfoFile(RunLog& log, Removals& removals) {
    const StepTimer timer(log, "removing the information file");
    removals.Add(InfoFileRemoval());
}

// Only a folder of the product's own: never a drive, the system, a profile,
// Program Files or a shell folder (or one above them), however the registry
// spells it, and never one reached through a link. Opened and judged once,
// for the programs ended and the folder removed.
ProductFolder JudgeInstallationFolder(const Installation& installation, RunLog& log) {
    const StepTimer timer(log, "judging the installation folder");
    return OpenProductFolder(installation.installDir, [&](const UniqueFile& top) {
        return OpenedInstallFolderIsRemovable(installation.installDir, ProtectedFolders(installation.programsDir), top);
    });
}

// The programs the uninstall entry starts, where the installation folder holds
// them: the running program's own file, started from there, and what its
// UninstallString names (never run; only known by its name and what it is).
// Read in the program's own registry view, as its removal below sees the
// entry; a REG_EXPAND_SZ line expanded from the machine as a 64-bit and as a
// 32-bit starter would (Programs and Features, a deployment tool), never with
// the run's own variables.
std::optional<Uninstaller> UninstallerOf(const ProductFolder& folder, RunLog& log) {
    RegistryAccessor entry(kUninstallString.root);
    DWORD type = 0;
    std::wstring command;
    if (entry.OpenKey(kUninstallString.keyPath, RegistryAccessor::kReadAccess) != ERROR_SUCCESS ||
        entry.ReadBoundedWide(WidePath(kUninstallString.valueName), kMaxCommandBytes, type, command) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        command.clear();
    std::vector<std::wstring> lines;
    if (type == REG_EXPAND_SZ) {
        for (Starter starter : {Starter::Bits64, Starter::Bits32}) {
            const std::wstring expanded = SystemExpanded(command, kMaxCommandBytes, starter);
            if (std::find(lines.begin(), lines.end(), expanded) == lines.end()) lines.push_back(expanded);
        }
    } else if (!command.empty()) {
        lines.push_back(command);
    }
    Uninstaller found = FindUninstaller(folder.top.handle, lines);
    for (const std::string& told : found.told) log.Line(told);
    if (found.programs.empty()) return std::nullopt;
    return found;
}

// What is in use there may wait for the next restart, where the folders'
// rights allow it (RestartRights: only inside Program Files, by a path that no
// unelevated program may be able to swap for a link meanwhile). The program
// the uninstall entry starts stays there until the end of the run
// (TakeOutUninstaller).
void RemoveInstallationFolder(ProductFolder folder, std::optional<ProductFolderRemoval>& removal, RunLog& log,
                              Removals& removals) {
    const StepTimer timer(log, "removing the installation folder");
    if (folder.refused) return removals.Add(LeaveProductFolder(folder, kNotOwnFolder));
    const std::optional<Uninstaller> uninstaller = folder.Own() ? UninstallerOf(folder, log) : std::nullopt;
    // One reached through a link is left by the removal, which says so.
    removal.emplace(InUse::MayWaitForRestart, removals, uninstaller ? &*uninstaller : nullptr)
        .RemoveAllButTheUninstaller(std::move(folder));
}

// The program the uninstall entry starts, and the folders that hold it, once
// everything else is done: taken out only when nothing else of the product stays.
void TakeOutUninstaller(std::optional<ProductFolderRemoval>& removal, RunLog& log) {
    if (!removal || !removal->UninstallerWaits()) return;
    const StepTimer timer(log, "taking out the uninstaller");
    removal->TakeOutTheUninstaller();
}

// An empty or relative shell folder would aim these at the current drive.
void RemoveStartMenuGroup(const std::string& programsDir, RunLog& log, Removals& removals) {
    const StepTimer timer(log, "removing the Start-menu group");
    if (IsAbsoluteFolder(programsDir))
        RemoveProductFolder(programsDir + kProductGroupName, InUse::Stays, removals);
    else
        removals.Add(SkippedBecause("Start-menu group", "the Programs folder is not an absolute path"));
}

// Desktop is read only now, after the folders, in the sequence's fixed order: a
// value of the wrong type ends the run here, what went before stays gone, and
// the registration (removed last) stays for a run once the value is mended.
void RemoveDesktopShortcuts(Removals& removals) {
    const std::string desktopDir = WithTrailingBackslash(Read(kDesktopFolder));
    const bool absolute = IsAbsoluteFolder(desktopDir);
    for (const char* shortcut : kDesktopShortcuts)
        removals.Add(absolute ? DeleteShortcut(desktopDir + shortcut)
                              : SkippedBecause(shortcut, "the Desktop folder is not an absolute path"));
}

void RemoveOtherUsers(RunLog& log, Removals& removals) {
    const StepTimer timer(log, "removing the other users' Start-menu groups and shortcuts");
    RemoveOtherUsersTraces(kProductGroupName, {std::begin(kDesktopShortcuts), std::end(kDesktopShortcuts)}, log,
                           removals);
}

// Removed from every place it lives in; its outcome added.
void RemoveRegistryTarget(const RegTarget& target, Removals& removals) {
    const bool before = IsPresent(target);
    LONG status = ERROR_FILE_NOT_FOUND;
    for (const RegPlace& place : PlacesOf(target)) {
        if (!IsPresent(target, place)) continue;
        const LONG removed = target.what == RegRemoval::Key
                                 ? DeleteRegKey(place.root, place.keyPath)
                                 : DeleteRegValue(place.root, place.keyPath, target.valueName);
        if (status == ERROR_FILE_NOT_FOUND || removed != ERROR_SUCCESS) status = removed;
    }
    std::string label = RootName(target.root) + "\\" + target.keyPath;
    if (target.what == RegRemoval::Value) label += " value " + std::string(target.valueName);
    removals.Add(RemovalOf(label, before, IsPresent(target), static_cast<unsigned long>(status)));
}

void RemoveRegistryTraces(RunLog& log, Removals& removals) {
    const StepTimer timer(log, "removing the registry entries");
    for (const RegTarget& target : kRegistryTargets) RemoveRegistryTarget(target, removals);
}

// With somethingStays, a removal that left something: the registration stays,
// as a failed removal keeps a product registered.
void RemoveRegistration(bool somethingStays, RunLog& log, Removals& removals) {
    const StepTimer timer(log, "removing the registration");
    for (const RegTarget& target : kRegistration) {
        if (somethingStays)
            log.Line(RootName(target.root) + "\\" + target.keyPath +
                     ": kept, since something of the product stays; the next run of the uninstaller finishes the job");
        else
            RemoveRegistryTarget(target, removals);
    }
}

}  // namespace

RunEnd RunUninstall(const RunOptions& options, RunLog& log, Removals& removals) {
    const Installation installation = ReadInstallation(log);
    if (installation.installDir.empty()) {
        Say(options, kNotFoundMessage);
        return RunEnd::NotFound;
    }

    if (options.ask && options.noScreen) {
        // A question no one can see would wait for ever, holding the one-run mutex.
        log.Line("not asked: no one at the screen to answer the question; nothing was stopped or removed");
        return RunEnd::Unanswered;
    }
    if (options.ask && AppMessageBox(kConfirmText, kConfirmCaption, MB_OKCANCEL) != IDOK) return RunEnd::Refused;

    StopProductPrograms(log);
    ProductFolder installFolder = JudgeInstallationFolder(installation, log);
    EndProgramsInsideFolder(installation.installDir, installFolder.Own(), log);
    RemoveInfoFile(log, removals);
    std::optional<ProductFolderRemoval> installRemoval;
    RemoveInstallationFolder(std::move(installFolder), installRemoval, log, removals);
    RemoveStartMenuGroup(installation.programsDir, log, removals);
    RemoveDesktopShortcuts(removals);
    RemoveOtherUsers(log, removals);
    RemoveRegistryTraces(log, removals);
    // Last, what starts the uninstaller: while anything stays, it stays usable.
    TakeOutUninstaller(installRemoval, log);
    RemoveRegistration(AnyLeft(removals.All()), log, removals);
    Say(options, kFinishMessage);
    return RunEnd::Done;
}
