/*
 * Gives game code a struct for each mixing bus it makes and keeps the two in step. Property
 * getters for bypass and gain ask the live bus by id, while setters go through the struct, which
 * clamps and stores a value before passing it on. Effect slots hold effect structs, and filling a
 * slot also asks the effect for an instance to place on the bus. The registry leads from a bus id
 * back to its struct, with the main bus's struct held apart as a collector root. Freeing a struct
 * removes it from the registry and deletes its bus.
 */
#include "runner/audio/audio_bus_struct.h"

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "runner/audio/audio_bus.h"
#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/audio_effect_struct.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"

namespace {

OVObjectBase* s_prototype = nullptr;
AudioBusStruct* s_main = nullptr;
// These are bare pointers: PreFree has to erase an entry before its struct is deleted, or
// AudioBusStruct_Find would return a dead one. The main struct is not entered here.
std::unordered_map<uint32_t, AudioBusStruct*> s_buses;

// A row's position is its param number, so the order must agree with params[] and with the tests
// in Audio_BusGetParam and Audio_BusSetParam.
constexpr AudioParamDescriptor kBusRows[] = {{"bypass", 0.0f, 1.0f, 0.0f, 1}, {"gain", 0.0f, FLT_MAX, 1.0f, 0}};

// Property handlers receive the struct itself as self, so this cast holds just for functions
// reached through kBusProperties.
AudioBusStruct* BusSelf(CInstance* self) { return reinterpret_cast<AudioBusStruct*>(self); }

int64_t IndexArgument(int32_t argc, const RValue* args, int32_t at)
{
    // With no argument at that place the whole array is meant. Integers are read directly, so a
    // 64-bit index does not pass through a real; other kinds are truncated, so 2.9 gives slot 2.
    if (argc <= at) return ARRAY_INDEX_NO_INDEX;
    const uint32_t kind = RValue_Kind(&args[at]);
    if (kind == VALUE_INT64) return args[at].v64;
    if (kind == VALUE_INT32) return args[at].v32;
    return Real_TruncateToInt64(RValue_ToReal(&args[at]));
}

void Bus_GetParam(RValue& result, CInstance* self, int32_t param)
{
    // This 0 is the answer when audio is disabled or the bus is missing: bypass reads false and
    // gain reads 0.
    double value = 0.0;
    if (!g_RunnerOptions.audioDisabled) Audio_BusGetParam(BusSelf(self)->busId, param, &value);
    if (param == 0)
        RValue_AssignBool(&result, value != 0.0);
    else
        RValue_AssignReal(&result, value);
}

void Bus_GetBypass(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) { Bus_GetParam(result, self, 0); }
void Bus_GetGain(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) { Bus_GetParam(result, self, 1); }

void Bus_SetBypass(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc >= 1) BusSelf(self)->SetParam(0, RValue_ToBool(&args[0]) ? 1.0f : 0.0f);
}

void Bus_SetGain(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    const double value = RValue_Kind(&args[0]) == VALUE_REAL ? args[0].real : RValue_ToReal(&args[0]);
    BusSelf(self)->SetParam(1, static_cast<float>(value));
}

void SetSlotValue(RValue* cell, AudioEffectStruct* effect)
{
    if (effect != nullptr)
        RValue_InitObject(cell, effect);
    else
        RValue_InitUndefined(cell);
}

void Bus_GetEffects(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const AudioBusStruct* bus = BusSelf(self);
    const int64_t index = IndexArgument(argc, args, 0);
    RValue_Release(&result);
    // Undefined stays as the result for a negative index, and for one past the last slot after the
    // error is shown.
    RValue_InitUndefined(&result);
    if (index == ARRAY_INDEX_NO_INDEX) {
        // The array is built anew on each read, so changing its cells does not change the bus;
        // slots change through Bus_SetEffects.
        RefArray* array = Array_Create();
        array->m_ownerTag = g_CurrentArrayOwner;
        array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * AudioBusStruct::kSlots));
        array->m_length = AudioBusStruct::kSlots;
        for (int32_t k = 0; k < AudioBusStruct::kSlots; ++k) SetSlotValue(&array->m_pItems[k], bus->effects[k]);
        result.arr = array;
        result.flags = 0;
        result.kind = VALUE_ARRAY;
        return;
    }
    if (index >= AudioBusStruct::kSlots) {
        Error_Show("Invalid index %d for array of size %d.", static_cast<int32_t>(index), AudioBusStruct::kSlots);
        return;
    }
    if (index >= 0) SetSlotValue(&result, bus->effects[index]);
}

