// The product's programs wherever they run: any session, any account, with a
// window or without one.
#pragma once
#include <windows.h>

#include <string>

class RunLog;

// Ends every process whose program file lies inside installDir (compared in
// the folded long form), but this run's own, pausing pauseMs after each one
// ended; logs each (image, process id). Only for a folder the guard passed.
void EndProcessesInside(const std::string& installDir, unsigned long pauseMs, RunLog& log);

// How the owner of the first top-level window of a class fared.
struct WindowOwnerEnd {
    enum Outcome {
        NotRunning,  // no window of the class
        Ended,       // its owner was ended
        Changed,     // once its process was opened, the window was gone or another's: nothing ended
        NotEnded,    // its process could not be opened or ended (error)
    } outcome = NotRunning;
    unsigned long processId = 0;
    unsigned long error = 0;
};

// Ends the process that owns the first top-level window of className, wherever
// its program lies. A process id may be given to another process as soon as
// its owner ends: only once the process is opened (its handle keeps the id
// from being reused) and the window is seen to be still there, of that class
// and that process's, is it ended.
WindowOwnerEnd TerminateByWindowClass(const std::string& className);

// A seam for tests: called between the look-up of the window's owner and the
// opening of its process, with the window and the id found, which it may change.
using WindowLookupHook = void (*)(HWND window, unsigned long& processId);
void SetWindowLookupHook(WindowLookupHook hook);
