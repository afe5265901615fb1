// Elements and layers going away: one element, an instance leaving its layer,
// a whole layer, every layer of a room; and instances following their depth.
#pragma once

#include <cstdint>

class CRoom;
class CLayer;
class CInstance;
struct CLayerElementBase;

// Takes the element out of the maps and its layer and recycles it; with
// destroyInstance, the instance of an instance element is destroyed with its events.
void Room_FreeElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance);
// By id; with destroyEmptyDynamic a dynamic layer left empty is destroyed too.
void Layer_RemoveElement(CRoom* room, int32_t elementId, bool destroyEmptyDynamic, bool destroyInstance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_DetachInstance(CRoom* room, CLayer* layer, CInstance* instance);
// Frees the layer's elements (destroying its instances) and recycles the layer.
void Room_DestroyLayer(CRoom* room, int32_t layerId);
// Every element (instances kept) and every layer go back to their pools.
void Room_ClearLayers(CRoom* room);
// Re-places an instance whose depth changed.
void Layer_SyncInstanceDepth(CRoom* room, CInstance* instance);
bool Layer_IsBeingRemoved(const CLayer* layer);
