// The array built-ins: creating arrays, reading and writing elements (also
// through a pointer to the variable that holds the array), growing and
// shrinking, searching, calling game functions over a range of elements,
// building new arrays from one or several arrays, and sorting.
//
// Built-ins that change an array argument change that record itself, so
// every holder of the array sees the change and no copy-on-write copy is
// made. Built-ins that build an array return a new record tagged with
// g_CurrentArrayOwner.
#pragma once

#include <cstdint>

struct RValue;
struct RefArray;

// The element read of array_get for compiled code that reads an element
// directly. value is the array value or a pointer value to it (followed once);
// out is initialised. A value that is no array, or has no record, gives
// undefined without a message; an index out of range is reported and reads
// the real 0.
void Array_GetElement(RValue* out, RValue* value, int32_t index, bool forWrite);

// Sets the array's length. A negative size counts as 0; removed elements are
// released, added ones read as the real 0.
void RefArray_Resize(RefArray* array, int32_t size);

// 0 when the two arrays hold equal elements (nested arrays compared the same
// way, everything else within the comparison tolerance), non-zero otherwise.
int32_t Array_DeepCompare(const RefArray* a, const RefArray* b);

// The positions an offset and a length select over an array of n elements:
// from start, count positions, stepping +1 or -1. A negative offset counts
// from the end; a negative length walks backward. Every position lies within
// the n elements the range was made for.
struct ArrayRange {
    int32_t start;
    int32_t step;
    int32_t count;

    int32_t Position(int32_t k) const { return start + k * step; }
    // The lowest position visited: the block a backward walk covers ends there.
    int32_t Lowest() const { return step > 0 ? start : start - count + 1; }
};

// offset and length may be null (absent): offset 0 and the whole length.
ArrayRange ArrayRange_Make(int32_t n, const RValue* offset, const RValue* length);
// The same with the offset in args[offsetIndex] and the length after it, each
// read only when passed.
ArrayRange ArrayRange_FromArguments(int32_t n, int32_t argc, const RValue* args, int32_t offsetIndex);
