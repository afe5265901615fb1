// The part_type_* built-ins: every setter reads its type reference first and
// does nothing more when it was reported.
#include <cstdint>

#include "runner/assets/sprite.h"
#include "runner/particles/particle_builtins.h"
#include "runner/particles/particle_types.h"
#include "runner/script/argument_getters.h"

// Script calls that create, query and shape particle types are unpacked here and handed to the
// matching ParticleType function. WITH_TYPE resolves argument 0 into t, and the settings follow
// from argument 1. Values are passed on as converted, without range checks here, so limits are up
// to the setters and the drawing code. The effect of a type shows later, when
// ParticleEmitter_DrawParticles looks it up for the particles that carry its index.
#define TYPE_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
#define WITH_TYPE                              \
    (void)argc;                                \
    (void)result;                              \
    const int32_t t = PartArg_Type(args, 0);   \
    if (t < 0) return

namespace {

float TypeArgF(const RValue* args, int32_t i) { return Arg_GetFloat(args, i); }
int32_t TypeArgI(const RValue* args, int32_t i) { return Arg_GetInt32(args, i); }
// Goes through a signed read, then keeps the bits: -1 arrives as 0xFFFFFFFF.
uint32_t TypeArgC(const RValue* args, int32_t i) { return static_cast<uint32_t>(Arg_GetInt32(args, i)); }

}  // namespace

TYPE_BUILTIN(F_PartTypeCreate)
{
    (void)argc;
    (void)args;
    PartResult_Ref(result, REFTYPE_PARTICLE_TYPE, ParticleType_Create());
}

TYPE_BUILTIN(F_PartTypeDestroy)
{
    WITH_TYPE;
    ParticleType_Destroy(t);
}

TYPE_BUILTIN(F_PartTypeExists)
{
    (void)argc;
    // Uses the unchecked getter because a missing type is a normal answer here, returned as 0.
    RValue_AssignReal(&result, ParticleType_Exists(PartArg_TypeUnchecked(args, 0)) ? 1.0 : 0.0);
}

TYPE_BUILTIN(F_PartTypeClear)
{
    WITH_TYPE;
    ParticleType_Reset(t);
}

TYPE_BUILTIN(F_PartTypeShape)
{
    WITH_TYPE;
    // The shape number is not checked here. For a type with no existing sprite, drawing an emitter
    // stops at the first particle whose shape lies outside 0 to kParticleShapeCount - 1.
    ParticleType_SetShape(t, TypeArgI(args, 1));
}

TYPE_BUILTIN(F_PartTypeSprite)
{
    WITH_TYPE;
    // The upper bound is the sprite count at the time of the call. Drawing checks again with
    // Sprite_Exists and falls back to the type's shape when the sprite is gone.
    const int32_t sprite = Arg_GetRefInRange(args, 1, REFTYPE_SPRITE, Sprite_Count());
    ParticleType_SetSprite(t, sprite, Arg_GetBool(args, 2), Arg_GetBool(args, 3), Arg_GetBool(args, 4));
}

TYPE_BUILTIN(F_PartTypeSubimage)
{
    WITH_TYPE;
    ParticleType_SetSubimage(t, TypeArgI(args, 1));
}

TYPE_BUILTIN(F_PartTypeSize)
{
    WITH_TYPE;
    ParticleType_SetSize(t, TypeArgF(args, 1), TypeArgF(args, 2), TypeArgF(args, 3), TypeArgF(args, 4));
}

TYPE_BUILTIN(F_PartTypeSizeX)
{
    WITH_TYPE;
    ParticleType_SetSizeX(t, TypeArgF(args, 1), TypeArgF(args, 2), TypeArgF(args, 3), TypeArgF(args, 4));
}

TYPE_BUILTIN(F_PartTypeSizeY)
{
    WITH_TYPE;
    ParticleType_SetSizeY(t, TypeArgF(args, 1), TypeArgF(args, 2), TypeArgF(args, 3), TypeArgF(args, 4));
}

TYPE_BUILTIN(F_PartTypeScale)
{
    WITH_TYPE;
    // Drawing applies a type's scale after the size wiggle: size 1, wiggle amount 0.2 at phase
    // value -1 and scale 2 give (1 - 0.2) * 2 = 1.6, a half width of 51.2 for a built-in shape.
    ParticleType_SetScale(t, TypeArgF(args, 1), TypeArgF(args, 2));
}

