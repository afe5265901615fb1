// The properties of curves ("name", "channels"), channels ("name", "type",
// "iterations", "points") and points ("posx", "value"). A getter receives the
// index game code used (ARRAY_INDEX_NO_INDEX for none) as its argument; a
// setter receives the value and then the index.
#include "runner/sequence/animcurve_properties.h"

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/animcurve.h"

namespace {

// One prototype pointer per class, handed by address to SequenceObject_MakeNativeClass for each
// object of that class.
OVObjectBase* s_curvePrototype = nullptr;
OVObjectBase* s_channelPrototype = nullptr;
OVObjectBase* s_pointPrototype = nullptr;

// The stored kind number stands in for a run-time type check, so the static_cast is valid only if
// each caller passes the kind that belongs to T. Values that are not objects, null objects and
// objects of another kind all give null.
template <typename T>
T* ObjectOfKind(const RValue* value, int32_t kind)
{
    if (RValue_Kind(value) != VALUE_OBJECT || value->obj == nullptr || value->obj->m_objectKind != kind) return nullptr;
    return static_cast<T*>(value->obj);
}

int64_t IndexArgument(int32_t argc, const RValue* args, int32_t at)
{
    // A missing argument and one that is not a 64-bit integer both count as no index. Getters look
    // at position 0, setters at position 1 because the value comes first.
    if (argc <= at || RValue_Kind(&args[at]) != VALUE_INT64) return ARRAY_INDEX_NO_INDEX;
    return args[at].v64;
}

// The plain properties refuse an index.
bool RefusesIndex(int32_t argc, const RValue* args, int32_t at)
{
    if (IndexArgument(argc, args, at) == ARRAY_INDEX_NO_INDEX) return false;
    Error_Show("trying to index a property which is not an array");
    return true;
}

// Serves both forms of reading an array property. With an index it yields that one object; without
// one it builds a new array, so storing into that array leaves the curve or channel unchanged
// until the script assigns it back to the property.
template <typename T>
void SetObjectArray(RValue& result, T* const* items, int32_t count, int64_t index)
{
    if (index != ARRAY_INDEX_NO_INDEX) {
        // Compared in 64 bits, so a very large index cannot wrap into the valid range; it is
        // narrowed only for the message.
        if (index < 0 || index >= count) {
            Error_Show("Trying to access entry %d in an array with %d elements", static_cast<int32_t>(index), count);
            return;
        }
        // An empty slot leaves the result as it came in, whereas the whole-array form shows such a
        // slot as undefined.
        if (items[index] != nullptr) RValue_InitObject(&result, items[index]);
        return;
    }
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    // At least one element is allocated, so even an empty array has a non-null item pointer.
    array->m_pItems =
        static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count > 0 ? count : 1)));
    array->m_length = count;
    // Empty slots are kept as undefined rather than dropped, so a position in the array equals the
    // channel or point index.
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != nullptr)
            RValue_InitObject(&array->m_pItems[i], items[i]);
        else
            RValue_InitUndefined(&array->m_pItems[i]);
    }
    // The old value is released before its fields are overwritten directly, and only once the new
    // array is complete.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
}

// The elements of an array of objects of one class, in a new pointer array;
// null (after a report naming the first wrong entry) when one is of another class.
template <typename T>
T** ObjectsOfArray(const RValue* value, int32_t kind, const char* property, const char* what, int32_t* count)
{
    // Works in two passes: all entries are checked before anything is allocated, so a wrong entry
    // needs no clean-up. An undefined entry is refused too, which means an array read from a
    // property with an empty slot cannot be assigned back as it is.
    const RefArray* array = value->arr;
    const int32_t length = array->m_pItems != nullptr ? array->m_length : 0;
    for (int32_t i = 0; i < length; ++i) {
        if (ObjectOfKind<T>(&array->m_pItems[i], kind) == nullptr) {
            Error_Show("Entry %d in array passed to %s property is not %s", i, property, what);
            return nullptr;
        }
    }
    // An empty array still gets one slot, so its result is non-null and callers can tell it from a
    // refusal.
    T** items = static_cast<T**>(MM_AllocClear(sizeof(T*) * static_cast<uint64_t>(length > 0 ? length : 1)));
    // The cast needs no test, because the first pass has proved the kind of every entry.
    for (int32_t i = 0; i < length; ++i) items[i] = static_cast<T*>(array->m_pItems[i].obj);
    *count = length;
    return items;
}

