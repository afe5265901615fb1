// The one queue of cell indexes all grid searches share: a ring whose
// capacity is a power of two, doubled (keeping the order) when it fills.
#pragma once

#include <cstdint>

void MotionGridQueue_Reset();
void MotionGridQueue_Push(int32_t cell);
bool MotionGridQueue_Empty();
int32_t MotionGridQueue_Pop();
void MotionGridQueue_Free();
