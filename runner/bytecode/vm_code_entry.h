// A code unit's entry of the CODE chunk in bytecode form: its name, its
// bytecode with the declared counts, and its line record (the layout is given
// beside the game-data writer, tools/gamedata/README.md).
#pragma once

#include <cstdint>

struct ChunkView;

struct VMCodeEntry {
    const char* name = nullptr;
    uint8_t* bytecode = nullptr;  // inside the file
    int32_t size = 0;
    int32_t localsCount = 0;
    int32_t argumentWord = 0;
    int32_t entryOffset = 0;
    uint8_t* linePairs = nullptr;  // inside the file; null without a line record
    int32_t linePairBytes = 0;
};

// False when the entry, its bytecode or its line record lies outside the file
// or contradicts itself.
bool VM_ReadCodeEntry(const ChunkView& chunk, uint32_t index, VMCodeEntry* out);
