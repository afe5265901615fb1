// The font table: one slot per font index, filled from the FONT chunk and
// extended at run time. Slots are never reused: a deleted font leaves an
// empty slot.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/gamedata/chunk_view.h"

class CFontQW;

extern CFontQW** g_Fonts;
extern char** g_FontNames;
extern int32_t g_FontCount;
extern int32_t g_FontCapacity;

// Before the chunk walk: FreeType set up, and every font and name freed.
void Font_Init();
// At runner shutdown: every font's texture released, every font and name
// freed, and FreeType ended and set up again.
void Font_Shutdown();
// Every font and name freed, the table empty.
void Font_FreeAll();
// The FONT chunk reader; false (after a load report) for a chunk that does not fit the file.
bool Font_Load(const ChunkView& chunk);

CFontQW* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
int32_t Font_Count();
// The slots of the table that hold a font.
int32_t Font_CountLoaded();
// "<undefined>" for an index out of range or an empty slot.
const char* Font_GetName(int32_t index);
int32_t Font_Find(const char* name);
void Font_GetIndexes(std::vector<int32_t>* indexes);

// Each answers the new index, or -1 when the font could not be made.
int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddFromSprite(int32_t sprite, int32_t firstCharacter, bool proportional, int32_t separation);
int32_t Font_AddFromSpriteString(int32_t sprite, const char* characters, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);
bool Font_ReplaceFromSprite(int32_t index, int32_t sprite, int32_t firstCharacter, bool proportional,
                            int32_t separation);
bool Font_ReplaceFromSpriteString(int32_t index, int32_t sprite, const char* characters, bool proportional,
                                  int32_t separation);
