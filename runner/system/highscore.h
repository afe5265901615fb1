// The game's highscore table: ten rows, best first, kept in "hiscore.dat" of
// the save area. No built-in reaches it yet.
#pragma once

#include <cstdint>

constexpr int32_t kHighscoreRows = 10;

// Every row "<nobody>" with 0; the table is not marked changed.
void Highscore_Clear();
// Cleared, unchanged and nothing added: the state at start.
void Highscore_Reset();
// Reads "hiscore.dat"; a missing, foreign or short file leaves the table.
void Highscore_Load();
// Writes the table when an addition changed it.
void Highscore_Save();
// Inserts below every row of an equal or higher value; nothing when no row
// is lower.
void Highscore_Add(const char* name, int32_t value);
// Rank 1 is the best row; a rank outside 1 to 10 gives "" and 0.
const char* Highscore_GetName(int32_t rank);
int32_t Highscore_GetValue(int32_t rank);
// The 0-based row of the last addition, -1 before any.
int32_t Highscore_LastAdded();
