// The uninstall run: locate the installation, ask, stop the product's programs,
// remove its traces in a fixed order, and say so.
#pragma once
#include <string>

// One run. Returns on each of its ordinary endings (not found, refused, done);
// a registry value that is not a string ends it with RegistryReadError.
void RunUninstall();

// Ends the process that owns the first top-level window of className, if any.
void TerminateByWindowClass(const std::string& className);

// Deletes the product's information file in the Windows directory, whatever its marks.
void RemoveInfoFile();
