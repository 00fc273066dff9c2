// The tree removal before it walked through handles, for the bench only.
#pragma once
#include <string>

namespace previous_walk {
void RemoveDirTree(std::string dir);
}
