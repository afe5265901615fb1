// Stands in for particle-system and sequence drawing until those subsystems
// exist: no element of either kind has anything to draw yet.
#include "runner/room/layer_services.h"

void Layer_DrawParticles(CLayerParticleElement* /*element*/) {}

void Layer_DrawSequence(const float /*rect*/[4], CLayer* /*layer*/, CLayerSequenceElement* /*element*/) {}
