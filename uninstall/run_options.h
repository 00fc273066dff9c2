// What the command line asks of a run. Portable: no windows.h.
#pragma once
#include <string>

struct RunOptions {
    bool ask = true;      // false: the first argument is exactly "/y", or /quiet
    bool quiet = false;   // first argument /quiet (any letter case): no message at all
    bool noScreen = false;  // set by the program: no one can see a window (never from the command line)
    std::string logPath;  // /quiet ... /log=PATH or /log PATH: where the run's log goes ("" for none)
};

// Nothing may be shown: a /quiet run, or no one at the screen to answer it.
inline bool ShowsNothing(const RunOptions& options) { return options.quiet || options.noScreen; }

RunOptions ParseRunOptions(const std::string& commandLine);
