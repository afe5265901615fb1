// What the getters and setters of the sequence classes share: the index
// argument (ARRAY_INDEX_NO_INDEX when game code used none), the refusal of an
// index by a scalar property, and the object a value refers to.
#pragma once

#include <cstdint>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"

// The result becomes a new array of count cleared values; its elements.
inline RValue* SequenceProperty_NewArray(RValue* result, int32_t count)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    array->m_pItems =
        static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count > 0 ? count : 1)));
    array->m_length = count;
    RValue_Release(result);
    result->arr = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    return array->m_pItems;
}

// A getter's index is its first argument, a setter's its second.
inline int64_t SequenceProperty_Index(int32_t argc, const RValue* args, int32_t at)
{
    if (argc <= at || RValue_Kind(&args[at]) != VALUE_INT64) return ARRAY_INDEX_NO_INDEX;
    return args[at].v64;
}

// True, after the error, when a scalar property was given an index.
inline bool SequenceProperty_RefusesIndex(int32_t argc, const RValue* args, int32_t at)
{
    if (SequenceProperty_Index(argc, args, at) == ARRAY_INDEX_NO_INDEX) return false;
    Error_Show("trying to index a property which is not an array");
    return true;
}

// The object the value refers to when it is of that kind, else null.
template <typename T>
T* SequenceProperty_ObjectOfKind(const RValue* value, int32_t kind)
{
    if (RValue_Kind(value) != VALUE_OBJECT || value->obj == nullptr || value->obj->m_objectKind != kind) return nullptr;
    return static_cast<T*>(value->obj);
}
