// What the frame files share.
#pragma once

#include <cstdint>

// The tick's clock, so that the frame delta is measured on the same clock.
int64_t Tick_Now();
// Runs the installed frame override; false when there is none.
bool Frame_RunOverride();
