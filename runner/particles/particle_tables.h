// The particle systems' tables: system assets, system instances and particle types.
#pragma once

#include <cstdint>

// Slots of the particle-system instance and particle-type tables.
int32_t ParticleSystem_Count();
int32_t ParticleType_Count();
// The name of the particle-system asset with that index, null when there is none.
const char* ParticleSystem_GetName(int32_t index);
