/*
 * Carries numbers between C++ arrays and the array values of game code. Returning builds a new
 * array and puts it in the result; reading lends a pointer into the existing array and converts
 * its elements. The matrix reader takes 16 elements without seeing a length, so its caller has to
 * compare the length with 16 first.
 */
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"

float g_GR_Depth = 0.0f;

void GfxBuiltin_ReturnReals(RValue& result, const double* values, int32_t count)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    array->m_length = count;
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&array->m_pItems[i], values[i]);
    // The old value is released before its fields are overwritten, as the reference to it would
    // otherwise be lost.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
}

void GfxBuiltin_ReturnMatrix(RValue& result, const float matrix[16])
{
    double values[16];
    for (int32_t i = 0; i < 16; ++i) values[i] = matrix[i];
    GfxBuiltin_ReturnReals(result, values, 16);
}

// On null the length is left unwritten, so test the pointer first.
const RValue* GfxBuiltin_ArrayItems(const RValue* value, int32_t* length)
{
    if (RValue_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return nullptr;
    *length = value->arr->m_length;
    // An empty array still counts as an array.
    static const RValue kNoItems{};
    return value->arr->m_pItems != nullptr ? value->arr->m_pItems : &kNoItems;
}

void GfxBuiltin_ReadMatrix(const RValue* items, float out[16])
{
    for (int32_t i = 0; i < 16; ++i) out[i] = static_cast<float>(RValue_ToReal(&items[i]));
}
