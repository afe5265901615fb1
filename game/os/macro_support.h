// What the operating system's macro scripts and panes share: their texts,
// message boxes and the cells of memory.
#pragma once

#include <string>

#include "game/names/game_strings.h"
#include "runner/compiled_code/compiled_code.h"

namespace game::macro {

using qwl::Value;

inline Value OsText(int32_t index) { return Value(GameString(STRINGS_V_OPERATING_SYSTEM, index)); }
inline Value FileText(int32_t index) { return Value(GameString(STRINGS_SAVING_LOADING, index)); }
std::string TextOf(const Value& value);

// show_message(text), then con.selection_marquee := 0: the press that
// brought the message up may have started a selection rectangle over the
// desk, and its release went to the message box. show_debug_message(text).
void Message(CInstance* self, CInstance* other, const std::string& text);
void Debug(CInstance* self, CInstance* other, const Value& text);

// blocks_frame.blocks_array[address], 0 outside the array.
Value GridCell(double address);
// The runtime's `cell == 0`.
bool IsEmptyCell(const Value& cell);

// con.selection_marquee := 0.
void ClearSelection();

}  // namespace game::macro
