// The uninstall run: locate the installation, ask, stop the product's programs,
// remove its traces in a fixed order, and say so.
#pragma once
#include "uninstall/exit_codes.h"

class RunLog;
class Removals;
struct RunOptions;

// One run. Returns on each of its endings (not found, refused, unanswered,
// done: RunEnd) with what became of each thing it removed in removals, and
// what it read and how long each step took in log; a registry value that is
// not a string ends it with RegistryReadError. A run that shows nothing never asks.
RunEnd RunUninstall(const RunOptions& options, RunLog& log, Removals& removals);
