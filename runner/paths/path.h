// CPath: a path that instances follow, as the instance code sees it: a line
// through points, each point with a speed factor (100 is full speed), walked
// by a relative position from 0 (the first point) to 1 (the last).
#pragma once

#include <cstdint>

class CPath {
public:
    float GetLength() const;
    float GetX(float position) const;
    float GetY(float position) const;
    // The point at the position, interpolated linearly along the length, with
    // its interpolated speed factor (100 when the path has no points).
    void GetPosition(float position, float* x, float* y, float* speed) const;
};

// The path in the slot, or null.
CPath* Path_Get(int32_t index);
// The name of the path asset with that index, null when there is none.
const char* Path_GetName(int32_t index);
// Slots in the path table, empty ones included; path references are checked against it.
int32_t Path_Count();
// Frees the table's slot array and sets its pointer and capacity to zero.
void PathTable_Release();

// Draws the path's points as one line strip in the draw colour; unless
// absolute, shifted so that its first point lies at (x, y).
void Path_Draw(const CPath* path, float x, float y, bool absolute);
