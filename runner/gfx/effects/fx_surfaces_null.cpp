// Replaced by the layer effects with temporary surfaces (the drawing of
// filters, still to be built): until then no surface is ever pooled, so none is
// given back, and a filter around a layer draws nothing of its own; the
// layer is drawn as it would be without it.
#include "runner/gfx/effects/fx_surfaces.h"

void FX_ReleaseTempSurface(int32_t /*surface*/) {}
void FX_FilterLayerBegin(FilterHost* /*host*/, int32_t /*argc*/, RValue* /*args*/) {}
void FX_FilterLayerEnd(FilterHost* /*host*/, int32_t /*argc*/, RValue* /*args*/) {}
