// The highscore built-ins: game code adds, clears, reads and draws the table.
#include <cstdio>

#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/system/highscore.h"

HighscoreDrawHooks g_HighscoreDrawHooks;

void F_HighscoreClear(RValue&, CInstance*, CInstance*, int32_t, RValue*) { Highscore_Clear(); }

void F_HighscoreAdd(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The table copies the name into its row, so this pointer is needed only during the call.
    const char* name = Arg_GetString(args, 0);
    Highscore_Add(name, Arg_GetInt32(args, 1));
}

void F_HighscoreValue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, Highscore_GetValue(Arg_GetInt32(args, 0)));
}

void F_HighscoreName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitString(&result, Highscore_GetName(Arg_GetInt32(args, 0)));
}

void F_DrawHighscore(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t x1 = Arg_GetInt32(args, 0);
    const int32_t y1 = Arg_GetInt32(args, 1);
    const int32_t x2 = Arg_GetInt32(args, 2);
    const int32_t y2 = Arg_GetInt32(args, 3);
    const HighscoreDrawHooks& hooks = g_HighscoreDrawHooks;
    // Both hooks are required, since the scores cannot be placed without a width.
    if (hooks.drawText == nullptr || hooks.textWidth == nullptr) return;
    // In 64 bits: the difference of two extreme coordinates does not fit 32.
    const int64_t step = (static_cast<int64_t>(y2) - y1) / kHighscoreRows;
    for (int32_t rank = 1; rank <= kHighscoreRows; ++rank) {
        // With y1 100 and y2 300 the step is 20: rank 1 is drawn at 100 and rank 10 at 280, so no
        // row starts at y2. The division drops the remainder, and a y2 smaller than y1 makes the
        // rows go upwards.
        const float y = static_cast<float>(y1 + (rank - 1) * step);
        hooks.drawText(static_cast<float>(x1), y, Highscore_GetName(rank));
        char score[256];
        std::snprintf(score, sizeof score, "%d", Highscore_GetValue(rank));
        // The hook takes a left edge, so the score's width is taken off x2: with x2 400 and a
        // width of 30 it starts at 370.
        hooks.drawText(static_cast<float>(static_cast<int64_t>(x2) - hooks.textWidth(score)), y, score);
    }
}
