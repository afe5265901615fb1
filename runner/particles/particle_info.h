// The info struct of a particle system or a particle-system asset.
#pragma once

#include <cstdint>

struct RValue;

// The value becomes a new struct: name, origin, draw order, space and one
// struct per emitter, each with the struct of its particle type.
void ParticleInfo_BuildSystem(RValue* result, int32_t system);
void ParticleInfo_BuildAsset(RValue* result, int32_t asset);
