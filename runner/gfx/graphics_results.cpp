/*
 * Builds array results for built-ins and appends to existing arrays. The three return functions
 * share GraphicsResult_NewArray, which installs a sized array in the result, and then fill its
 * items in place. Appending grows the item block by one and copies the value in.
 */
#include "runner/gfx/graphics_results.h"

#include <cstdarg>
#include <cstring>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"

namespace {

RefArray* GraphicsResult_NewArray(RValue* result, int32_t n)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    array->m_pItems = n > 0 ? static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(n))) : nullptr;
    array->m_length = n;
    // The old value is let go before its fields are overwritten, or its reference would be lost.
    RValue_Release(result);
    result->arr = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    return array;
}

}  // namespace

void Graphics_ReturnReals(RValue* result, const double* values, int32_t n)
{
    RefArray* array = GraphicsResult_NewArray(result, n);
    for (int32_t i = 0; i < n; ++i) RValue_InitReal(&array->m_pItems[i], values[i]);
}

// Each argument is read as a double, so callers must write 0.0 and not 0; an integer here is
// undefined behaviour.
void Graphics_ReturnRealArray(RValue* result, int32_t n, ...)
{
    RefArray* array = GraphicsResult_NewArray(result, n);
    va_list values;
    va_start(values, n);
    for (int32_t i = 0; i < n; ++i) RValue_InitReal(&array->m_pItems[i], va_arg(values, double));
    va_end(values);
}

void Graphics_ReturnMixedArray(RValue* result, int32_t n, ...)
{
    RefArray* array = GraphicsResult_NewArray(result, n);
    va_list values;
    va_start(values, n);
    for (int32_t i = 0; i < n; ++i) {
        // Both halves of a pair are read whichever one is used, to stay aligned with the next
        // pair. With n = 2, the arguments 1.5, null, 0.0, "a" give the items 1.5 and "a".
        const double real = va_arg(values, double);
        const char* text = va_arg(values, const char*);
        if (text != nullptr) {
            RValue_InitString(&array->m_pItems[i], text);
        } else {
            RValue_InitReal(&array->m_pItems[i], real);
        }
    }
    va_end(values);
}

int32_t Graphics_ArrayLength(const RValue* value)
{
    if (value == nullptr || RValue_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return -1;
    return value->arr->m_length;
}

void Graphics_ArrayPush(RValue* target, const RValue* value)
{
    if (target == nullptr || value == nullptr || RValue_Kind(target) != VALUE_ARRAY || target->arr == nullptr) return;
    Graphics_ArrayRecordPush(target->arr, value);
}

// The item block may move when it grows, so pointers to items taken earlier do not outlast this
// call.
void Graphics_ArrayRecordPush(RefArray* array, const RValue* value)
{
    const int32_t length = array->m_length + 1;
    MemoryManager::ReAllocInPlace(reinterpret_cast<void**>(&array->m_pItems),
                                  sizeof(RValue) * static_cast<uint64_t>(length), __FILE__, __LINE__);
    array->m_length = length;
    RValue* item = &array->m_pItems[length - 1];
    // The length already counts the new slot, so it must hold a valid value before the copy
    // starts.
    RValue_InitUndefined(item);
    // The owner on the context stack keeps the array alive through the copy.
    GCContextScope keep(RefArray_OwnerObject(array));
    item->kind = value->kind;
    item->flags = value->flags;
    // Counted kinds need their reference taken by the copy; the rest are complete in their 64
    // bits.
    if (RValue_IsCounted(RValue_Kind(value))) {
        RValue_CopyRefPayload(item, value);
    } else {
        item->v64 = value->v64;
    }
}
