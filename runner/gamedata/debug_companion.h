// The debug companion of the game-data file ("<game>.ovdebug"): the same
// container, read whole before the game data and kept for the run, with the
// positions of the chunks the debugger reads. DBGI maps an entry index to a
// string of the companion's own string offsets; SCPT and INST are kept as
// positions only.
#pragma once

#include <cstdint>

struct DebugCompanion {
    uint8_t* data = nullptr;  // the whole file, zero-terminated
    uint32_t size = 0;
    uint32_t entryCount = 0;     // DBGI: the entries' count and the file offset of the first
    uint32_t entries = 0;
    uint32_t stringCount = 0;    // DBGI: the string offsets' count and the file offset of the first
    uint32_t stringOffsets = 0;
    uint32_t scripts = 0;        // SCPT: the file offset of its data; 0 none
    uint32_t instanceCount = 0;  // INST: its count and the file offset after it
    uint32_t instances = 0;
};
extern DebugCompanion g_DebugCompanion;

// Takes the block (from the memory manager, as GameData_ReadWholeFile gives
// it) and, when its size word counts the rest of the file, lists its chunks
// on the start-up console and keeps the positions; a chunk whose counts run
// past its end is not kept. Whatever was taken before is freed.
void DebugCompanion_Take(uint8_t* data, uint32_t size);
// Frees the block and forgets the positions.
void DebugCompanion_Forget();

// The text of DBGI entry `index`: entry -> string index -> string in the
// companion. Null when either index is out of range or the offset is 0 or
// outside the file.
const char* GameData_GetStringByIndex(int32_t index);
