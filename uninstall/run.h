// The uninstall run: locate the installation, ask, stop the product's programs,
// remove its traces in a fixed order, and say so.
#pragma once
#include <string>

class RunLog;
struct RunOptions;

// Unanswered: the question could not be asked, no one being at the screen.
enum class RunEnd { NotFound, Refused, Unanswered, Done };

// One run. Returns on each of its endings (not found, refused, done) with the
// outcome of each step in log; a registry value that is not a string ends it
// with RegistryReadError. A quiet run shows nothing and never asks.
RunEnd RunUninstall(const RunOptions& options, RunLog& log);
