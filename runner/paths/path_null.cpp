// Replaced by the later work on paths: until then the path table has no slots,
// so no index names a path, every path reference is out of range, no
// instance ever follows one, none is drawn and the path operations are never
// reached.
#include "runner/paths/path.h"

CPath* Path_Get(int32_t /*index*/) { return nullptr; }

int32_t Path_Count() { return 0; }

void PathTable_Release() {}

float CPath::GetLength() const { return 0.0f; }

float CPath::GetX(float /*position*/) const { return 0.0f; }

float CPath::GetY(float /*position*/) const { return 0.0f; }

void CPath::GetPosition(float /*position*/, float* x, float* y, float* speed) const
{
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
}

void Path_Draw(const CPath* /*path*/, float /*x*/, float /*y*/, bool /*absolute*/) {}
