/*
 * Lets scripts steer the garbage collector and read its figures. The steering handlers only store
 * settings in the collector's globals, and none of them runs a collection itself. The statistics
 * handler takes one set of figures from the collector and copies it into a new struct, with the
 * per-generation counts as a nested array.
 */
#include "runner/lang/gc_functions.h"

#include <algorithm>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// gc_collect asks for everything the scheduler would ever pick by itself.
constexpr int32_t kRequestedGeneration = 3;

}  // namespace

// Leaves a request behind and returns at once, so a script cannot count on anything having been
// collected by the next statement. The automatic switch is neither read nor changed.
void F_GCCollect(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    g_GCRequested = true;
    g_GCNextGeneration = kRequestedGeneration;
}

void F_GCEnable(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    g_GCAutomatic = Arg_GetBool(args, 0);
}

void F_GCIsEnabled(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    // Answers a real, 1 or 0, rather than a boolean value.
    RValue_AssignReal(&result, g_GCAutomatic ? 1.0 : 0.0);
}

void F_GCTargetFrameTime(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    // Negative targets are stored as 0, so a script that sets -5 reads back 0.
    GC_TargetFrameTime = std::max<int64_t>(Arg_GetInt64(args, 0), 0);
}

void F_GCGetTargetFrameTime(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                            RValue* /*args*/)
{
    RValue_AssignInt64(&result, GC_TargetFrameTime);
}

namespace {

// An array of reals, one per generation.
void SetGenerationCounts(OVObjectBase* stats, const int32_t* counts)
{
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    RefArray* record = array.arr;
    // Fills the record directly instead of going through the element writes. The block is cleared
    // and new, so RValue_InitReal has no old values to release.
    record->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * GC_NUM_GENERATIONS));
    record->m_length = GC_NUM_GENERATIONS;
    for (int32_t g = 0; g < GC_NUM_GENERATIONS; ++g) RValue_InitReal(&record->m_pItems[g], counts[g]);
    OVObjectBase_SetMemberValue(stats, "num_objects_in_generation", &array, 0);
    // Gives up the reference held by the local value once the struct member has been set; the
    // local has no other cleanup.
    RValue_Release(&array);
}

}  // namespace

void F_GCGetStats(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    // Taken before the struct and its array are created, so the figures describe the collector as
    // it was on entry.
    GCStats figures;
    GC_GetStats(&figures);

    RValue_Release(&result);
    RValue_SetNewStruct(&result);
    Struct_InitObject(&result);
    OVObjectBase* stats = result.obj;
    // Stays in force until the handler returns, so it also covers the nested array stored by
    // SetGenerationCounts.
    GCContextScope filling(stats);
    OVObjectBase_SetMemberReal(stats, "objects_touched", figures.objectsTouched, 0);
    OVObjectBase_SetMemberReal(stats, "objects_collected", figures.objectsCollected, 0);
    OVObjectBase_SetMemberReal(stats, "traversal_time", static_cast<double>(figures.traversalTime), 0);
    OVObjectBase_SetMemberReal(stats, "collection_time", static_cast<double>(figures.collectionTime), 0);
    OVObjectBase_SetMemberReal(stats, "gc_frame", figures.frame, 0);
    OVObjectBase_SetMemberReal(stats, "generation_collected", figures.generationCollected, 0);
    OVObjectBase_SetMemberReal(stats, "num_generations", figures.numGenerations, 0);
    SetGenerationCounts(stats, figures.objectsInGeneration);
}
