// The event by which file_holder.exe says it holds its file, named for its
// process: set by file_holder.cpp, waited for by session.cpp.
#pragma once

#include <string>

inline std::string HolderEventName(unsigned long processId) {
    return "Local\\UninstTestFileHolder." + std::to_string(processId);
}
