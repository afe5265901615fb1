// The layer elements' calls into particle systems, sequences and effects,
// through the hooks those subsystems fill; each does nothing, or answers
// none, while its hook is unset.
#include "runner/room/layer/layer_element_hooks.h"

// Passes the layer code's calls for particle systems, sequences and effects on to the function
// pointers in one shared table. Each wrapper tests only the pointer it needs, so the table may be
// filled in part.
LayerElementHooks g_LayerElementHooks;

int32_t LayerParticles_CreateFromAsset(CLayerParticleElement* element, int32_t layerId, bool persistent)
{
    // The same value as the systemIndex of an element without a system, so
    // Layer_InitElementRuntime can store it unchanged.
    if (g_LayerElementHooks.createParticles == nullptr) return -1;
    return g_LayerElementHooks.createParticles(element, layerId, persistent);
}

int32_t LayerSequence_CreateInstance(CRoom* room, CLayerSequenceElement* element)
{
    // Layer_InitElementRuntime takes a negative index as failure: it prints a message and leaves
    // the element without run-time data.
    if (g_LayerElementHooks.createSequence == nullptr) return -1;
    return g_LayerElementHooks.createSequence(room, element);
}

void LayerSequence_StartInstance(int32_t sequenceInstance)
{
    if (g_LayerElementHooks.startSequence != nullptr) g_LayerElementHooks.startSequence(sequenceInstance);
}

void LayerSequence_FreeInstance(int32_t sequenceInstance)
{
    if (g_LayerElementHooks.freeSequence != nullptr) g_LayerElementHooks.freeSequence(sequenceInstance);
}

bool LayerEffect_IsEffect(const RValue* value)
{
    // The pointer test comes first, so a null hook is not called and the answer is false.
    return g_LayerElementHooks.isEffect != nullptr && g_LayerElementHooks.isEffect(value);
}

void Layer_DrawParticles(CLayerParticleElement* element)
{
    if (g_LayerElementHooks.drawParticles != nullptr) g_LayerElementHooks.drawParticles(element);
}

void Layer_DrawSequence(const float rect[4], CLayer* layer, CLayerSequenceElement* element)
{
    if (g_LayerElementHooks.drawSequence != nullptr) g_LayerElementHooks.drawSequence(rect, layer, element);
}

void LayerSequence_PerformRoomEvent(CRoom* room, int32_t type, int32_t subtype)
{
    if (g_LayerElementHooks.performRoomEvent != nullptr) g_LayerElementHooks.performRoomEvent(room, type, subtype);
}
