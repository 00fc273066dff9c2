// Where the log of an unattended run goes: a file, written as the run ends.
#pragma once
#include <string>

class RunLog;

// Writes the log to path (absolute, resolved before the run changed its current
// directory), never inside a folder the run removed and never through a link;
// a log that cannot be written changes nothing of the run.
void WriteLog(const std::string& path, const RunLog& log);
