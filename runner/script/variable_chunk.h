// The variable chunk (VARI) of the game-data file: the names the game's code
// uses, each with the chain of references that receive its id.
#pragma once

#include <cstdint>

struct ChunkView;

// The counts of the chunk's header (format 15 and later; 0 before).
struct VariableChunkCounts {
    int32_t instanceCount;
    int32_t localCount;  // sizes the bytecode machine's locals objects
    int32_t thirdCount;
};
extern VariableChunkCounts g_VariableChunkCounts;

// Resolves every name and writes its id into each reference of its chain;
// from format 15 on also sets the default slot count. A name that gets no id
// ends the process through g_GameDataFatalExit; a chain or name outside the
// file fails the load (false).
bool VARI_Load(const ChunkView& chunk);
