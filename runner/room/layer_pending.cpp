// Replaced by a later wave's particle systems and sequences and by W2.10's
// effects: until then elements of those kinds stay records without run-time
// data.
#include "runner/room/layer_services.h"

int32_t LayerParticles_CreateFromAsset(CLayerParticleElement* /*element*/, int32_t /*layerId*/, bool /*persistent*/)
{
    return -1;
}

int32_t LayerSequence_CreateInstance(CRoom* /*room*/, CLayerSequenceElement* /*element*/) { return -1; }

void LayerSequence_FreeInstance(int32_t /*sequenceInstance*/) {}

bool LayerEffect_IsEffect(const RValue* /*value*/) { return false; }
