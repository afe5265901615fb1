// Surfaces: off-screen render-target pages known to game code by a surface
// id, the four current render-target slots and the surface stack that saves
// and restores the drawing set-up around each change of target.
#pragma once

#include <cstdint>

// New render-target surfaces get a depth buffer while this is on.
extern bool g_SurfaceDepthBuffers;

// Frees every surface record without touching textures (the pages are
// being freed with the whole page table).
void GR_Surface_ForgetAll();
