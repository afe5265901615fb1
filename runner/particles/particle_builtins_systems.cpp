// The part_system_* and part_particles_* built-ins.
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_builtins.h"
#include "runner/particles/particle_draw.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_info.h"
#include "runner/particles/particle_particles.h"
#include "runner/particles/particle_systems.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

// Script calls on whole particle systems, and on particles made straight in them, are resolved
// here and passed to the ParticleSystem, ParticleEmitter and ParticleInfo functions. Most resolve
// argument 0 with WITH_SYSTEM, which returns from the built-in when the index is negative.
// Built-ins that promise a value on that path therefore assign a default before the macro. Both
// creators share one helper for building from an asset and wrap the new index in a system
// reference.
#define SYSTEM_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
// The return leaves the built-in itself, so a default result has to be assigned above the macro.
// It declares ps, so it fits once per scope.
#define WITH_SYSTEM                              \
    (void)argc;                                  \
    (void)result;                                \
    const int32_t ps = PartArg_System(args, 0);  \
    if (ps < 0) return

namespace {

// A system made from the asset argument on the layer; -1 (after the report)
// when the asset does not exist.
int32_t PartCreateFromAssetArg(const RValue* args, int32_t index, int32_t layerId, bool persistent)
{
    // The getter's index is not relied on alone: the existence test below decides whether a system
    // is made.
    const int32_t asset = Arg_GetRefValidated(args, index, REFTYPE_PARTICLE_SYSTEM_RESOURCE, nullptr, true);
    if (!ParticleSystemAsset_Exists(asset)) {
        Error_Show("%s particle system resource %d does not exist", Builtin_CurrentName(g_pCurrentBuiltin), asset);
        return -1;
    }
    return ParticleSystem_CreateFromAsset(asset, layerId, persistent, nullptr);
}

}  // namespace

SYSTEM_BUILTIN(F_PartSystemCreate)
{
    // Without a layer argument both paths pass layer -1 and persistent true. A failed asset lookup
    // gives -1, which is still wrapped as a reference for the script.
    const int32_t ps = argc >= 1 ? PartCreateFromAssetArg(args, 0, -1, true) : ParticleSystem_CreateOnLayer(-1, true);
    PartResult_Ref(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ps);
}

SYSTEM_BUILTIN(F_PartSystemCreateLayer)
{
    // Covers the two early returns below: no arguments, or a layer that could not be resolved.
    PartResult_Ref(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, -1);
    if (argc < 1) return;
    int32_t layerId = -1;
    if (!PartArg_Layer(args, 0, &layerId)) return;
    // Optional arguments are tested by count before being read. With one argument the system is
    // not persistent and comes without an asset; the asset is looked at from three arguments on.
    const bool persistent = argc >= 2 && Arg_GetBool(args, 1);
    const int32_t ps =
        argc >= 3 ? PartCreateFromAssetArg(args, 2, layerId, persistent) : ParticleSystem_CreateOnLayer(layerId, persistent);
    PartResult_Ref(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ps);
}

SYSTEM_BUILTIN(F_PartSystemDestroy)
{
    (void)argc;
    (void)result;
    ParticleSystem_Destroy(PartArg_SystemUnchecked(args, 0));
}

SYSTEM_BUILTIN(F_PartSystemExists)
{
    (void)argc;
    RValue_AssignReal(&result, ParticleSystem_Exists(PartArg_SystemUnchecked(args, 0)) ? 1.0 : 0.0);
}

SYSTEM_BUILTIN(F_PartSystemClear)
{
    WITH_SYSTEM;
    ParticleSystem_Clear(ps, true);
}

SYSTEM_BUILTIN(F_PartSystemDrawOrder)
{
    WITH_SYSTEM;
    ParticleSystem_SetDrawOrder(ps, Arg_GetBool(args, 1));
}

SYSTEM_BUILTIN(F_PartSystemDepth)
{
    WITH_SYSTEM;
    ParticleSystem_SetDepth(ps, Arg_GetFloat(args, 1));
}

SYSTEM_BUILTIN(F_PartSystemColour)
{
    WITH_SYSTEM;
    // The cast keeps the bits, so -1 becomes 0xFFFFFFFF. Particle_MultiplyColour reads just the
    // low 24 bits of a colour when drawing.
    ParticleSystem_SetColour(ps, static_cast<uint32_t>(Arg_GetInt32(args, 1)), Arg_GetFloat(args, 2));
}

