// The running program's own file. Started from the installation folder (as the
// installed-programs entry starts it), it cannot be deleted while it runs, but
// it may be renamed within its volume: it leaves the folder so that the folder
// can go at once, not at the next restart.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "cleanup/dir_tree.h"
#include "platform/files.h"

// A program the product's uninstall entry starts, as a removal of the
// installation folder keeps it: at the name the entry gives, below that folder.
struct EntryProgram {
    std::wstring folder;     // below the installation folder, with a trailing backslash ("" at its top)
    std::wstring name;       // its file name
    bool anyFolder = false;  // which file the entry names cannot be told: every file of this name is kept
    FileIdentity identity;   // otherwise, what the file at that name must be
    bool running = false;    // the running program's own file
};

// The programs a removal of the installation folder keeps for last, and the
// lines that tell the log which they are, or why the run cannot tell.
struct Uninstaller {
    std::vector<EntryProgram> programs;
    std::vector<std::string> told;
    bool Running() const;
};

// What the removal of the installation folder (top: that folder, opened once)
// keeps for last: the running program's own file where it lies inside that
// folder, at the name it was started by; and what each of commandLines (the
// uninstall entry's command line, in wide form, as each possible starter
// expands it) starts where it lies inside, at the name the line gives, known
// by what it is. Where a line names a program whose place cannot be told (a
// variable the machine does not set, a relative path, a name the code page
// cannot spell, a file that cannot be opened for any reason but its absence),
// every file of that program's file name inside the folder is kept.
Uninstaller FindUninstaller(const UniqueFile& top, const std::vector<std::wstring>& commandLines);

// The uninstaller as the entries a tree removal takes out last (dir_tree.h):
// taken out, the running program's own file is set aside as above, and
// another program is deleted.
class UninstallerTakenOutLast final : public EntryTakenOutLast {
public:
    explicit UninstallerTakenOutLast(Uninstaller uninstaller) : uninstaller_(std::move(uninstaller)) {}
    bool Names(const std::wstring& folderBelowTop, const std::wstring& name) const override;
    bool Is(HANDLE file, const std::wstring& folderBelowTop, const std::wstring& name) const override;
    unsigned long TakeOut(HANDLE file, const std::wstring& folderBelowTop, const std::wstring& name) override;
    bool Running() const { return uninstaller_.Running(); }
    // Once the running program's own file was taken out: the folder made for
    // it, and 0 or why that folder stays.
    const std::string& Folder() const { return folder_; }
    unsigned long FolderStays() const { return folderStays_; }
    // Why the running program's own file was not moved out, where its volume's root refused it ("" otherwise).
    const std::string& Refused() const { return refused_; }

private:
    // The program kept at name in the folder below the top, or null.
    const EntryProgram* At(const std::wstring& folderBelowTop, const std::wstring& name) const;

    Uninstaller uninstaller_;
    std::string folder_;
    unsigned long folderStays_ = 0;
    std::string refused_;
};

// A seam for tests: the file is taken to lie on another volume than the
// Windows folder (its new folder is then made at the root of its volume).
void SetOwnFileOnAnotherVolume(bool other);
