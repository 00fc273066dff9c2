// The running program's own file. Started from the installation folder (as the
// installed-programs entry starts it), it cannot be deleted while it runs, but
// it may be renamed within its volume: it leaves the folder so that the folder
// can go at once, not at the next restart.
#pragma once
#include <windows.h>

#include <string>

#include "platform/files.h"

// What the running program's file is; false when that cannot be told.
bool OwnProgramFile(FileIdentity& identity);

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

// A seam for tests: the file is taken to lie on another volume than the
// Windows folder (its new folder is then made at the root of its volume).
void SetOwnFileOnAnotherVolume(bool other);
