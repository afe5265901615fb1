// What the skeleton built-ins share: the calling instance's record and array
// results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/script/argument_getters.h"

namespace skeleton_builtins {

// The calling instance's skeleton record; null (after the report when self
// is no instance) when it has none.
inline CSkeletonInstance* SelfRecord(CInstance* self)
{
    Builtin_RequireInstance(self);
    if (self == nullptr || self->m_objectKind != OBJECT_KIND_INSTANCE) return nullptr;
    return Instance_GetSkeleton(self);
}

// One item of an array result: a number, or text when `text` is set.
struct Item {
    double number;
    const char* text;
};

inline void ReturnItems(RValue& result, const std::vector<Item>& items)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    const auto count = static_cast<int32_t>(items.size());
    array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count > 0 ? count : 1)));
    array->m_length = count;
    for (int32_t i = 0; i < count; ++i) {
        const Item& item = items[static_cast<size_t>(i)];
        if (item.text != nullptr)
            RValue_InitString(&array->m_pItems[i], item.text);
        else
            RValue_InitReal(&array->m_pItems[i], item.number);
    }
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
}

}  // namespace skeleton_builtins
