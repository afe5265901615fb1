// Stands in for layers, asynchronous and event data maps, the graphics device
// and the frame timing until they exist: rooms have no layers, no event
// carries a map, the device supports no multisampling and no frame has taken
// any time.
#include "runner/script/instance_variables_services.h"

CLayer* Room_GetLayerById(CRoom* /*room*/, int32_t /*layerId*/) { return nullptr; }

bool Layer_IsBeingRemoved(const CLayer* /*layer*/) { return false; }

void Layer_AddInstanceToLayer(CRoom* /*room*/, CLayer* /*layer*/, CInstance* /*instance*/) {}

void Layer_RemoveInstance(CRoom* /*room*/, CInstance* /*instance*/) {}

int32_t AsyncEvent_GetCurrentMap() { return -1; }

int32_t Event_GetCurrentDataMap() { return -1; }

uint32_t Graphics_GetMultisampleMask() { return 0; }

uint64_t FrameTiming_GetDeltaUS() { return 0; }
