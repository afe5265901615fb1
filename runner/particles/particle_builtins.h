// The part_*, effect_* and particle_* built-ins, shared between the files
// that hold their handlers and the built-in registry
// (runner/bindings/builtins_particle.cpp).
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CInstance;

#define PARTICLE_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// Types (particle_builtins_types.cpp).
PARTICLE_BUILTIN(F_PartTypeCreate);
PARTICLE_BUILTIN(F_PartTypeDestroy);
PARTICLE_BUILTIN(F_PartTypeExists);
PARTICLE_BUILTIN(F_PartTypeClear);
PARTICLE_BUILTIN(F_PartTypeShape);
PARTICLE_BUILTIN(F_PartTypeSprite);
PARTICLE_BUILTIN(F_PartTypeSubimage);
PARTICLE_BUILTIN(F_PartTypeSize);
PARTICLE_BUILTIN(F_PartTypeSizeX);
PARTICLE_BUILTIN(F_PartTypeSizeY);
PARTICLE_BUILTIN(F_PartTypeScale);
PARTICLE_BUILTIN(F_PartTypeLife);
PARTICLE_BUILTIN(F_PartTypeStep);
PARTICLE_BUILTIN(F_PartTypeDeath);
PARTICLE_BUILTIN(F_PartTypeSpeed);
PARTICLE_BUILTIN(F_PartTypeDirection);
PARTICLE_BUILTIN(F_PartTypeOrientation);
PARTICLE_BUILTIN(F_PartTypeGravity);
PARTICLE_BUILTIN(F_PartTypeColourMix);
PARTICLE_BUILTIN(F_PartTypeColourRGB);
PARTICLE_BUILTIN(F_PartTypeColourHSV);
PARTICLE_BUILTIN(F_PartTypeColour1);
PARTICLE_BUILTIN(F_PartTypeColour2);
PARTICLE_BUILTIN(F_PartTypeColour3);
PARTICLE_BUILTIN(F_PartTypeAlpha1);
PARTICLE_BUILTIN(F_PartTypeAlpha2);
PARTICLE_BUILTIN(F_PartTypeAlpha3);
PARTICLE_BUILTIN(F_PartTypeBlend);

// Systems and direct particles (particle_builtins_systems.cpp).
PARTICLE_BUILTIN(F_PartSystemCreate);
PARTICLE_BUILTIN(F_PartSystemCreateLayer);
PARTICLE_BUILTIN(F_PartSystemDestroy);
PARTICLE_BUILTIN(F_PartSystemExists);
PARTICLE_BUILTIN(F_PartSystemClear);
PARTICLE_BUILTIN(F_PartSystemDrawOrder);
PARTICLE_BUILTIN(F_PartSystemDepth);
PARTICLE_BUILTIN(F_PartSystemColour);
PARTICLE_BUILTIN(F_PartSystemPosition);
PARTICLE_BUILTIN(F_PartSystemAngle);
PARTICLE_BUILTIN(F_PartSystemAutomaticUpdate);
PARTICLE_BUILTIN(F_PartSystemAutomaticDraw);
PARTICLE_BUILTIN(F_PartSystemUpdate);
PARTICLE_BUILTIN(F_PartSystemDrawit);
PARTICLE_BUILTIN(F_PartSystemGetLayer);
PARTICLE_BUILTIN(F_PartSystemLayer);
PARTICLE_BUILTIN(F_PartSystemGlobalSpace);
PARTICLE_BUILTIN(F_PartSystemGetInfo);
PARTICLE_BUILTIN(F_PartParticlesCreate);
PARTICLE_BUILTIN(F_PartParticlesCreateColour);
PARTICLE_BUILTIN(F_PartParticlesBurst);
PARTICLE_BUILTIN(F_PartParticlesClear);
PARTICLE_BUILTIN(F_PartParticlesCount);

// Emitters (particle_builtins_emitters.cpp).
PARTICLE_BUILTIN(F_PartEmitterCreate);
PARTICLE_BUILTIN(F_PartEmitterDestroy);
PARTICLE_BUILTIN(F_PartEmitterDestroyAll);
PARTICLE_BUILTIN(F_PartEmitterEnable);
PARTICLE_BUILTIN(F_PartEmitterExists);
PARTICLE_BUILTIN(F_PartEmitterClear);
PARTICLE_BUILTIN(F_PartEmitterRegion);
PARTICLE_BUILTIN(F_PartEmitterBurst);
PARTICLE_BUILTIN(F_PartEmitterStream);
PARTICLE_BUILTIN(F_PartEmitterDelay);
PARTICLE_BUILTIN(F_PartEmitterInterval);
PARTICLE_BUILTIN(F_PartEmitterRelative);

// Engine effects and assets (particle_builtins_effects.cpp, particle_info.cpp).
PARTICLE_BUILTIN(F_EffectCreateBelow);
PARTICLE_BUILTIN(F_EffectCreateAbove);
PARTICLE_BUILTIN(F_EffectCreateDepth);
PARTICLE_BUILTIN(F_EffectCreateLayer);
PARTICLE_BUILTIN(F_EffectClear);
PARTICLE_BUILTIN(F_ParticleExists);
PARTICLE_BUILTIN(F_ParticleGetInfo);

#undef PARTICLE_BUILTIN

// --- argument readers the handlers share (particle_builtin_args.cpp) ----------

// A reference argument of the type, system or emitter tables: the index, or
// -1 after the invalid-reference report.
int32_t PartArg_Type(const RValue* args, int32_t index);
int32_t PartArg_System(const RValue* args, int32_t index);
int32_t PartArg_Emitter(const RValue* args, int32_t index, int32_t system);
// Unchecked: the index the reference holds.
int32_t PartArg_TypeUnchecked(const RValue* args, int32_t index);
int32_t PartArg_SystemUnchecked(const RValue* args, int32_t index);
int32_t PartArg_EmitterUnchecked(const RValue* args, int32_t index);
// A particle-system asset: the index, or -1 after the report.
int32_t PartArg_Asset(const RValue* args, int32_t index);
// A layer by name (a string) or by id in the target room of layer functions;
// false after the layer message.
bool PartArg_Layer(const RValue* args, int32_t index, int32_t* layerId);
// Results as references of the tables.
void PartResult_Ref(RValue& result, uint32_t typeCode, int32_t index);
