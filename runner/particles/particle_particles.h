// Particles made directly at a point of a system, outside any emitter's
// region and number rules.
#pragma once

#include <cstdint>

// number is a plain count: below 1 makes none. The particles go into the
// first emitter slot that is enabled and created, or a new emitter.
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
