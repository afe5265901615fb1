// The colour monitor `output_device`: a 10 x 10 picture of the display
// buffer, four bytes a pixel (red, green, blue, brightness), polled from the
// memory cells every 60 ticks while it is on.
#pragma once

class CInstance;

namespace game {

// The bytes the monitor keeps: one a display cell, 1000 to 1399.
constexpr int kDisplayBytes = 400;
// Ticks between two polls, and the tick at which the counter starts over.
constexpr double kPollTicks = 60;
constexpr double kTickWrap = 999;

// Empties every cell of the display buffer that holds the start of a block
// and destroys that block; blocks starting below the buffer stay.
void OutputDevice_ClearDisplayBuffer(CInstance* self, CInstance* other);

}  // namespace game
