// The part_emitter_* built-ins.
#include <cmath>
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/particles/particle_builtins.h"
#include "runner/particles/particle_emitters.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

// Script calls that act on particle emitters are turned here into calls on the ParticleEmitter
// functions. Arguments 0 and 1 name a system and an emitter in it, and a negative index from a
// checked getter ends the call before anything changes. The system is resolved first because the
// emitter lookup needs it. Destroy and exists use the unchecked getters instead and leave the
// decision to the emitter code.
#define EMITTER_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
// Expands to declarations and early returns, so it must stand as its own statement at function
// level; it leaves ps and e in scope. The last return has no semicolon, so the use supplies it.
#define WITH_EMITTER                                 \
    (void)argc;                                      \
    (void)result;                                    \
    const int32_t ps = PartArg_System(args, 0);      \
    if (ps < 0) return;                              \
    const int32_t e = PartArg_Emitter(args, 1, ps);  \
    if (e < 0) return

namespace {

// A whole number of particles: the fraction is dropped before the number rules.
float PartWholeNumber(const RValue* args, int32_t index) { return std::trunc(Arg_GetFloat(args, index)); }

// Units 0 (seconds) and 1 (steps); anything else is reported.
bool PartTimeUnit(const RValue* args, int32_t index, int32_t* unit)
{
    *unit = Arg_GetInt32(args, index);
    // The value is stored before this test, so after a false return the caller's unit holds the
    // rejected number and must not be used.
    if (*unit == 0 || *unit == 1) return true;
    // The index counts from 0 but the message from 1: index 4 is reported as argument 5.
    Error_Show("%s invalid argument %d expecting a time source unit", Builtin_CurrentName(g_pCurrentBuiltin),
               index + 1);
    return false;
}

}  // namespace

EMITTER_BUILTIN(F_PartEmitterCreate)
{
    (void)argc;
    // Set before the system check, so an early return still hands the script an emitter reference
    // of -1.
    PartResult_Ref(result, REFTYPE_PARTICLE_EMITTER, -1);
    const int32_t ps = PartArg_System(args, 0);
    if (ps < 0) return;
    PartResult_Ref(result, REFTYPE_PARTICLE_EMITTER, ParticleEmitter_Create(ps));
}

EMITTER_BUILTIN(F_PartEmitterDestroy)
{
    (void)argc;
    (void)result;
    ParticleEmitter_Destroy(PartArg_SystemUnchecked(args, 0), PartArg_EmitterUnchecked(args, 1));
}

EMITTER_BUILTIN(F_PartEmitterDestroyAll)
{
    (void)argc;
    (void)result;
    const int32_t ps = PartArg_System(args, 0);
    if (ps >= 0) ParticleEmitter_DestroyAll(ps);
}

EMITTER_BUILTIN(F_PartEmitterEnable)
{
    WITH_EMITTER;
    ParticleEmitter_SetEnabled(ps, e, Arg_GetBool(args, 2));
}

EMITTER_BUILTIN(F_PartEmitterExists)
{
    (void)argc;
    const bool exists = ParticleEmitter_Exists(PartArg_SystemUnchecked(args, 0), PartArg_EmitterUnchecked(args, 1));
    RValue_AssignReal(&result, exists ? 1.0 : 0.0);
}

EMITTER_BUILTIN(F_PartEmitterClear)
{
    WITH_EMITTER;
    ParticleEmitter_Reset(ps, e);
}

EMITTER_BUILTIN(F_PartEmitterRegion)
{
    WITH_EMITTER;
    ParticleEmitter_SetRegion(ps, e, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
                              Arg_GetFloat(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

EMITTER_BUILTIN(F_PartEmitterBurst)
{
    WITH_EMITTER;
    const int32_t type = PartArg_Type(args, 2);
    // Truncation goes toward zero and keeps the sign: 3.9 becomes 3, -2.5 becomes -2 and 0.5
    // becomes 0.
    if (type >= 0) ParticleEmitter_Burst(ps, e, type, PartWholeNumber(args, 3));
}

EMITTER_BUILTIN(F_PartEmitterStream)
{
    WITH_EMITTER;
    const int32_t type = PartArg_Type(args, 2);
    if (type >= 0) ParticleEmitter_SetStream(ps, e, type, PartWholeNumber(args, 3));
}

EMITTER_BUILTIN(F_PartEmitterDelay)
{
    WITH_EMITTER;
    int32_t unit = 1;
    // The unit is argument 4 but is checked before arguments 2 and 3 are read, so a bad unit
    // leaves the emitter's delay as it was.
    if (!PartTimeUnit(args, 4, &unit)) return;
    ParticleEmitter_SetDelay(ps, e, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), unit);
}

EMITTER_BUILTIN(F_PartEmitterInterval)
{
    WITH_EMITTER;
    int32_t unit = 1;
    if (!PartTimeUnit(args, 4, &unit)) return;
    ParticleEmitter_SetInterval(ps, e, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), unit);
}

EMITTER_BUILTIN(F_PartEmitterRelative)
{
    WITH_EMITTER;
    ParticleEmitter_SetRelative(ps, e, Arg_GetBool(args, 2));
}

#undef WITH_EMITTER
#undef EMITTER_BUILTIN
