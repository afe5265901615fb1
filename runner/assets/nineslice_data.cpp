// The nine-slice settings object and its six properties. Each getter and
// setter receives the index game code used, ARRAY_INDEX_NO_INDEX for none.
#include "runner/assets/nineslice_data.h"

#include "runner/assets/sprite.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"

namespace {

// Backs the nine-slice struct with native getters and setters listed in one property table. The
// constructor registers the object, sets it up as a struct and attaches the class, whose prototype
// is shared through this pointer. Getters look for an index in args[0]; setters take the value
// from args[0] and the index from args[1]. Border and mode setters also mark the geometry dirty,
// so that it is built again.
OVObjectBase* g_NineSlicePrototype = nullptr;

// The cast holds only when self really is a CNineSliceData, so these functions belong on that
// class alone.
CNineSliceData* NineSliceSelf(CInstance* self) { return reinterpret_cast<CNineSliceData*>(self); }

int64_t NineSliceIndex(int32_t argc, const RValue* args, int32_t at)
{
    // Only a 64-bit integer counts as an index; a missing argument or a value of another kind
    // reads as no index.
    if (argc <= at || RValue_Kind(&args[at]) != VALUE_INT64) return ARRAY_INDEX_NO_INDEX;
    return args[at].v64;
}

// The scalar properties refuse an index.
bool NineSliceRefusesIndex(int64_t index)
{
    // True means that the error has been shown and the caller must return without reading or
    // writing.
    if (index == ARRAY_INDEX_NO_INDEX) return false;
    Error_Show("trying to index a property which is not an array");
    return true;
}

// The member pointer is a template argument, so one body serves the four borders, with a separate
// function for each in the property table.
template <int32_t CNineSliceData::*Border>
void NineSlice_GetBorder(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (NineSliceRefusesIndex(NineSliceIndex(argc, args, 0))) return;
    RValue_InitReal(&result, NineSliceSelf(self)->*Border);
}

template <int32_t CNineSliceData::*Border>
void NineSlice_SetBorder(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // The value must be present, and the index is looked for after it, at position 1.
    if (argc < 1 || NineSliceRefusesIndex(NineSliceIndex(argc, args, 1))) return;
    CNineSliceData* data = NineSliceSelf(self);
    data->*Border = RValue_ToInt32(&args[0]);
    data->geometryDirty = true;
}

void NineSlice_GetEnabled(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (NineSliceRefusesIndex(NineSliceIndex(argc, args, 0))) return;
    RValue_InitReal(&result, NineSliceSelf(self)->enabled ? 1.0 : 0.0);
}

void NineSlice_SetEnabled(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || NineSliceRefusesIndex(NineSliceIndex(argc, args, 1))) return;
    // geometryDirty is left alone here: switching the nine-slice on or off changes no border or
    // mode.
    NineSliceSelf(self)->enabled = RValue_ToBool(&args[0]);
}

bool NineSlice_ModeIndexFits(int64_t index)
{
    // Accepts 0 to 4. Callers must sort out ARRAY_INDEX_NO_INDEX first, or it would be tested as
    // an ordinary index.
    if (index >= 0 && index < 5) return true;
    Error_Show("trying to access index %d from an array with %d elements", static_cast<int32_t>(index), 5);
    return false;
}

// With an index it gives one mode. Without one it builds a new array of copies, so changing an
// element of that array does not change the settings.
void NineSlice_GetTileMode(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const CNineSliceData* data = NineSliceSelf(self);
    const int64_t index = NineSliceIndex(argc, args, 0);
    if (index != ARRAY_INDEX_NO_INDEX) {
        if (NineSlice_ModeIndexFits(index)) RValue_InitReal(&result, data->tilemode[index]);
        return;
    }
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * 5));
    array->m_length = 5;
    for (int32_t i = 0; i < 5; ++i) RValue_InitReal(&array->m_pItems[i], data->tilemode[i]);
    // The old value is released before its fields are overwritten; otherwise its reference would
    // be lost.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
}

// With an index one mode is replaced; without one the value must be an array of at least five, and
// any other kind of value changes nothing.
void NineSlice_SetTileMode(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    CNineSliceData* data = NineSliceSelf(self);
    const int64_t index = NineSliceIndex(argc, args, 1);
    if (index != ARRAY_INDEX_NO_INDEX) {
        if (!NineSlice_ModeIndexFits(index)) return;
        data->tilemode[index] = RValue_ToInt32(&args[0]);
        data->geometryDirty = true;
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    const RefArray* array = args[0].arr;
    // An empty array may have no storage, so it passes this test and is refused below as too
    // small.
    if (array->m_length >= 1 && array->m_pItems == nullptr) {
        Error_Show("Invalid array passed to tilemode property");
        return;
    }
    if (array->m_length < 5) {
        Error_Show("Array passed to tilemode property is too small - should have %d elements", 5);
        return;
    }
    // The five values are converted before any is stored. Extra elements are ignored: an array of
    // seven supplies its first five.
    int32_t values[5];
    for (int32_t i = 0; i < 5; ++i) values[i] = RValue_ToInt32(&array->m_pItems[i]);
    NineSlice_SetTileModes(data->tilemode, values);
    data->geometryDirty = true;
}

// The constructor passes the number of rows as a literal 6, which must change along with this
// table.
const NativePropertyRow kNineSliceProperties[] = {
    {"left", NineSlice_GetBorder<&CNineSliceData::left>, NineSlice_SetBorder<&CNineSliceData::left>},
    {"top", NineSlice_GetBorder<&CNineSliceData::top>, NineSlice_SetBorder<&CNineSliceData::top>},
    {"right", NineSlice_GetBorder<&CNineSliceData::right>, NineSlice_SetBorder<&CNineSliceData::right>},
    {"bottom", NineSlice_GetBorder<&CNineSliceData::bottom>, NineSlice_SetBorder<&CNineSliceData::bottom>},
    {"enabled", NineSlice_GetEnabled, NineSlice_SetEnabled},
    {"tilemode", NineSlice_GetTileMode, NineSlice_SetTileMode},
};

}  // namespace

CNineSliceData::CNineSliceData() : OVObjectBase(0, VALUE_UNSET)
{
    m_objectKind = OBJECT_KIND_NINESLICE;
    OVObjectBase_Register(this);
    RValue self;
    RValue_InitObject(&self, this);
    Struct_InitObject(&self);
    // The prototype pointer is passed by address so that the call can set it as well as read it.
    OVObjectBase_MakeNativeClass(this, &g_NineSlicePrototype, "NineSlice", "NineSlicePrototype", kNineSliceProperties,
                                 6);
}

// The variables are released while the object still exists. It then deletes itself, so it must
// come from new and must not be touched afterwards.
void CNineSliceData::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

// Works as Free does, but hands releaseList on to the release of the variables.
void CNineSliceData::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

// Without this, the next object made would be given a pointer to the freed prototype.
void NineSliceData_Reset() { g_NineSlicePrototype = nullptr; }
