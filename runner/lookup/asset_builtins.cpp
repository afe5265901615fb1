/*
 * Turns asset names into references, names or references into kind numbers, and a kind into an
 * array of references. Each routine reads its arguments, leaves the search to the asset lookup
 * functions and writes the answer into result. The two that take a name set result to -1 first, so
 * a failed search still leaves a proper value.
 */
#include "runner/lookup/asset_builtins.h"

#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/value.h"
#include "runner/lookup/asset_lookup.h"
#include "runner/script/argument_getters.h"

void F_AssetGetIndex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // Registered for no argument though it reads one: a name left out reads
    // as undefined.
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    RValue_InitReal(&result, -1.0);
    Asset_GetRefByName(Arg_GetString(args, 0), &result);
}

void F_AssetGetType(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    RValue_InitReal(&result, -1.0);
    if (RValue_Kind(&args[0]) == VALUE_REF) {
        const uint32_t type = RValue_RefType(&args[0]);
        // Type code 0x1000001 gives 1; a reference to something other than an asset keeps the -1.
        if ((type & 0xff000000u) == ASSET_REF_MARKER) result.real = static_cast<double>(type & 0xffu);
        return;
    }
    int32_t kind = -1;
    Asset_FindByName(Arg_GetString(args, 0), &kind);
    result.real = kind;
}

void F_AssetGetIds(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A missing kind becomes -1, which lists nothing and so gives an empty array.
    const int32_t kind = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    std::vector<int32_t> indexes;
    Asset_ListIndexes(kind, &indexes);
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    if (indexes.empty()) return;
    // Takes the last index, not the length, which is why an empty list returns before this.
    Array_GrowToInclude(array, static_cast<int32_t>(indexes.size()) - 1);
    for (size_t i = 0; i < indexes.size(); ++i)
        RValue_InitRefTyped(&array->m_pItems[i], ASSET_REF_MARKER | static_cast<uint32_t>(kind),
                            Asset_RefIndex(kind, indexes[i]));
}
