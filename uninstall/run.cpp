#include "uninstall/run.h"

#include <windows.h>

#include <vector>

#include "cleanup/dir_tree.h"
#include "cleanup/registry_ops.h"
#include "platform/app.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "uninstall/folder_guard.h"
#include "uninstall/folder_paths.h"

namespace {

struct RegString {
    HKEY root;
    const char* keyPath;
    const char* valueName;
};

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

const RegString kInstallRecord = {HKEY_LOCAL_MACHINE, "Software\\QX8", "qxdir"};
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

enum class RegRemoval { Key, Value };
struct RegTarget {
    RegRemoval what;
    HKEY root;
    const char* keyPath;
    const char* valueName;
};

// The product's registry traces, removed in this order.
const RegTarget kRegistryTargets[] = {
    {RegRemoval::Key, HKEY_LOCAL_MACHINE, "Software\\QX8", nullptr},
    {RegRemoval::Value, HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "QXstarter"},
    {RegRemoval::Key, HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QX8", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, ".qx", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, ".qxx", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "qxfile", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "CLSID\\{5B1E7A93-2F64-4C0D-8E27-A9D3F61B4C85}", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "CLSID\\{C47A2D19-8B35-4E6F-9D02-3F8E7B6A1C59}", nullptr},
    {RegRemoval::Key, HKEY_CLASSES_ROOT, "DirectAnimation.DAKrvNowlPze.0.3", nullptr},
};

const char kNotFoundMessage[] = "Can't find QX at the PC !";
const char kConfirmText[] = "Do you sure to uninstall Tolvane ?";
const char kConfirmCaption[] = "Message";
const char kFinishMessage[] = "Uninstall Tolvane 8 Finish !";
const char kSkipConfirmSwitch[] = "/y";

std::string Read(const RegString& value) {
    return ReadRegString(value.root, value.keyPath, value.valueName);
}

std::string WindowsDirectory() {
    char buffer[261] = {};
    GetWindowsDirectoryA(buffer, sizeof buffer);
    return buffer;
}

bool IsAbsoluteFolder(const std::string& path) { return !CanonicalFolderPath(path).empty(); }

void RemoveRegistryTraces() {
    for (const RegTarget& target : kRegistryTargets) {
        if (target.what == RegRemoval::Key)
            DeleteRegKey(target.root, target.keyPath);
        else
            DeleteRegValue(target.root, target.keyPath, target.valueName);
    }
}

}  // namespace

void TerminateByWindowClass(const std::string& className) {
    const HWND window = FindWindowA(className.c_str(), nullptr);
    if (!window) return;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
    if (!process) return;
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    TerminateProcess(process.get(), exitCode);
}

void RemoveInfoFile() {
    const std::string path = WindowsDirectory() + kInfoFileName;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
}

void RunUninstall() {
    std::string installDir = Read(kInstallRecord);
    if (TrimBlanks(installDir).empty()) {
        ShowMessage(kNotFoundMessage);
        return;
    }
    if (installDir.back() != '\\') installDir += '\\';
    std::string programsDir = Read(kProgramsFolder);
    AppendCharIfMissing('\\', programsDir);
    ChangeToDir(installDir);

    if (FirstArgument(GetCommandLineA()) != kSkipConfirmSwitch &&
        AppMessageBox(kConfirmText, kConfirmCaption, MB_OKCANCEL) != IDOK)
        return;

    for (const char* windowClass : kProductWindowClasses) {
        TerminateByWindowClass(windowClass);
        Sleep(kPauseAfterStopMs);
    }

    RemoveInfoFile();
    // Only a folder of the product's own: never a drive, the system, a profile,
    // Program Files or a shell folder (or one above them), however the registry spells it.
    if (InstallFolderIsRemovable(installDir, ProtectedFolders(programsDir))) RemoveDirTree(installDir);
    // An empty or relative shell folder would aim these at the current drive.
    if (IsAbsoluteFolder(programsDir)) RemoveDirTree(programsDir + kProductGroupName);

    std::string desktopDir = Read(kDesktopFolder);
    AppendCharIfMissing('\\', desktopDir);
    if (IsAbsoluteFolder(desktopDir))
        for (const char* shortcut : kDesktopShortcuts) DeleteFileA((desktopDir + shortcut).c_str());

    RemoveRegistryTraces();
    ShowMessage(kFinishMessage);
}
