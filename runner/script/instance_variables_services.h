// What the instance variables use of subsystems built elsewhere: room layers,
// the data map of the event being run and the graphics device's multisample
// support (runner/gfx/gr_display.cpp). No event carries a data map yet;
// instance_variables_services_pending.cpp stands in for that.
#pragma once

#include <cstdint>

class CInstance;
class CLayer;
class CRoom;

// The room's layer with that id; null for none and for a null room.
CLayer* Room_GetLayerById(CRoom* room, int32_t layerId);
// Whether the layer waits to be removed at the next list update.
bool Layer_IsBeingRemoved(const CLayer* layer);
// Adds the instance to the layer and sets its layer id and on-layer flag (0x400).
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// Takes the instance off its layer; its layer id is cleared only when that layer is gone.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);

// The data map of the event being run (a sequence message, a gesture, a
// skeleton event); -1 when it has none.
int32_t Event_GetCurrentDataMap();

// Bits 2, 4, 8 and 16 for the multisample levels the graphics device supports
// for both its colour and its depth-stencil format.
uint32_t Graphics_GetMultisampleMask();