// A missing name reads as an empty string. The previous content of the result is released first
// because it is about to be overwritten.
void SetText(RValue& result, const char* text)
{
    RValue_Release(&result);
    RValue_InitString(&result, text != nullptr ? text : "");
}

// --- curve -------------------------------------------------------------------------

CAnimCurve* CurveSelf(CInstance* self) { return reinterpret_cast<CAnimCurve*>(self); }

void Curve_GetName(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (RefusesIndex(argc, args, 0)) return;
    SetText(result, CurveSelf(self)->m_pName);
}

void Curve_SetName(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // The index is refused before anything changes, so a failed assignment leaves the old name in
    // place.
    if (argc < 1 || RefusesIndex(argc, args, 1)) return;
    CAnimCurve* curve = CurveSelf(self);
    String_Replace(&curve->m_pName, Arg_GetString(args, 0));
    // Keyframes whose keys name this curve compare its change number with their own; without this
    // call they would not notice the edit.
    curve->MarkDirty();
}

void Curve_GetChannels(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const CAnimCurve* curve = CurveSelf(self);
    // An index is welcome here, unlike for the plain properties, and picks out a single channel.
    SetObjectArray(result, curve->m_pChannels, curve->m_channelCount, IndexArgument(argc, args, 0));
}

void Curve_SetChannels(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    // Channels can only be replaced all together. To change one, a script reads the array, edits
    // it and assigns it back.
    if (IndexArgument(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the channels property");
        return;
    }
    // A value that is not an array is ignored without a report, and the curve keeps its channels.
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    int32_t count = 0;
    CAnimCurveChannel** channels = ObjectsOfArray<CAnimCurveChannel>(&args[0], OBJECT_KIND_ANIMCURVE_CHANNEL,
                                                                     "channels", "an animation curve channel", &count);
    // The wrong entry has already been reported, and the curve still holds its former channels
    // because SetChannels has not been called.
    if (channels == nullptr) return;
    CAnimCurve* curve = CurveSelf(self);
    // The pointer array was allocated for this call and is handed over here; it must not be freed
    // afterwards.
    curve->SetChannels(channels, count);
    curve->MarkDirty();
}

// --- channel -----------------------------------------------------------------------

CAnimCurveChannel* ChannelSelf(CInstance* self) { return reinterpret_cast<CAnimCurveChannel*>(self); }

void Channel_GetName(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (RefusesIndex(argc, args, 0)) return;
    SetText(result, ChannelSelf(self)->m_pName);
}

void Channel_SetName(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || RefusesIndex(argc, args, 1)) return;
    CAnimCurveChannel* channel = ChannelSelf(self);
    String_Replace(&channel->m_pName, Arg_GetString(args, 0));
    // A name does not affect the shape of the curve, so the baked data is ensured here, not
    // cleared as Channel_SetNumber does.
    channel->EnsureBaked();
    channel->MarkDirty();
}

// The field is a template argument, so a single body serves "type" and "iterations" while each
// instantiation remains a plain function that fits in the property table.
template <int32_t CAnimCurveChannel::*Field>
void Channel_GetNumber(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (RefusesIndex(argc, args, 0)) return;
    RValue_InitReal(&result, ChannelSelf(self)->*Field);
}

template <int32_t CAnimCurveChannel::*Field>
void Channel_SetNumber(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || RefusesIndex(argc, args, 1)) return;
    CAnimCurveChannel* channel = ChannelSelf(self);
    // Converted to an integer but not checked against any range, so the code that uses the field
    // receives whatever the script stored.
    channel->*Field = RValue_ToInt32(&args[0]);
    // Values baked under the former type or iteration count no longer fit, so they are dropped
    // before the change is announced.
    channel->ClearBaked();
    channel->MarkDirty();
}

