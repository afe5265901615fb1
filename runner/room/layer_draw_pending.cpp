// Replaced by a later wave's particle systems and sequences: until then no
// element of either kind has anything to draw.
#include "runner/room/layer_services.h"

void Layer_DrawParticles(CLayerParticleElement* /*element*/) {}

void Layer_DrawSequence(const float /*rect*/[4], CLayer* /*layer*/, CLayerSequenceElement* /*element*/) {}
