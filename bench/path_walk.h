// A tree removal through the current directory, not through handles, for the bench only.
#pragma once
#include <string>

namespace path_walk {
void RemoveDirTree(std::string dir);
}
