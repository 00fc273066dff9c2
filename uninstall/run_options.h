// What the command line asks of a run. Portable: no windows.h.
#pragma once
#include <string>

struct RunOptions {
    bool ask = true;      // false: the first argument is exactly "/y", or /quiet
    bool quiet = false;   // first argument /quiet (any letter case): no message at all
    std::string logPath;  // /quiet ... /log=PATH or /log PATH: where the run's log goes ("" for none)
};

RunOptions ParseRunOptions(const std::string& commandLine);