TYPE_BUILTIN(F_PartTypeLife)
{
    WITH_TYPE;
    ParticleType_SetLife(t, TypeArgI(args, 1), TypeArgI(args, 2));
}

TYPE_BUILTIN(F_PartTypeStep)
{
    WITH_TYPE;
    // Just the type being changed goes through the checked getter. The type to spawn is read
    // unchecked, so its index reaches the setter whether or not that type exists.
    ParticleType_SetStep(t, TypeArgI(args, 1), PartArg_TypeUnchecked(args, 2));
}

TYPE_BUILTIN(F_PartTypeDeath)
{
    WITH_TYPE;
    // As with the step type, the second reference is passed on unchecked.
    ParticleType_SetDeath(t, TypeArgI(args, 1), PartArg_TypeUnchecked(args, 2));
}

TYPE_BUILTIN(F_PartTypeSpeed)
{
    WITH_TYPE;
    ParticleType_SetSpeed(t, TypeArgF(args, 1), TypeArgF(args, 2), TypeArgF(args, 3), TypeArgF(args, 4));
}

TYPE_BUILTIN(F_PartTypeDirection)
{
    WITH_TYPE;
    ParticleType_SetDirection(t, TypeArgF(args, 1), TypeArgF(args, 2), TypeArgF(args, 3), TypeArgF(args, 4));
}

TYPE_BUILTIN(F_PartTypeOrientation)
{
    WITH_TYPE;
    // The flag follows four numbers, so it is argument 5. When a type's ang_relative is set,
    // drawing adds the particle's direction to its angle.
    ParticleType_SetOrientation(t, TypeArgF(args, 1), TypeArgF(args, 2), TypeArgF(args, 3), TypeArgF(args, 4), Arg_GetBool(args, 5));
}

TYPE_BUILTIN(F_PartTypeGravity)
{
    WITH_TYPE;
    ParticleType_SetGravity(t, TypeArgF(args, 1), TypeArgF(args, 2));
}

TYPE_BUILTIN(F_PartTypeColourMix)
{
    WITH_TYPE;
    ParticleType_SetColourMix(t, TypeArgC(args, 1), TypeArgC(args, 2));
}

TYPE_BUILTIN(F_PartTypeColourRGB)
{
    WITH_TYPE;
    ParticleType_SetColourRGB(t, TypeArgC(args, 1), TypeArgC(args, 2), TypeArgC(args, 3), TypeArgC(args, 4), TypeArgC(args, 5), TypeArgC(args, 6));
}

TYPE_BUILTIN(F_PartTypeColourHSV)
{
    WITH_TYPE;
    ParticleType_SetColourHSV(t, TypeArgC(args, 1), TypeArgC(args, 2), TypeArgC(args, 3), TypeArgC(args, 4), TypeArgC(args, 5), TypeArgC(args, 6));
}

TYPE_BUILTIN(F_PartTypeColour1)
{
    WITH_TYPE;
    ParticleType_SetColour1(t, TypeArgC(args, 1));
}

TYPE_BUILTIN(F_PartTypeColour2)
{
    WITH_TYPE;
    ParticleType_SetColour2(t, TypeArgC(args, 1), TypeArgC(args, 2));
}

TYPE_BUILTIN(F_PartTypeColour3)
{
    WITH_TYPE;
    ParticleType_SetColour3(t, TypeArgC(args, 1), TypeArgC(args, 2), TypeArgC(args, 3));
}

TYPE_BUILTIN(F_PartTypeAlpha1)
{
    WITH_TYPE;
    ParticleType_SetAlpha1(t, TypeArgF(args, 1));
}

TYPE_BUILTIN(F_PartTypeAlpha2)
{
    WITH_TYPE;
    ParticleType_SetAlpha2(t, TypeArgF(args, 1), TypeArgF(args, 2));
}

TYPE_BUILTIN(F_PartTypeAlpha3)
{
    WITH_TYPE;
    // Alpha values are not clamped here. Drawing multiplies a particle's alpha by the system's and
    // by the alpha of the draw call.
    ParticleType_SetAlpha3(t, TypeArgF(args, 1), TypeArgF(args, 2), TypeArgF(args, 3));
}

TYPE_BUILTIN(F_PartTypeBlend)
{
    WITH_TYPE;
    // Additive types make drawing switch the blend mode, and it restores the saved states when a
    // non-additive particle follows or the loop ends.
    ParticleType_SetBlend(t, Arg_GetBool(args, 1));
}

#undef WITH_TYPE
#undef TYPE_BUILTIN
