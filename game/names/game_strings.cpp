#include "game/names/game_strings.h"

#include <cstdlib>

#include "runner/core/value/value.h"

namespace game {

namespace {

RValue* s_values[STRINGS_UNIT_COUNT] = {};
bool s_built = false;

// At exit, the last constant built goes first; a record still shared by a
// copy only loses the constant's reference.
void ReleaseGameStrings()
{
    for (int32_t unit = STRINGS_UNIT_COUNT - 1; unit >= 0; --unit) {
        for (int32_t i = kGameStringTexts[unit].count - 1; i >= 0; --i) RValue_Release(&s_values[unit][i]);
        delete[] s_values[unit];
        s_values[unit] = nullptr;
    }
}

}  // namespace

void GameStrings_Build()
{
    if (s_built) return;
    s_built = true;
    for (int32_t unit = 0; unit < STRINGS_UNIT_COUNT; ++unit) {
        const GameStringTexts& texts = kGameStringTexts[unit];
        s_values[unit] = new RValue[static_cast<size_t>(texts.count)];
        for (int32_t i = 0; i < texts.count; ++i) {
            RValue_InitUndefined(&s_values[unit][i]);
            RValue_WrapString(&s_values[unit][i], texts.texts[i]);
        }
    }
    std::atexit(ReleaseGameStrings);
}

const RValue& GameString(GameStringUnit unit, int32_t index) { return s_values[unit][index]; }

}  // namespace game
