// The game's highscore table: ten rows, best first, kept in "hiscore.dat" of
// the save area: cleared at start-up, read once the built-ins are registered,
// written back at shut-down when an addition changed it.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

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

// What draw_highscore needs of the text drawing, which sits beside this
// folder: the start-up fills it; left empty, draw_highscore draws nothing.
struct HighscoreDrawHooks {
    // Draws the text with its left edge at (x, y) in the current font, colour and alignment.
    void (*drawText)(float x, float y, const char* text) = nullptr;
    // The text's width in the current font.
    int32_t (*textWidth)(const char* text) = nullptr;
};
extern HighscoreDrawHooks g_HighscoreDrawHooks;

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_HighscoreClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HighscoreAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HighscoreValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HighscoreName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// (x1, y1, x2, y2): ten rows (y2 - y1) / 10 apart, names from x1, scores
// ending at x2.
void F_DrawHighscore(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
