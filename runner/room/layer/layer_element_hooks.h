// What layer elements reach of particle systems, sequences and effects. Those
// subsystems sit above the room and their later work fills these hooks:
// the room owns these hooks and they fill them at start-up. A hook left unset
// is the subsystem's null form: no particle system or sequence instance is
// made, no value is an effect, and such elements draw nothing.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CLayer;
class CRoom;
struct CLayerParticleElement;
struct CLayerSequenceElement;

struct LayerElementHooks {
    int32_t (*createParticles)(CLayerParticleElement* element, int32_t layerId, bool persistent) = nullptr;
    int32_t (*createSequence)(CRoom* room, CLayerSequenceElement* element) = nullptr;
    void (*startSequence)(int32_t sequenceInstance) = nullptr;
    void (*freeSequence)(int32_t sequenceInstance) = nullptr;
    bool (*isEffect)(const RValue* value) = nullptr;
    void (*drawParticles)(CLayerParticleElement* element) = nullptr;
    void (*drawSequence)(const float rect[4], CLayer* layer, CLayerSequenceElement* element) = nullptr;
    void (*performRoomEvent)(CRoom* room, int32_t type, int32_t subtype) = nullptr;
    // The room's sequence list: a count, then that many sequence indexes.
    void (*addRoomSequences)(CRoom* room, const int32_t* list) = nullptr;
};
extern LayerElementHooks g_LayerElementHooks;

// Makes the live particle system of an element from its asset (the element's
// ps); stores and returns its index, -1 when none is made.
int32_t LayerParticles_CreateFromAsset(CLayerParticleElement* element, int32_t layerId, bool persistent);
// A new sequence instance playing the element's sequence from its head
// position; its index, or -1 when none can be made.
int32_t LayerSequence_CreateInstance(CRoom* room, CLayerSequenceElement* element);
// The create event of a sequence instance, run once its element holds it.
void LayerSequence_StartInstance(int32_t sequenceInstance);
// The clean-up event of the element's sequence instance, then the instance freed.
void LayerSequence_FreeInstance(int32_t sequenceInstance);
// The value holds an effect object.
bool LayerEffect_IsEffect(const RValue* value);
// Draws a particle-system element (the system's own world matrix made from
// the element's placement) and a sequence element within the view extents.
void Layer_DrawParticles(CLayerParticleElement* element);
void Layer_DrawSequence(const float rect[4], CLayer* layer, CLayerSequenceElement* element);
// The event (type, subtype) for the sequence instances of the room's layers.
void LayerSequence_PerformRoomEvent(CRoom* room, int32_t type, int32_t subtype);