void Bus_SetEffects(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    AudioBusStruct* bus = BusSelf(self);
    // The setter gets the new value as argument 0 and the index as argument 1, while the getter
    // has its index as argument 0.
    const int64_t index = IndexArgument(argc, args, 1);
    if (index == ARRAY_INDEX_NO_INDEX) {
        Error_Show("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
        return;
    }
    if (index >= AudioBusStruct::kSlots) {
        Error_Show("Invalid index %d for array of size %d.", static_cast<int32_t>(index), AudioBusStruct::kSlots);
        return;
    }
    const RValue& value = args[0];
    const uint32_t kind = RValue_Kind(&value);
    // Other structs fall through to the error at the end. A negative index with an acceptable
    // value is ignored without a message.
    if (kind == VALUE_OBJECT && value.obj != nullptr && value.obj->m_objectKind == OBJECT_KIND_AUDIO_EFFECT) {
        if (index >= 0) bus->SetEffect(static_cast<int32_t>(index), static_cast<AudioEffectStruct*>(value.obj));
        return;
    }
    if (kind == VALUE_UNDEFINED) {
        if (index >= 0) bus->SetEffect(static_cast<int32_t>(index), nullptr);
        return;
    }
    Error_Show("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
}

// The constructor passes this table with a row count of 3, so a new row needs that number raised
// as well.
const NativePropertyRow kBusProperties[] = {
    {"bypass", Bus_GetBypass, Bus_SetBypass},
    {"gain", Bus_GetGain, Bus_SetGain},
    {"effects", Bus_GetEffects, Bus_SetEffects},
};

}  // namespace

AudioBusStruct::AudioBusStruct(uint32_t id)
    : OVObjectBase(0, VALUE_UNSET), busId(id), m_generation(AudioBus_ManagerGeneration())
{
    m_objectKind = OBJECT_KIND_AUDIO_BUS;
    OVObjectBase_Register(this);
    RValue self;
    RValue_InitObject(&self, this);
    Struct_InitObject(&self);
    OVObjectBase_MakeNativeClass(this, &s_prototype, "AudioBus", "AudioBusPrototype", kBusProperties, 3);
}

bool AudioBusStruct::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    // The slots are plain C++ pointers outside the script variables, so they must be greyed here
    // for the bus to keep its effects alive.
    for (AudioEffectStruct* effect : effects)
        if (effect != nullptr) GC_GreyObject(effect, false, this);
    return true;
}

void AudioBusStruct::PreFree()
{
    OVObjectBase::PreFree();
    // PreFree may run ahead of Free, which calls it again; the flag stops a second pass from
    // deleting the bus twice.
    if (m_released) return;
    m_released = true;
    for (AudioEffectStruct*& effect : effects) effect = nullptr;
    if (this == s_main) return;
    auto found = s_buses.find(busId);
    // AudioBusStruct_Create overwrites an entry with the same id, so the entry may belong to a
    // newer struct and must then stay.
    if (found != s_buses.end() && found->second == this) s_buses.erase(found);
    // An id means something just within its own bus manager. A struct with id 3 from generation 1
    // must not delete bus 3 of generation 2.
    if (!g_RunnerOptions.audioDisabled && m_generation == AudioBus_ManagerGeneration()) Audio_BusDestroy(busId);
}

void AudioBusStruct::Free(bool keepMap)
{
    PreFree();
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void AudioBusStruct::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    // PreFree is not called here because it touches the registry and the mixer; it has to have run
    // on the main thread before.
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

AudioEffectStruct* AudioBusStruct::GetEffect(int32_t slot) const
{
    return slot >= 0 && slot < kSlots ? effects[slot] : nullptr;
}

void AudioBusStruct::SetEffect(int32_t slot, AudioEffectStruct* e)
{
    if (slot < 0 || slot >= kSlots) return;
    // The old instance's id is fetched before the slot is overwritten, because the old struct
    // needs it to remove that instance. Assigning the same effect again therefore replaces its
    // instance with a fresh one.
    const int32_t taken = Audio_BusTakeEffect(busId, slot);
    if (taken >= 0 && effects[slot] != nullptr) effects[slot]->RemoveDSPInstance(taken);
    effects[slot] = e;
    if (e == nullptr) return;
    // Without the barrier, a bus the collector has already marked could hold an effect it never
    // sees, and the effect would be freed while in use.
    GC_WriteBarrier(this, e);
    const int32_t id = e->CreateDSPInstance();
    // A negative id means no instance was made: the struct keeps the slot, but the bus gets no
    // effect in it.
    if (id >= 0) Audio_BusSetEffect(busId, slot, id);
}

void AudioBusStruct::SetParam(int32_t index, float value)
{
    if (index < 0 || index > 1) return;
    const AudioParamDescriptor& row = kBusRows[index];
    // The negated test also catches NaN, which fails both comparisons and becomes the minimum. A
    // gain of -2 likewise becomes 0.
    if (value > row.maximum)
        value = row.maximum;
    else if (!(value > row.minimum))
        value = row.minimum;
    // Flooring after the clamp means a bypass of 0.7 is stored as 0, and just a full 1 turns it
    // on.
    params[index] = row.integer != 0 ? std::floor(static_cast<double>(value)) : value;
    Audio_BusSetParam(busId, index, params[index]);
}

std::span<const AudioParamDescriptor> AudioBus_GetParamTable() { return kBusRows; }

AudioBusStruct* AudioBusStruct_Create()
{
    // Without a manager Audio_NewBusId would return 0, and the new struct would pass for the main
    // bus.
    if (g_RunnerOptions.audioDisabled || AudioBus_Manager() == nullptr) return nullptr;
    auto* bus = new AudioBusStruct(Audio_NewBusId());
    s_buses[bus->busId] = bus;
    return bus;
}

AudioBusStruct* AudioBusStruct_Main()
{
    // The struct is built on first request, and a null answer is not remembered, so a later call
    // tries again once a manager exists.
    if (s_main == nullptr && !g_RunnerOptions.audioDisabled && AudioBus_Manager() != nullptr) {
        s_main = new AudioBusStruct(AudioBus_Manager()->MainBus()->Id());
        GC_AddRoot(s_main);
    }
    return s_main;
}

AudioBusStruct* AudioBusStruct_Find(uint32_t busId)
{
    // The main struct has to be compared separately, and this call may be the one that creates it.
    AudioBusStruct* main = AudioBusStruct_Main();
    if (main != nullptr && main->busId == busId) return main;
    auto found = s_buses.find(busId);
    return found != s_buses.end() ? found->second : nullptr;
}

OVObjectBase* Audio_GetMainBus() { return AudioBusStruct_Main(); }

void AudioBusStructs_Reset()
{
    s_prototype = nullptr;
    s_main = nullptr;
    s_buses.clear();
}
