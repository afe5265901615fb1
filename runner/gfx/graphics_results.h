// How graphics built-ins (and a few of other areas) build their results:
// arrays of reals or of mixed reals and texts, and appends to arrays. A
// surface pixel as a value is the device layer's (runner/gfx/surface/surface_pixel_values.h).
#pragma once

#include <cstdint>

struct RValue;
struct RefArray;

// result := a new array of the n reals at values.
void Graphics_ReturnReals(RValue* result, const double* values, int32_t n);
// result := a new array of the n reals that follow.
void Graphics_ReturnRealArray(RValue* result, int32_t n, ...);
// result := a new array of n items from n pairs (double, const char*): the
// text when it is not null, else the real.
void Graphics_ReturnMixedArray(RValue* result, int32_t n, ...);
// The length of the array the value holds; -1 for anything else.
int32_t Graphics_ArrayLength(const RValue* value);
// Appends a counted copy of the value; nothing unless target holds an array.
void Graphics_ArrayPush(RValue* target, const RValue* value);
void Graphics_ArrayRecordPush(RefArray* array, const RValue* value);
