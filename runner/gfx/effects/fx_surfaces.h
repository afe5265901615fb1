// The drawing side of filters: the temporary surfaces a filter draws its
// layer into, and what a filter does around a layer's drawing.
#pragma once

#include <cstdint>

class FilterHost;
struct RValue;

// Gives a pooled surface back; -1 does nothing.
void FX_ReleaseTempSurface(int32_t surface);
// A filter host's "layer_begin" and "layer_end" methods.
void FX_FilterLayerBegin(FilterHost* host, int32_t argc, RValue* args);
void FX_FilterLayerEnd(FilterHost* host, int32_t argc, RValue* args);
