// Finding layers and elements of a room, and the room layer built-ins act on.
#include "platform/kernel/locale_text.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"

// Finds layers and elements by id, name, instance or depth, and picks the room that layer
// built-ins act on. Ids go through the room's maps, while names and depths walk the layer list
// from its head. The lookups accept a null room and answer null or -1.
CLayer* Room_GetLayerById(CRoom* room, int32_t layerId)
{
    if (room == nullptr) return nullptr;
    CLayer** found = room->m_Layers.layerIds.Find(layerId);
    return found != nullptr ? *found : nullptr;
}

CLayer* Room_GetLayerByName(CRoom* room, const char* name)
{
    if (room == nullptr || name == nullptr) return nullptr;
    for (CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        if (layer->name != nullptr && LocaleText_CompareNoCase(layer->name, name) == 0) return layer;
    return nullptr;
}

CLayerElementBase* Room_GetElementById(CRoom* room, int32_t elementId, CLayer** layerOut)
{
    if (room == nullptr) return nullptr;
    RoomLayers& layers = room->m_Layers;
    // The kept element is checked by its id alone, so whoever recycles an element must clear
    // lastHitElement first, as LayerRemove_ForgetElement does.
    CLayerElementBase* element = layers.lastHitElement;
    if (element == nullptr || element->id != elementId) {
        CLayerElementBase** found = layers.elementIds.Find(elementId);
        element = found != nullptr ? *found : nullptr;
    }
    // On a miss layerOut is left untouched, so callers should set it to null beforehand.
    if (element != nullptr) {
        layers.lastHitElement = element;
        if (layerOut != nullptr) *layerOut = element->layer;
    }
    return element;
}

int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId)
{
    if (room == nullptr) return -1;
    CLayerInstanceElement** found = room->m_Layers.instanceElements.Find(instanceId);
    if (found == nullptr || (*found)->layer == nullptr) return -1;
    return (*found)->layer->id;
}

CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly)
{
    if (room == nullptr) return nullptr;
    // Relies on the list being sorted by rising depth: a search for 100 in 0, 50, 200 stops at
    // 200.
    for (CLayer* layer = room->m_Layers.first; layer != nullptr && layer->depth <= depth; layer = layer->next)
        if (layer->depth == depth && (!dynamicOnly || layer->dynamic)) return layer;
    return nullptr;
}

int32_t Layer_GetDepth(const CLayer* layer) { return layer != nullptr ? layer->depth : 0; }

CRoom* Layer_GetTargetRoom()
{
    if (g_LayerTargetRoom == -1) return g_RunRoom;
    // Only a persistent live room is a target: the live copy of any other
    // room is rebuilt from its asset at its next start.
    CRoom* live = Room_GetLive(g_LayerTargetRoom);
    if (live != nullptr && live->m_persistent) return live;
    CRoom* asset = Room_Get(g_LayerTargetRoom);
    // A target that names no room falls back to the running room.
    return asset != nullptr ? asset : g_RunRoom;
}
