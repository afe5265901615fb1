// Replaced by a later wave's particle systems: until then there are none to update.
#include "runner/particles/particles.h"

void Particles_UpdateAll() {}
