// The emitters of a particle system: slots, regions, distributions, the rules
// that turn a requested number into a count of particles, and the delay and
// interval countdowns. Every operation takes a system index and an emitter
// index; an index that names nothing makes it do nothing.
#pragma once

#include <cstdint>

#include "runner/particles/particle_structs.h"

// Emitters created and not yet destroyed, over all systems.
extern int32_t g_ParticleEmitterCount;

int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Reset(int32_t system, int32_t emitter);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_SetEnabled(int32_t system, int32_t emitter, bool enabled);
void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool relative);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, double min, double max, int32_t unit);
void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, double min, double max, int32_t unit);
void ParticleEmitter_RestartDelay(CParticleEmitter* emitter);
void ParticleEmitter_RestartInterval(CParticleEmitter* emitter);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_Emit(int32_t system, int32_t emitter, float x, float y, float width, float height,
                          int32_t shape, int32_t distribution, int32_t type, float number);
// Frees every particle of every emitter of the system.
void ParticleEmitter_ClearParticles(int32_t system);
// Frees every emitter record of the system.
void ParticleEmitter_FreeAll(int32_t system);
// The emitter record, null when the indexes name none.
CParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter);
// The delay and interval countdowns of one step (dt in the emitter's units
// is 1 for steps, deltaSeconds for seconds).
void ParticleEmitter_RunCountdowns(int32_t system, int32_t emitter, float deltaSeconds);

float Particle_RandomRange(float min, float max, int32_t distribution);
