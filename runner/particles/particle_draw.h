// Drawing a particle system: its emitters in slot order, each emitter's
// particles in the system's draw order, as sprite frames, replacement images
// or the built-in shape quads, with wiggles, tint and additive runs.
// Main thread only.
#pragma once

#include <cstdint>

#include "runner/gfx/batcher/batcher.h"

class CSprite;
struct CLayerParticleElement;

// Sprite drawing lives beside this subsystem, so the shell fills the hook at
// start-up. Unset, sprite particles draw nothing.
struct ParticleDrawHooks {
    void (*drawSprite)(const CSprite* sprite, float image, float x, float y, float xscale, float yscale, float angle,
                       uint32_t colour, float alpha) = nullptr;
};
extern ParticleDrawHooks g_ParticleDrawHooks;

// A missing system draws nothing. Drawing advances animated sprite particles
// by one image per call.
void ParticleSystem_Draw(int32_t index, uint32_t tint, float alpha);
// Particles first, first + step, ... until the index equals last.
void ParticleEmitter_DrawParticles(int32_t system, int32_t emitter, int32_t first, int32_t last, int32_t step,
                                   uint32_t tint, float alpha);

// The four corners of a built-in shape's quad centred on (cx, cy) with half
// extents (hw, hh), turned by angle degrees, in order round it as the
// batcher's quads take them (drawn as 0-1-2 and 2-3-0): top-left, top-right,
// bottom-right, bottom-left, coloured in that order.
void Particle_BuildQuad(VertexTextured out[4], float cx, float cy, float hw, float hh, float angle,
                        const uint32_t colours[4], float z);
// The wiggle of a particle: 0.25 steps over 16 steps, folded, minus 1 (-1..1).
float Particle_Wiggle(int32_t phase);
// Channel by channel a * b / 255, truncated (0x00BBGGRR words).
uint32_t Particle_MultiplyColour(uint32_t a, uint32_t b);

// A particle-system layer element: the system's matrix built from the
// element's placement, then the system drawn in it with the element's tint.
void Particle_DrawLayerElement(CLayerParticleElement* element);
