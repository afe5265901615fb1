// Stands in for layers, the event data map and the graphics device until they
// exist: rooms have no layers, no event carries a data map and the device
// supports no multisampling.
#include "runner/script/instance_variables_services.h"

CLayer* Room_GetLayerById(CRoom* /*room*/, int32_t /*layerId*/) { return nullptr; }

bool Layer_IsBeingRemoved(const CLayer* /*layer*/) { return false; }

void Layer_AddInstanceToLayer(CRoom* /*room*/, CLayer* /*layer*/, CInstance* /*instance*/) {}

void Layer_RemoveInstance(CRoom* /*room*/, CInstance* /*instance*/) {}

int32_t Event_GetCurrentDataMap() { return -1; }

uint32_t Graphics_GetMultisampleMask() { return 0; }
