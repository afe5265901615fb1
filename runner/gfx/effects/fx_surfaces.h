// The drawing side of filters: the pool of temporary surfaces a filter draws
// into, and what a filter does around a layer's drawing.
#pragma once

#include <cstdint>

class FilterHost;
struct RValue;

// A pooled surface of exactly that size that is not in use, else a new one
// (RGBA8); -1 when none can be made.
int32_t FX_AcquireTempSurface(int32_t width, int32_t height);
// Gives a pooled surface back; -1 does nothing, and one that is not in use
// only gets a line on the debug console.
void FX_ReleaseTempSurface(int32_t surface);
// Once a step: entries idle for more than one frame (and those whose surface
// is gone) are freed and dropped, then the frame counter moves on.
void FX_AgeTempSurfaces();
int32_t FX_FrameCounter();
// The pool's entries, for tests: in use and idle.
int32_t FX_TempSurfaceCount();
// At game end: every pooled surface is freed and the pool emptied.
void FX_FreeTempSurfaces();
// Forgets every pooled surface (the surfaces' own reset frees them) and
// starts the frame counter again.
void FX_TempSurfacesReset();

// A filter host's "layer_begin" and "layer_end" methods: only in the draw
// event proper. A single-layer filter draws its layer into a temporary
// surface and composites the result back; any other one processes the whole
// target surface drawn so far.
void FX_FilterLayerBegin(FilterHost* host, int32_t argc, RValue* args);
void FX_FilterLayerEnd(FilterHost* host, int32_t argc, RValue* args);

// The value of a float parameter sent at t seconds: with a modulation m > 0
// and v != 0, a sawtooth from 0 to 1 (to -1 for v < 0) of period m / |v|;
// else v itself.
float FX_ModulatedValue(float value, float modulation, double seconds);
