// Where the log of an unattended run goes: a file, written as the run ends.
#pragma once
#include <string>
#include <vector>

class RunLog;

// Writes the log to path (absolute, resolved against the directory the run was
// started in), never inside one of foldersAttempted (the folders the run
// removes, removal.h) and never through a link; a log that cannot be written
// changes nothing of the run.
void WriteLog(const std::string& path, const RunLog& log, const std::vector<std::string>& foldersAttempted);
