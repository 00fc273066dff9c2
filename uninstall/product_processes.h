// The product's programs wherever they run: any session, any account, with a
// window or without one.
#pragma once
#include <string>

class RunLog;

// Ends every process whose program file lies inside installDir (compared in
// the folded long form), but this run's own, pausing pauseMs after each one
// ended; logs each (image, process id). Only for a folder the guard passed.
void EndProcessesInside(const std::string& installDir, unsigned long pauseMs, RunLog& log);
