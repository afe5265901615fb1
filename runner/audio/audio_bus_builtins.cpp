/*
 * Turns script calls about buses, emitters and effects into calls on the bus structs and on the
 * operations that work by bus id. A struct argument is checked for its kind and reduced to its id
 * before the mixer is asked to do anything. Handlers that return structs go through one helper,
 * which stores undefined for null, so disabled audio and failed lookups look the same to game
 * code.
 */
#include "runner/audio/audio_bus_builtins.h"

#include <vector>

#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/audio_bus_struct.h"
#include "runner/audio/audio_effect_struct.h"
#include "runner/audio/audio_emitter.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

namespace {

void ReturnObject(RValue& result, OVObjectBase* object)
{
    RValue_Release(&result);
    if (object != nullptr)
        RValue_InitObject(&result, object);
    else
        RValue_InitUndefined(&result);
}

// The bus struct an argument holds, or null.
AudioBusStruct* BusArgument(const RValue* args, int32_t at)
{
    // The static_cast below checks nothing at run time, so the object kind has to prove the type
    // first.
    const RValue& value = args[at];
    if (RValue_Kind(&value) != VALUE_OBJECT || value.obj == nullptr) return nullptr;
    if (value.obj->m_objectKind != OBJECT_KIND_AUDIO_BUS) return nullptr;
    return static_cast<AudioBusStruct*>(value.obj);
}

}  // namespace

AudioBusStruct* Audio_EmitterGetBus(int32_t index)
{
    // The emitter table yields just an id; the registry lookup turns it into the struct that game
    // code holds. An emitter without a bus reads as id 0, so it gets the main bus's struct.
    uint32_t busId = 0;
    if (g_RunnerOptions.audioDisabled || !Audio_EmitterGetBusId(index, &busId)) return nullptr;
    return AudioBusStruct_Find(busId);
}

void F_AudioEmitterGetBus(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Undefined goes in first so that both early returns leave a valid result; the last call
    // releases it and stores the struct.
    ReturnObject(result, nullptr);
    if (g_RunnerOptions.audioDisabled) return;
    const int32_t index = Arg_GetInt32(args, 0);
    if (Audio_GetEmitter(index) == nullptr) {
        Error_Show("Audio emitter with index %d does not exist!\n", index);
        return;
    }
    ReturnObject(result, Audio_EmitterGetBus(index));
}

void F_AudioEmitterBus(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (g_RunnerOptions.audioDisabled) return;
    const int32_t index = Arg_GetInt32(args, 0);
    const AudioBusStruct* bus = BusArgument(args, 1);
    if (bus == nullptr || !Audio_EmitterSetBus(index, bus->busId))
        Error_Show("Audio emitter with index %d does not exist!\n", index);
}

void F_AudioBusCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    ReturnObject(result, g_RunnerOptions.audioDisabled ? nullptr : AudioBusStruct_Create());
}

void F_AudioBusGetEmitters(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::vector<int32_t> indexes;
    if (!g_RunnerOptions.audioDisabled) {
        if (const AudioBusStruct* bus = BusArgument(args, 0)) {
            // The count just sizes the buffer. The array's length further down comes from the list
            // as it was really filled.
            indexes.reserve(static_cast<size_t>(Audio_BusEmitterCount(bus->busId)));
            Audio_BusListEmitters(bus->busId, &indexes);
        }
    }
    RValue_Release(&result);
    result.arr = Array_Create();
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.arr->m_ownerTag = g_CurrentArrayOwner;
    // Disabled audio, a wrong argument and a bus without emitters all end here, with an array
    // rather than undefined.
    if (indexes.empty()) return;
    const auto count = static_cast<int32_t>(indexes.size());
    result.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    result.arr->m_length = count;
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&result.arr->m_pItems[i], indexes[static_cast<size_t>(i)]);
}

void F_AudioBusClearEmitters(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (g_RunnerOptions.audioDisabled) return;
    if (const AudioBusStruct* bus = BusArgument(args, 0)) Audio_BusClearEmitters(bus->busId);
}

void F_AudioEffectCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ReturnObject(result, nullptr);
    if (argc < 1) {
        Error_Show("audio_effect_create requires at least 1 argument");
        return;
    }
    if (g_RunnerOptions.audioDisabled) return;
    OVObjectBase* params = nullptr;
    // A second argument that is not a struct counts as no parameters and raises no error.
    if (argc >= 2 && RValue_Kind(&args[1]) == VALUE_OBJECT) params = args[1].obj;
    ReturnObject(result, AudioEffectStruct_Create(Arg_GetInt32(args, 0), params));
}
