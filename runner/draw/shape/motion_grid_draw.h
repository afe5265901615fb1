// Drawing a motion-planning grid for debugging: blocked cells red, free ones
// green, at the draw alpha.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

void MotionGrid_Draw(int32_t id);
void F_MpGridDraw(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
