// Replaced by a later wave's particles: until then start-up and shut-down do nothing.
#include "runner/particles/particles.h"

void Particles_Startup() {}
void Particles_CreateTextures() {}
void Particles_Shutdown() {}