void Channel_GetPoints(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const CAnimCurveChannel* channel = ChannelSelf(self);
    SetObjectArray(result, channel->m_pPoints, channel->m_pointCount, IndexArgument(argc, args, 0));
}

// Follows the same steps as Curve_SetChannels: whole arrays only, other values ignored, and one
// wrong entry leaves the present points untouched.
void Channel_SetPoints(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (IndexArgument(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the points property");
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    int32_t count = 0;
    CCurvePoint** points = ObjectsOfArray<CCurvePoint>(&args[0], OBJECT_KIND_CURVE_POINT, "points", "a point", &count);
    if (points == nullptr) return;
    CAnimCurveChannel* channel = ChannelSelf(self);
    channel->SetPoints(points, count);
    channel->MarkDirty();
}

// --- point -------------------------------------------------------------------------

template <float CCurvePoint::*Field>
void Point_Get(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (RefusesIndex(argc, args, 0)) return;
    RValue_InitReal(&result, reinterpret_cast<CCurvePoint*>(self)->*Field);
}

template <float CCurvePoint::*Field>
void Point_Set(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || RefusesIndex(argc, args, 1)) return;
    CCurvePoint* point = reinterpret_cast<CCurvePoint*>(self);
    // Points store single precision, so a script that writes 0.1 reads back about 0.100000001.
    point->*Field = static_cast<float>(RValue_ToReal(&args[0]));
    point->MarkDirty();
}

// The number of rows is passed by hand in AnimCurve_MakeNativeClass, so a row added here needs a
// higher count there. The same holds for the two tables below.
const NativePropertyRow kCurveProperties[] = {
    {"name", Curve_GetName, Curve_SetName},
    {"channels", Curve_GetChannels, Curve_SetChannels},
};

const NativePropertyRow kChannelProperties[] = {
    {"name", Channel_GetName, Channel_SetName},
    {"type", Channel_GetNumber<&CAnimCurveChannel::m_type>, Channel_SetNumber<&CAnimCurveChannel::m_type>},
    {"iterations", Channel_GetNumber<&CAnimCurveChannel::m_iterations>,
     Channel_SetNumber<&CAnimCurveChannel::m_iterations>},
    {"points", Channel_GetPoints, Channel_SetPoints},
};

// Only the position and the value are offered here; the in and out members that the chunk reader
// fills have no property in this table.
const NativePropertyRow kPointProperties[] = {
    {"posx", Point_Get<&CCurvePoint::m_x>, Point_Set<&CCurvePoint::m_x>},
    {"value", Point_Get<&CCurvePoint::m_value>, Point_Set<&CCurvePoint::m_value>},
};

}  // namespace

void AnimCurve_MakeNativeClass(OVObjectBase* curve)
{
    SequenceObject_MakeNativeClass(curve, &s_curvePrototype, "AnimationCurve", "AnimationCurvePrototype",
                                   kCurveProperties, 2);
}

void AnimCurveChannel_MakeNativeClass(OVObjectBase* channel)
{
    SequenceObject_MakeNativeClass(channel, &s_channelPrototype, "AnimationCurveChannel",
                                   "AnimationCurveChannelPrototype", kChannelProperties, 4);
}

void CurvePoint_MakeNativeClass(OVObjectBase* point)
{
    SequenceObject_MakeNativeClass(point, &s_pointPrototype, "CurvePoint", "CurvePointPrototype", kPointProperties, 2);
}

// Only forgets the pointers and frees nothing. A pointer kept from the previous run would be
// handed on to the objects of the next one.
void AnimCurveClasses_Reset()
{
    s_curvePrototype = nullptr;
    s_channelPrototype = nullptr;
    s_pointPrototype = nullptr;
}

// The class check behind the built-ins that accept a curve object; it does not tell whether the
// curve is in the table.
CAnimCurve* AnimCurve_FromValue(const RValue* value) { return ObjectOfKind<CAnimCurve>(value, OBJECT_KIND_ANIMCURVE); }

CAnimCurveChannel* AnimCurveChannel_FromValue(const RValue* value)
{
    return ObjectOfKind<CAnimCurveChannel>(value, OBJECT_KIND_ANIMCURVE_CHANNEL);
}
