// The guard of the installation-folder removal on a real system: what the
// portable check of folder_paths.h cannot see from the spelling alone (links,
// short names, letter case beyond ASCII). It only reads: no shell call that
// could rewrite the shell-folder values the run reads afterwards.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/handles.h"

// Folders an installation folder must neither be nor contain: the Windows and
// system folders, the profiles and Program Files folders, programsDir, every
// shell folder of the user and of all users as the registry names them
// ("User Shell Folders" expanded, and "Shell Folders"; values that are not
// strings are passed over), and every profile folder of the machine's profile
// list, whoever's.
std::vector<std::string> ProtectedFolders(const std::string& programsDir);

// Judged by the system, on the folder opened: true only when installDir passes
// InstallDirSpellingIsRemovable (folder_paths.h), is shorter than
// MAX_PATH (longer, the ANSI file functions cannot take it), and neither its
// full long spelling (read in wide form, letter case aside) nor the folder that
// top is (the installation folder opened once by installDir, judged by its
// volume and file index; null or invalid when it could not be opened) is a
// protected folder or a folder above one. A folder that is there but could
// not be opened cannot be judged: false.
bool OpenedInstallFolderIsRemovable(const std::string& installDir,
                                    const std::vector<std::string>& protectedFolders, const UniqueFile& top);

// The Program Files folder that folded (a path in the folded long form) lies
// below, as the machine's own registry names them (HKLM, which only
// administrators change; the environment is the user's to set), in the same
// form; "" for none.
std::string ProgramFilesHolding(const std::string& folded);
