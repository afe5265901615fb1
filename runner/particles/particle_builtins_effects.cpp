// The effect_* built-ins and the particle-system asset built-ins.
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_builtins.h"
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_info.h"
#include "runner/room/layer.h"
#include "runner/script/argument_getters.h"

// Creates ready-made effects in one of two shared systems or in the system of a layer, and answers
// script queries about particle assets. The handlers that create effects differ in how they choose
// the system, then hand the same five arguments to one helper. The queries report through result,
// while the effect handlers leave it alone.
#define EFFECT_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

namespace {

// kind, x, y, size, colour from argument `first` on.
void PartCreateInSystem(int32_t system, const RValue* args, int32_t first)
{
    // Five arguments are read in a row, so a first of 1 takes arguments 1 to 5 and leaves argument
    // 0 for the depth or layer.
    Effect_Create(system, Arg_GetInt32(args, first), Arg_GetFloat(args, first + 1), Arg_GetFloat(args, first + 2),
                  Arg_GetInt32(args, first + 3), static_cast<uint32_t>(Arg_GetInt32(args, first + 4)));
}

}  // namespace

EFFECT_BUILTIN(F_EffectCreateBelow)
{
    (void)argc;
    (void)result;
    // The shared systems must be set up before Effect_SystemBelow is asked for one.
    Effect_InitSystems();
    PartCreateInSystem(Effect_SystemBelow(), args, 0);
}

EFFECT_BUILTIN(F_EffectCreateAbove)
{
    (void)argc;
    (void)result;
    Effect_InitSystems();
    PartCreateInSystem(Effect_SystemAbove(), args, 0);
}

EFFECT_BUILTIN(F_EffectCreateDepth)
{
    (void)argc;
    (void)result;
    const int32_t depth = Arg_GetInt32(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = Room_FindLayerAtDepth(room, depth, true);
    // A depth without a layer gets a new dynamic one, so the effect fails only when there is no
    // room or no layer can be made.
    if (layer == nullptr) layer = Room_CreateDynamicLayer(room, depth);
    if (layer == nullptr) return;
    PartCreateInSystem(Effect_LayerSystem(layer), args, 1);
}

EFFECT_BUILTIN(F_EffectCreateLayer)
{
    (void)argc;
    (void)result;
    int32_t layerId = -1;
    if (!PartArg_Layer(args, 0, &layerId)) {
        // PartArg_Layer has already reported the bad argument, so this is a second message.
        Error_Show("Specified layer does not exist");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = room != nullptr ? Room_GetLayerById(room, layerId) : nullptr;
    if (layer != nullptr) PartCreateInSystem(Effect_LayerSystem(layer), args, 1);
}

EFFECT_BUILTIN(F_EffectClear)
{
    (void)argc;
    (void)result;
    (void)args;
    Effect_Clear();
}

EFFECT_BUILTIN(F_ParticleExists)
{
    (void)argc;
    const int32_t asset = Arg_GetRefValidated(args, 0, REFTYPE_PARTICLE_SYSTEM_RESOURCE, nullptr, true, true);
    // The answer comes from the asset table itself, so an index out of range gives false.
    RValue_AssignBool(&result, ParticleSystemAsset_Exists(asset));
}

EFFECT_BUILTIN(F_ParticleGetInfo)
{
    (void)argc;
    // The kind is tested before the reference type, which has a meaning just for references. A
    // live system is described from its instance, and other arguments are read as an asset.
    if (RValue_Kind(&args[0]) == VALUE_REF && RValue_RefType(&args[0]) == REFTYPE_PARTICLE_SYSTEM_INSTANCE) {
        const int32_t ps = PartArg_System(args, 0);
        if (ps >= 0) ParticleInfo_BuildSystem(&result, ps);
        return;
    }
    const int32_t asset = PartArg_Asset(args, 0);
    // After a failed read the error has been reported, and result stays as it was passed in.
    if (asset >= 0) ParticleInfo_BuildAsset(&result, asset);
}

#undef EFFECT_BUILTIN
