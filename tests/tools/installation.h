// A complete Tolvane 8 installation planted in the prefix, with look-alike
// neighbours that a run must leave alone, and an inventory of both.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/folders.h"  // kShellFolders


struct Trace {
    enum Kind { File, Folder, Key, Value } kind;
    HKEY root;             // registry traces only
    std::string path;      // file or folder path, or key path
    std::string valueName; // Value only
    bool productTrace;     // true: the run removes it; false: a neighbour that stays
    std::string note;      // what it is; for a neighbour, why it is not the product's
    std::string Label() const;
    bool Present() const;
};

struct InstallationLayout {
    std::string installDir;   // no trailing backslash
    std::string programsDir;  // the user's Programs folder, from "Shell Folders"
    std::string desktopDir;   // the user's Desktop folder, from "Shell Folders"
    std::string windowsDir;
};

// The layout of the planted installation: "C:\Program Files\Tolvane 8", and
// the shell folders as this user's registry names them.
InstallationLayout DefaultLayout();

// Every trace the planter makes, product traces and neighbours, in a fixed order.
std::vector<Trace> AllTraces(const InstallationLayout& layout);

// Plants every trace (the installation record holds layout.installDir).
void PlantInstallation(const InstallationLayout& layout);

// Removes every trace the planter makes, whatever is left of them.
void ClearInstallation(const InstallationLayout& layout);

// The installation record's key and value.
extern const char kRecordKey[];
extern const char kRecordValue[];
void SetRecord(DWORD type, const void* data, DWORD size);
void SetRecordString(const std::string& text);
// Removes the installation record's key, as on a machine where it was never installed.
void RemoveRecord();

// The window classes of the product's programs, which a run ends (a window_owner
// of each stands for that program).
inline const char* const kProductClasses[] = {"TQX7", "TQXupdate", "TQXP", "TZRBstarter", "TQXmaker"};

std::string ShellFolder(const char* name);  // "" when absent
