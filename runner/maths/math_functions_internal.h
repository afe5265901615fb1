// Helpers shared by the files of the mathematical built-ins.
#pragma once

#include "runner/core/value/value.h"

// The caller of a built-in has left the result undefined, so it holds
// nothing to release.
inline void MathResult_SetReal(RValue& result, double value) { RValue_InitReal(&result, value); }

constexpr double kMathPi = 3.141592653589793;
constexpr float kMathPiSingle = 3.1415927f;