SYSTEM_BUILTIN(F_PartSystemPosition)
{
    WITH_SYSTEM;
    ParticleSystem_SetPosition(ps, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

SYSTEM_BUILTIN(F_PartSystemAngle)
{
    WITH_SYSTEM;
    ParticleSystem_SetAngle(ps, Arg_GetFloat(args, 1));
}

SYSTEM_BUILTIN(F_PartSystemAutomaticUpdate)
{
    WITH_SYSTEM;
    ParticleSystem_SetAutoUpdate(ps, Arg_GetBool(args, 1));
}

SYSTEM_BUILTIN(F_PartSystemAutomaticDraw)
{
    WITH_SYSTEM;
    ParticleSystem_SetAutoDraw(ps, Arg_GetBool(args, 1));
}

SYSTEM_BUILTIN(F_PartSystemUpdate)
{
    WITH_SYSTEM;
    ParticleSystem_Update(ps);
}

SYSTEM_BUILTIN(F_PartSystemDrawit)
{
    WITH_SYSTEM;
    // White and full alpha are neutral: each channel gives c * 255 / 255 = c. The automaticDraw
    // flag is tested in Particle_DrawLayerElement, not in this path, so a system with it off can
    // still be drawn by hand. Each call also advances animated sprite particles, so drawing twice
    // in a step runs them twice as fast unless their animation is stretched over their life.
    ParticleSystem_Draw(ps, 0xFFFFFF, 1.0f);
}

SYSTEM_BUILTIN(F_PartSystemGetLayer)
{
    // Must precede WITH_SYSTEM, whose return would otherwise skip it; -1 is then the answer for a
    // system that did not resolve.
    RValue_AssignReal(&result, -1.0);
    WITH_SYSTEM;
    RValue_AssignReal(&result, ParticleSystem_GetLayer(ps));
}

SYSTEM_BUILTIN(F_PartSystemLayer)
{
    WITH_SYSTEM;
    int32_t layerId = -1;
    // layerId is passed on only after PartArg_Layer succeeds, so a failed lookup leaves the system
    // on its present layer.
    if (PartArg_Layer(args, 1, &layerId)) ParticleSystem_SetLayer(ps, layerId);
}

SYSTEM_BUILTIN(F_PartSystemGlobalSpace)
{
    WITH_SYSTEM;
    ParticleSystem_SetGlobalSpace(ps, Arg_GetBool(args, 1));
}

SYSTEM_BUILTIN(F_PartSystemGetInfo)
{
    WITH_SYSTEM;
    ParticleInfo_BuildSystem(&result, ps);
}

SYSTEM_BUILTIN(F_PartParticlesCreate)
{
    WITH_SYSTEM;
    // Reading into locals fixes the order of the reads; C++ does not fix the order in which call
    // arguments are evaluated.
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    const int32_t type = PartArg_Type(args, 3);
    if (type < 0) return;
    ParticleSystem_CreateParticles(ps, x, y, type, Arg_GetInt32(args, 4));
}

SYSTEM_BUILTIN(F_PartParticlesCreateColour)
{
    WITH_SYSTEM;
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    const int32_t type = PartArg_Type(args, 3);
    if (type < 0) return;
    ParticleSystem_CreateParticlesColour(ps, x, y, type, static_cast<uint32_t>(Arg_GetInt32(args, 4)),
                                         Arg_GetInt32(args, 5));
}

SYSTEM_BUILTIN(F_PartParticlesBurst)
{
    WITH_SYSTEM;
    // The asset comes last in the script call but is checked first, so the position is not read
    // when it fails.
    const int32_t asset = PartArg_Asset(args, 3);
    if (asset >= 0) ParticleSystem_BurstAsset(ps, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), asset);
}

SYSTEM_BUILTIN(F_PartParticlesClear)
{
    WITH_SYSTEM;
    ParticleEmitter_ClearParticles(ps);
}

SYSTEM_BUILTIN(F_PartParticlesCount)
{
    // A system that did not resolve counts as holding 0 particles.
    RValue_AssignReal(&result, 0.0);
    WITH_SYSTEM;
    RValue_AssignReal(&result, ParticleSystem_CountParticles(ps));
}

#undef WITH_SYSTEM
#undef SYSTEM_BUILTIN
