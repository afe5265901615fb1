// Readers of the chunks the game-data container handles itself.
#pragma once

#include "runner/gamedata/chunk_view.h"

struct CodeIndexList;

bool GameHeader_ReadFirstPass(const ChunkView& chunk);
bool GEN8_Load(const ChunkView& chunk);
bool STRG_Load(const ChunkView& chunk);
bool FEAT_Load(const ChunkView& chunk);
bool NINE_Load(const ChunkView& chunk);
// {u32 count, then count u32 words}, kept in place; false after a report
// when the count does not fit the chunk.
bool GameData_ReadCountedList(const ChunkView& chunk, const char* what, CodeIndexList* list);
