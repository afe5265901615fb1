// What layer elements reach of particle systems, sequences and effects. Until
// those subsystems exist, runner/room/layer_pending.cpp stands in: no particle
// system or sequence instance is made and no value is an effect.
#pragma once

#include <cstdint>

#include "runner/core/value.h"

class CLayer;
class CRoom;
struct CLayerParticleElement;
struct CLayerSequenceElement;

// Makes the live particle system of an element from its asset (the element's
// ps); stores and returns its index, -1 when none is made.
int32_t LayerParticles_CreateFromAsset(CLayerParticleElement* element, int32_t layerId, bool persistent);
// A new sequence instance playing the element's sequence from its head
// position, its create event run; its index, or -1 when none can be made.
int32_t LayerSequence_CreateInstance(CRoom* room, CLayerSequenceElement* element);
// The clean-up event of the element's sequence instance, then the instance freed.
void LayerSequence_FreeInstance(int32_t sequenceInstance);
// The value holds an effect object.
bool LayerEffect_IsEffect(const RValue* value);
// Draws a particle-system element (the system's own world matrix made from
// the element's placement) and a sequence element within the view extents.
// Until those subsystems exist, runner/room/layer_draw_pending.cpp stands in
// and draws nothing.
void Layer_DrawParticles(CLayerParticleElement* element);
void Layer_DrawSequence(const float rect[4], CLayer* layer, CLayerSequenceElement* element);
