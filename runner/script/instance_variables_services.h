// What the instance variables use of subsystems built elsewhere: room layers,
// the asynchronous and event data maps, the graphics device's multisample
// support and the frame timing. Until each exists,
// instance_variables_services_pending.cpp stands in for it.
#pragma once

#include <cstdint>

class CInstance;
class CLayer;
class CRoom;

// The room's layer with that id; null for none and for a null room.
CLayer* Room_GetLayerById(CRoom* room, int32_t layerId);
// Whether the layer waits to be removed at the next list update.
bool Layer_IsBeingRemoved(const CLayer* layer);
// Sets the instance's layer id and its on-layer flag (0x400).
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// Takes the instance off its layer; its layer id stays unless that layer is gone.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);

// The data-structure map of the asynchronous event being run; -1 outside one.
int32_t AsyncEvent_GetCurrentMap();
// The data map of the event being run; -1 when it has none.
int32_t Event_GetCurrentDataMap();

// Bits 2, 4, 8 and 16 for the multisample levels the graphics device supports
// for both its colour and its depth-stencil format.
uint32_t Graphics_GetMultisampleMask();

// Microseconds between the start of the previous frame and the start of this one.
uint64_t FrameTiming_GetDeltaUS();
