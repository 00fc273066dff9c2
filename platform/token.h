// What the process's own access token says.
#pragma once
#include <string>

// The process's user as a SID string ("S-1-5-21-..."); "" when it cannot be read.
std::string OwnSid();
