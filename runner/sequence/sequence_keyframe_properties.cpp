// The keyframe class and the stores' "keyframes" member. No setter reorders:
// a keyframe moved by "frame" stays where it is in its store, and a key whose
// channel changed stays under its old number until "channels" is written.
#include "runner/sequence/sequence_keyframe_properties.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/hashing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_property_support.h"

namespace {

// Handed by address to SequenceObject_MakeNativeClass for every keyframe, and set back to null by
// KeyframeClass_Reset.
OVObjectBase* s_keyframePrototype = nullptr;

CKeyframeBase* FrameSelf(CInstance* self) { return reinterpret_cast<CKeyframeBase*>(self); }

void FrameSetReal(RValue& result, double value)
{
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

// The member pointer is a template argument, so one body serves both "frame" and "length". Neither
// the getter nor the setter checks a range or tells the store.
template <float CKeyframeBase::*Field>
void FrameGetFloat(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    FrameSetReal(result, FrameSelf(self)->*Field);
}

template <float CKeyframeBase::*Field>
void FrameSetFloat(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    // The number is narrowed to float. Whole frames are exact up to 16777216; 16777217 would be
    // stored as 16777216.
    FrameSelf(self)->*Field = static_cast<float>(RValue_ToReal(&args[0]));
}

template <uint8_t CKeyframeBase::*Field>
void FrameGetFlag(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    FrameSetReal(result, FrameSelf(self)->*Field != 0 ? 1.0 : 0.0);
}

template <uint8_t CKeyframeBase::*Field>
void FrameSetFlag(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    FrameSelf(self)->*Field = RValue_ToBool(&args[0]) ? 1 : 0;
}

// Gives the sort a number for each entry. A null key counts as INT32_MAX and so goes to the end
// instead of being dereferenced.
int32_t FrameChannelOf(const OVObjectBase* key)
{
    return key != nullptr ? static_cast<const CTrackKeyBase*>(key)->m_channel : INT32_MAX;
}

// Without an index, the keys sorted by channel (equal channels keep their
// slot order); with one, the key of that used slot in the map's own order.
void FrameGetChannels(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // A keyframe may have no channel map; it then counts as having no keys, so the whole list is
    // an empty array and any index is out of range.
    const KeyChannelMap* channels = FrameSelf(self)->m_pChannels;
    const int32_t count = channels != nullptr ? channels->Count() : 0;
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        std::vector<OVObjectBase*> keys;
        keys.reserve(static_cast<size_t>(count));
        // The map's own number is ignored, and the sort uses each key's current m_channel. If the
        // keys stored under 0 and 1 have since been given channels 5 and 1, the second one comes
        // first.
        if (channels != nullptr) channels->ForEach([&keys](int32_t, CTrackKeyBase* key) { keys.push_back(key); });
        std::stable_sort(keys.begin(), keys.end(), [](const OVObjectBase* a, const OVObjectBase* b) {
            return FrameChannelOf(a) < FrameChannelOf(b);
        });
        Sequence_MakeObjectArray(&result, keys.data(), static_cast<int32_t>(keys.size()));
        return;
    }
    const int32_t at = static_cast<int32_t>(index);
    if (at < 0 || at >= count) {
        Error_Show("trying to access index %d from an array with %d elements", at, count);
        return;
    }
    CTrackKeyBase* found = nullptr;
    int32_t used = 0;
    // The map is walked from its start, and the key met when the counter equals the index is
    // taken. The range check above has already ruled out a null map, because that has count 0.
    // Since the walk is unsorted, index 0 here need not be element 0 of the whole list.
    channels->ForEach([&](int32_t, CTrackKeyBase* key) {
        if (used++ == at) found = key;
    });
    RValue_Release(&result);
    RValue_InitObject(&result, found);
}

// Every element must be a key of the keyframe's key class (playback reads
// each key as that class); a later key on a channel replaces an earlier one.
void FrameSetChannels(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (SequenceProperty_Index(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the channels property");
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    const RefArray* array = args[0].arr;
    const int32_t count = array->m_length;
    if (count > 0 && array->m_pItems == nullptr) {
        Error_Show("Invalid array passed to channels property");
        return;
    }
    CKeyframeBase* keyframe = FrameSelf(self);
    // The whole array is checked before the map is touched, so one bad entry leaves the old
    // channels in place. This check is also what makes the plain cast in the second loop valid.
    for (int32_t i = 0; i < count; ++i) {
        const auto* key = SequenceProperty_ObjectOfKind<CTrackKeyBase>(&array->m_pItems[i], OBJECT_KIND_TRACK_KEY);
        if (key == nullptr || !keyframe->TakesKey(key)) {
            Error_Show("Entry %d in array passed to channels property is not an keyframe channel", i);
            return;
        }
    }
    // The map is made on the first write. Otherwise it is emptied, so the array replaces the old
    // keys rather than joining them, and an empty array leaves no keys.
    if (keyframe->m_pChannels == nullptr)
        keyframe->m_pChannels = KeyChannelMap_Create();
    else
        keyframe->m_pChannels->Clear();
    for (int32_t i = 0; i < count; ++i) {
        auto* key = static_cast<CTrackKeyBase*>(array->m_pItems[i].obj);
        // The key is filed under the channel it has now. Channels 0, 2 and 2 leave two entries,
        // with the third key under 2.
        keyframe->m_pChannels->Insert(key->m_channel, key);
        // The collector must learn of each new reference; if it had already visited the keyframe
        // in a marking pass, the key could otherwise be missed.
        GC_WriteBarrier(keyframe, key);
    }
}

const NativePropertyRow kKeyframeProperties[] = {
    {"frame", FrameGetFloat<&CKeyframeBase::m_key>, FrameSetFloat<&CKeyframeBase::m_key>},
    {"length", FrameGetFloat<&CKeyframeBase::m_length>, FrameSetFloat<&CKeyframeBase::m_length>},
    {"stretch", FrameGetFlag<&CKeyframeBase::m_stretch>, FrameSetFlag<&CKeyframeBase::m_stretch>},
    {"disabled", FrameGetFlag<&CKeyframeBase::m_disabled>, FrameSetFlag<&CKeyframeBase::m_disabled>},
    {"channels", FrameGetChannels, FrameSetChannels},
};

CKeyFrameStoreBase* FrameStoreSelf(CInstance* self) { return reinterpret_cast<CKeyFrameStoreBase*>(self); }

void FrameStoreGetKeyframes(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const CKeyFrameStoreBase* store = FrameStoreSelf(self);
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        // The pointer array is reinterpreted, not converted element by element, so this relies on
        // OVObjectBase lying at the very start of CKeyframeBase. The order is that of the store,
        // without sorting by frame.
        Sequence_MakeObjectArray(&result, reinterpret_cast<OVObjectBase* const*>(store->m_pKeyframes), store->m_count);
        return;
    }
    const int32_t at = static_cast<int32_t>(index);
    if (at < 0 || at >= store->m_count) {
        Error_Show("trying to access index %d from an array with %d elements", at, store->m_count);
        return;
    }
    RValue_Release(&result);
    RValue_InitObject(&result, store->m_pKeyframes[at]);
}

void FrameStoreSetKeyframes(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (SequenceProperty_Index(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the keyframes property");
        return;
    }
    // The value is passed on unchecked; KeyframeStore_ReplaceKeyframes tests its type and its
    // entries.
    KeyframeStore_ReplaceKeyframes(FrameStoreSelf(self), &args[0]);
}

}  // namespace

void Keyframe_MakeNativeClass(CKeyframeBase* keyframe)
{
    SequenceObject_MakeNativeClass(keyframe, &s_keyframePrototype, "SequenceKeyframe", "SequenceKeyframePrototype",
                                   kKeyframeProperties, static_cast<int32_t>(std::size(kKeyframeProperties)));
}

void KeyframeClass_Reset() { s_keyframePrototype = nullptr; }

void KeyframeStore_AddScriptMember(CKeyFrameStoreBase* store)
{
    GCContextScope filling(store);
    // Property_Create binds the getter and setter to this one store, so the member is added to
    // each store and not to a shared prototype.
    OVObjectBase_SetMemberObject(store, "keyframes",
                                 Property_Create(store, FrameStoreGetKeyframes, FrameStoreSetKeyframes), 0);
}

void KeyframeStore_ReplaceKeyframes(CKeyFrameStoreBase* store, const RValue* value)
{
    if (RValue_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return;
    const RefArray* array = value->arr;
    // An array without storage counts as empty whatever its length says, so it clears the store.
    const int32_t count = array->m_pItems != nullptr ? array->m_length : 0;
    for (int32_t i = 0; i < count; ++i) {
        const auto* keyframe = SequenceProperty_ObjectOfKind<CKeyframeBase>(&array->m_pItems[i], OBJECT_KIND_KEYFRAME);
        if (keyframe == nullptr || !store->TakesKeyframe(keyframe)) {
            Error_Show("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
    }
    // The block only grows. Going from capacity 4 to 5 keyframes asks for 8 slots, and a later
    // list of 3 keeps those 8.
    if (count > store->m_capacity) {
        const int32_t capacity = static_cast<int32_t>(Support_NextPow2(static_cast<uint32_t>(count)));
        store->m_pKeyframes = static_cast<CKeyframeBase**>(
            MM_ReAlloc(store->m_pKeyframes, sizeof(CKeyframeBase*) * static_cast<uint64_t>(capacity)));
        store->m_capacity = capacity;
    }
    // Slots past the new count keep their old pointers; the getter stops at m_count and does not
    // read them.
    store->m_count = count;
    for (int32_t i = 0; i < count; ++i) {
        store->m_pKeyframes[i] = static_cast<CKeyframeBase*>(array->m_pItems[i].obj);
        GC_WriteBarrier(store, store->m_pKeyframes[i]);
    }
}
