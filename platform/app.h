// The application object the run relies on: a hidden application window that
// owns the message boxes, the application title, the message dialogs and the
// one program exit.
#pragma once
#include <windows.h>

#include <string>

// Restricts the search for DLLs loaded by name after start to the system
// folder: not the program's own folder, which a user may be able to write to,
// nor the current directory. The program's first act, before anything that may
// load a DLL (a window, a message box). Where the system lacks the call
// (Windows 7 without its 2011 update), only the current directory leaves the
// search. Returns whether the search is the system folder alone.
bool RestrictDllSearch();

// Fills buffer with size bytes of the system's random generator (RtlGenRandom).
// Looked up, never imported: Windows forwards it to a DLL outside those it
// always loads from its system folder, so it is resolved only once the DLL
// search is the system folder alone (restricted here first if the program has
// not yet done so). False, with nothing to use, where the search cannot be
// restricted or the generator is missing or fails.
bool SystemRandomBytes(void* buffer, unsigned long size);

// Whether anyone can see the process's windows: false on a window station
// without WSF_VISIBLE (a service's, session 0's, one a deployment tool made).
// A station whose flags cannot be read counts as visible: where the system
// cannot tell, the run keeps its interactive behaviour (it asks, and shows its
// boxes), so that nothing is ever removed unasked.
bool WindowStationIsVisible();

// Creates the hidden application window; call once at start-up, and only for
// a run that may show a box (the first window of a session can start the
// desktop, which costs a run that shows nothing for nothing).
void InitApplication();

// The milliseconds since the process was created, as the system counts them
// (what its start took, up to now); -1 when it cannot tell.
long long MsSinceProcessCreation();

// The message dialog: modal, centred, no icon, one OK button, the application
// title as caption. Returns when it is closed.
void ShowMessage(const std::string& text);

// A message box owned by the application window; returns the button pressed.
int AppMessageBox(const std::string& text, const std::string& caption, UINT flags);

// The error box for an error nothing else handled: its text, "Application Error".
void ShowErrorBox(const std::string& text);

// Every ending of the program goes through here.
[[noreturn]] void ExitProgram(UINT exitCode);
