// The particle-type table and the per-particle rules: birth from a type,
// and the three passes a system's update runs over each emitter (ageing with
// step and death spawning, motion, and size, colour and alpha).
#pragma once

#include <cstdint>

#include "runner/particles/particle_structs.h"

// --- the type table --------------------------------------------------------------

// The lowest empty slot, else one new slot; the type takes the defaults.
int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t index);
bool ParticleType_Exists(int32_t index);
// The defaults again, except colour words c3..c5 and additive blending.
void ParticleType_Reset(int32_t index);
int32_t ParticleType_Count();
void ParticleType_DestroyAll();
int32_t ParticleType_CountUsed(int32_t* last, int32_t* slots);
// The type record, null for an index that names none.
CParticleType* ParticleType_Get(int32_t index);

// Setters: an index that names no type makes them do nothing.
void ParticleType_SetShape(int32_t index, int32_t shape);
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSubimage(int32_t index, int32_t frame);
void ParticleType_SetSize(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetSizeX(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetSizeY(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetScale(int32_t index, float xscale, float yscale);
void ParticleType_SetLife(int32_t index, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetDirection(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetOrientation(int32_t index, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t index, float amount, float direction);
void ParticleType_SetColour1(int32_t index, uint32_t c0);
void ParticleType_SetColour2(int32_t index, uint32_t c0, uint32_t c1);
void ParticleType_SetColour3(int32_t index, uint32_t c0, uint32_t c1, uint32_t c2);
void ParticleType_SetColourRGB(int32_t index, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax,
                               uint32_t bmin, uint32_t bmax);
void ParticleType_SetColourHSV(int32_t index, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax,
                               uint32_t vmin, uint32_t vmax);
void ParticleType_SetColourMix(int32_t index, uint32_t c0, uint32_t c1);
void ParticleType_SetAlpha1(int32_t index, float a);
void ParticleType_SetAlpha2(int32_t index, float a1, float a2);
void ParticleType_SetAlpha3(int32_t index, float a1, float a2, float a3);
void ParticleType_SetBlend(int32_t index, bool additive);

// --- particles ---------------------------------------------------------------------

// Appends count particles born from the type at (x, y) to the emitter; with
// hasColour each takes the given colour. A type that names none makes none.
void Particle_Create(CParticleSystem* system, CParticleEmitter* emitter, float x, float y, int32_t type,
                     int32_t count, bool hasColour, uint32_t colour);
// The colour a particle of the type takes at this age and lifetime, false
// where it keeps its own (the colour modes chosen at birth, past age 0).
bool Particle_StepColour(const CParticleType& type, int32_t age, int32_t lifetime, uint32_t* colour);
// Colours a and b (0x00BBGGRR) blended by f; the top byte of the result is 0.
uint32_t Particle_BlendColour(uint32_t a, uint32_t b, float f);

// Particles a single ageing pass of one emitter may spawn at most: chains
// that would never end within the pass stop there.
constexpr int32_t kParticleSpawnLimitPerPass = 100000;

// The per-step passes over one emitter: ageing first, then motion and size,
// colour and alpha, which touch separate fields and so run as one walk
// (ParticleEmitter_MoveSizeColourAlpha).
void ParticleEmitter_AgeParticles(CParticleSystem* system, CParticleEmitter* emitter);
void ParticleEmitter_MoveSizeColourAlpha(CParticleEmitter* emitter);
