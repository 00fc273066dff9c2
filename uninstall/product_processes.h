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

// Ends a process opened with PROCESS_TERMINATE (and PROCESS_QUERY_LIMITED_INFORMATION,
// to read the exit code it ends with: the one it has, STILL_ACTIVE while it runs),
// as the run ends each of the product's programs; whether it was ended.
bool EndProcess(HANDLE process);
