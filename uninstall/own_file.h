// The running program's own file. Started from the installation folder (as the
// installed-programs entry starts it), it cannot be deleted while it runs, but
// it may be renamed within its volume: it leaves the folder so that the folder
// can go at once, not at the next restart.
#pragma once
#include <windows.h>

#include <string>

#include "cleanup/dir_tree.h"
#include "platform/files.h"

// Reads what the running program's file is into identity; false when that
// cannot be told.
bool IdentifyOwnProgramFile(FileIdentity& identity);

// Moves file (the running program's own, opened with DELETE access; name is its
// file name) into a new folder that only the system and administrators can
// change, and leaves the file and that folder for deletion at the next
// restart. The folder is made anew with a name no one can guess (never one
// that exists already) on the file's own volume, since a rename cannot cross
// volumes: in the Windows folder's Temp, or at the root of the file's volume
// when that is another one. Returns 0 with the new folder in folder, or the
// Windows error; where the file cannot be left for deletion at the restart, it
// is moved back and the folder removed (the error is returned). folderStays:
// 0, or why the folder itself cannot be left for deletion at the restart (it
// then stays, empty).
unsigned long SetOwnFileAside(HANDLE file, const std::wstring& name, std::string& folder,
                              unsigned long& folderStays);

// The program the product's uninstall entry starts, known by what it is
// (identity), never by its name: the running program's own file, or another.
struct Uninstaller {
    FileIdentity identity;
    bool running = false;  // the running program's own file
};

// The uninstaller a removal of the installation folder (top: that folder,
// opened once) keeps for last: the running program's own file where it lies
// inside that folder (each known by what it is), otherwise the program that
// uninstallString (the uninstall entry's command line, in the code page) starts,
// wherever it lies: a removal finds it only inside. False when there is none.
bool FindUninstaller(HANDLE top, const std::string& uninstallString, Uninstaller& found);

// The uninstaller as the entry a tree removal takes out last (dir_tree.h):
// taken out, the running program's own file is set aside as above, and
// another program is deleted.
class UninstallerTakenOutLast final : public EntryTakenOutLast {
public:
    explicit UninstallerTakenOutLast(const Uninstaller& uninstaller) : uninstaller_(uninstaller) {}
    bool Is(HANDLE file) const override;
    LONGLONG ListedIndex() const override { return static_cast<LONGLONG>(uninstaller_.identity.index); }
    unsigned long TakeOut(HANDLE file, const std::wstring& name) override;
    bool Running() const { return uninstaller_.running; }
    // Once the running program's own file was taken out: the folder made for
    // it, and 0 or why that folder stays.
    const std::string& Folder() const { return folder_; }
    unsigned long FolderStays() const { return folderStays_; }

private:
    Uninstaller uninstaller_;
    std::string folder_;
    unsigned long folderStays_ = 0;
};

// A seam for tests: the file is taken to lie on another volume than the
// Windows folder (its new folder is then made at the root of its volume).
void SetOwnFileOnAnotherVolume(bool other);
