/*
 * Turns a target value into an int32, reading integers, references and reals directly and leaving
 * other kinds to RValue_ToInt32.
 */
#include "runner/script/variable_cells.h"

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/conversions.h"

int32_t Variable_TargetNumber(const RValue* target)
{
    switch (RValue_Kind(target)) {
    case VALUE_INT32:
    case VALUE_REF: return target->v32;
    case VALUE_REAL: return Real_TruncateToInt32(target->real);
    default: return RValue_ToInt32(target);
    }
}
