// Replaced by the later work on particle systems: until then every table is empty.
#include "runner/particles/particle_tables.h"

int32_t ParticleSystem_Count() { return 0; }
int32_t ParticleType_Count() { return 0; }
const char* ParticleSystem_GetName(int32_t /*index*/) { return nullptr; }
