// The argument readers of the particle built-ins.
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_builtins.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/room/layer.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Reads script arguments as indexes of particle types, systems, emitters and assets, or as a layer
// id, and reports bad ones under the name of the running built-in. The checked readers for types
// and systems first read the bare index to test that its entry exists, then pass the result to one
// shared range check. A failed check yields -1 or false after the error, so handlers must test the
// result before using it.
const char* ArgRunningName() { return Builtin_CurrentName(g_pCurrentBuiltin); }

int32_t ArgChecked(const RValue* args, int32_t index, uint32_t code, int32_t count, bool valid)
{
    const int32_t reference = Arg_GetRefInRange(args, index, code, count, nullptr, true);
    // The range test stands beside valid because the emitter reader passes true there and relies
    // on the range alone.
    if (reference >= 0 && reference < count && valid) return reference;
    // Script arguments are numbered from 1 in the message, so index 0 is shown as argument 1.
    Error_Show("%s argument %d invalid reference to (%s) - requested %d max is %d", ArgRunningName(), index + 1,
               RefType_Name(code), reference, count);
    return -1;
}

}  // namespace

int32_t PartArg_Type(const RValue* args, int32_t index)
{
    // The existence test needs an index before the checked read has taken place, hence this first
    // read.
    const int32_t reference = PartArg_TypeUnchecked(args, index);
    return ArgChecked(args, index, REFTYPE_PARTICLE_TYPE, ParticleType_Count(), ParticleType_Exists(reference));
}

int32_t PartArg_System(const RValue* args, int32_t index)
{
    const int32_t reference = PartArg_SystemUnchecked(args, index);
    return ArgChecked(args, index, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_Count(),
                   ParticleSystem_Exists(reference));
}

int32_t PartArg_Emitter(const RValue* args, int32_t index, int32_t system)
{
    const CParticleSystem* s = ParticleSystem_Get(system);
    // An unknown system gives a count of 0, so no index can pass the range check.
    const int32_t count = s != nullptr ? static_cast<int32_t>(s->emitters.size()) : 0;
    // The slots are never empty: a destroyed emitter passes the check.
    return ArgChecked(args, index, REFTYPE_PARTICLE_EMITTER, count, true);
}

int32_t PartArg_TypeUnchecked(const RValue* args, int32_t index)
{
    return Arg_GetRefInRange(args, index, REFTYPE_PARTICLE_TYPE, 0, nullptr, true);
}

int32_t PartArg_SystemUnchecked(const RValue* args, int32_t index)
{
    return Arg_GetRefInRange(args, index, REFTYPE_PARTICLE_SYSTEM_INSTANCE, 0, nullptr, true);
}

int32_t PartArg_EmitterUnchecked(const RValue* args, int32_t index)
{
    return Arg_GetRefInRange(args, index, REFTYPE_PARTICLE_EMITTER, 0, nullptr, true);
}

int32_t PartArg_Asset(const RValue* args, int32_t index)
{
    const int32_t reference =
        Arg_GetRefValidated(args, index, REFTYPE_PARTICLE_SYSTEM_RESOURCE, ParticleSystemAsset_Exists);
    // The existence is tested again on the returned value, so whatever the validated read gives
    // back, callers get an existing asset or -1.
    return ParticleSystemAsset_Exists(reference) ? reference : -1;
}

bool PartArg_Layer(const RValue* args, int32_t index, int32_t* layerId)
{
    CRoom* room = Layer_GetTargetRoom();
    // A string is looked up as a layer name, and other kinds are read as an id. Without a target
    // room both lookups fail, and on failure layerId is not written.
    if (RValue_Kind(&args[index]) == VALUE_STRING) {
        const char* name = Arg_GetString(args, index);
        const CLayer* layer = room != nullptr ? Room_GetLayerByName(room, name) : nullptr;
        if (layer == nullptr) {
            Error_Show("%s invalid argument %d layer name (%s) does not exist", ArgRunningName(), index + 1, name);
            return false;
        }
        *layerId = layer->id;
        return true;
    }
    const int32_t id = Arg_GetInt32(args, index);
    if (room == nullptr || Room_GetLayerById(room, id) == nullptr) {
        Error_Show("%s invalid argument %d layer ID (%d) does not exist", ArgRunningName(), index + 1, id);
        return false;
    }
    *layerId = id;
    return true;
}

void PartResult_Ref(RValue& result, uint32_t typeCode, int32_t index)
{
    // The old value is released before it is overwritten, since the initialiser below sets up a
    // new reference in its place.
    RValue_Release(&result);
    RValue_InitRefTyped(&result, typeCode, index);
}
