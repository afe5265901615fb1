// Helpers shared by the matrix and gpu built-ins.
#pragma once

#include <cstdint>

struct RValue;

// result := a new array of the values as reals.
void GfxBuiltin_ReturnReals(RValue& result, const double* values, int32_t count);
void GfxBuiltin_ReturnMatrix(RValue& result, const float matrix[16]);
// The array a value holds, or null; its length through *length.
const RValue* GfxBuiltin_ArrayItems(const RValue* value, int32_t* length);
// The 16 elements of an array value as floats (real conversion first).
void GfxBuiltin_ReadMatrix(const RValue* items, float out[16]);

// The matrix stack of game code, for the built-ins and tests.
constexpr int32_t MATRIX_STACK_SIZE = 51;
void MatrixStack_Clear();
int32_t MatrixStack_Top();

// The draw depth: the z of primitives drawn by the 2-D drawing functions.
extern float g_GR_Depth;
