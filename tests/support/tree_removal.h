// A tree removal by a path, as the tests ask for one: the top opened by its
// spelling (OpenTreeTop) and removed from that handle, unjudged.
#pragma once
#include <string>

#include "cleanup/dir_tree.h"

inline TreeRemovalReport RemoveDirTree(const std::string& dir, const TreeRemovalRules& rules = {}) {
    return RemoveDirTree(OpenTreeTop(dir), rules);
}
