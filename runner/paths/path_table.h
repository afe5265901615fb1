// The path table's slots, for the chunk reader that fills them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runner/paths/path.h"

// A slot: both null when empty. The name is held apart so that a pointer to
// its text stays valid while the table grows.
struct PathSlot {
    std::unique_ptr<CPath> path;
    std::unique_ptr<std::string> name;
};

std::vector<PathSlot>& PathTable_Slots();
