// The localised texts of the game data (the LANG chunk): entry names, and per
// language a name, a region and one text per entry. Nothing reads them yet;
// they are kept for the whole run. Texts point into the game data's image
// (null for an offset of 0); only the arrays are the table's own.
#pragma once

#include <cstdint>

#include "runner/gamedata/chunk_view.h"

struct LanguageRecord {
    const char* name;
    const char* region;
    const char** texts;  // one per entry
};

struct LanguageTable {
    int32_t languageCount = 0;
    int32_t entryCount = 0;
    const char** entryNames = nullptr;
    LanguageRecord* languages = nullptr;
    // 0 after a chunk with at least one language and one entry; -1 otherwise
    // (the counts are then 0).
    int32_t status = -1;
};

extern LanguageTable g_LanguageTable;

// The LANG chunk: a word not read, the language count, the entry count, the
// entry names' offsets, then per language its name's and region's offsets and
// one text offset per entry. Offsets are file offsets; one that names no text
// inside the file is stored as the null text. A chunk whose counts leave the
// chunk is reported and leaves the table empty. Never fails the load.
bool Language_LoadChunk(const ChunkView& chunk);
// Empties the table (status -1).
void Language_Free();
