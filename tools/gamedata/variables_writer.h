#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/chunk_builder.h"

namespace gamedata {

// A name the game's code uses and where its references lie. The chunk keeps
// only the count and the first; the chain from one reference to the next is
// the second word of each reference, which the test writes where the
// references are.
struct VariableDescription {
    std::string name;
    std::vector<Label> references;
};

// The header counts of the variable chunk from format 15 on.
struct VariableCounts {
    uint32_t instanceCount = 0;
    uint32_t localCount = 0;
    uint32_t thirdCount = 0;
};

// The variable chunk (VARI) laid out for the format version: from format 15
// on the three header counts, then 20-byte records {name, 0, 0, reference
// count, first reference}; before, 12-byte records {name, reference count,
// first reference}. Returns the chunk so that a test can patch it.
ChunkBuilder& WriteVariables(GameDataWriter& writer, const std::vector<VariableDescription>& variables,
                             uint32_t formatVersion, const VariableCounts& counts = {});

}  // namespace gamedata
