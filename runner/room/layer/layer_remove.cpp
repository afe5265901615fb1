// Removing elements and layers. Records go back to their pools and their ids
// leave the room's maps; an instance that loses its element is on no layer.
#include "runner/room/layer/layer_remove.h"

#include <cmath>

#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"

namespace {

// A target id that names no instance: its element destroys nothing.
constexpr int32_t kLayerRemoveNoInstance = -14;

// The map entry goes only if it is this very element, so another element filed under the same id
// keeps its place. The last-hit element is cleared even when the map held something else, or
// Room_GetElementById could give out a recycled record.
void LayerRemove_ForgetElement(CRoom* room, CLayerElementBase* element)
{
    RoomLayers& layers = room->m_Layers;
    CLayerElementBase** entry = layers.elementIds.Find(element->id);
    if (entry != nullptr && *entry == element) layers.elementIds.Delete(element->id);
    if (layers.lastHitElement == element) layers.lastHitElement = nullptr;
}

// The same identity test as for element ids: a newer element filed under this inst_id stays in the
// map.
void LayerRemove_ForgetInstanceElement(CRoom* room, CLayerInstanceElement* element)
{
    CLayerInstanceElement** entry = room->m_Layers.instanceElements.Find(element->inst_id);
    if (entry != nullptr && *entry == element) room->m_Layers.instanceElements.Delete(element->inst_id);
}

// The flag and the layer id are cleared together, so that Layer_AddInstance neither returns early
// nor looks for the old layer, but places the instance by depth.
void LayerRemove_OffLayer(CInstance* instance)
{
    instance->m_Instflags &= ~INSTANCE_ON_LAYER;
    instance->m_layerId = -1;
}

}  // namespace

bool Layer_IsBeingRemoved(const CLayer* layer) { return layer != nullptr && layer->beingDestroyed; }

// The order is fixed: out of the maps, run-time data away, owned data freed by kind, destroy
// events, then unlinked and recycled. The layer passed must be the one holding the element. A null
// room is allowed and skips the map work.
void Room_FreeElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance)
{
    if (layer == nullptr || element == nullptr) return;
    if (room != nullptr) LayerRemove_ForgetElement(room, element);
    // For an element that was set up, this already clears the instance pointer and empties the
    // tile blocks. The cases below then find nothing left of those and do their work for elements
    // never set up.
    Layer_CleanupElementRuntime(room, element);
    int32_t destroyId = kLayerRemoveNoInstance;
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* background = static_cast<CLayerBackgroundElement*>(element);
        delete background->background;
        background->background = nullptr;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        if (room != nullptr) LayerRemove_ForgetInstanceElement(room, instanceElement);
        if (instanceElement->instance != nullptr) LayerRemove_OffLayer(instanceElement->instance);
        // Kept as an id, because the clean-up above may already have set the instance pointer to
        // null.
        if (destroyInstance) destroyId = instanceElement->inst_id;
        break;
    }
    case LAYER_ELEMENT_TILE_LIST: {
        auto* tiles = static_cast<CLayerTileListElement*>(element);
        // The tile array goes first, as its pointer can no longer be read once the source is
        // deleted.
        if (tiles->tileSource != nullptr) delete[] tiles->tileSource->tiles;
        delete tiles->tileSource;
        tiles->tileSource = nullptr;
        while (tiles->firstBlock != nullptr) {
            TileBlock* block = tiles->firstBlock;
            tiles->firstBlock = block->next;
            LayerPool_ReturnTileBlock(block);
        }
        break;
    }
    case LAYER_ELEMENT_TILEMAP: Tilemap_FreeCells(static_cast<CLayerTilemapElement*>(element)); break;
    default: break;
    }
    // The destroy events run while the layer still holds the element. Only an
    // instance id is destroyed: an id below the first instance id would name
    // every instance of an object.
    if (destroyId != kLayerRemoveNoInstance && destroyId >= INSTANCE_FIRST_ID &&
        Instance_FindById(destroyId) != nullptr) {
        // While the flag is set Room_DestroyLayer refuses this layer, so a destroy event cannot
        // free it during this call. The old value is put back rather than false: if an event frees
        // another element of the layer, the inner call restores true and the outer one false.
        const bool held = layer->freeingElement;
        layer->freeingElement = true;
        Instance_Destroy(nullptr, nullptr, destroyId, true, false);
        layer->freeingElement = held;
    }
    Layer_UnlinkElement(layer, element);
    // Comes last, since the record is reset here and its links are needed for the unlinking.
    LayerPool_ReturnElement(element);
}

void Layer_RemoveElement(CRoom* room, int32_t elementId, bool destroyEmptyDynamic, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElementBase* element = Room_GetElementById(room, elementId, &layer);
    if (element == nullptr || layer == nullptr) return;
    Room_FreeElement(room, layer, element, destroyInstance);
    if (destroyEmptyDynamic && layer->dynamic && layer->elementCount == 0) Room_DestroyLayer(room, layer->id);
}

// When m_layerId names no layer of the room there is no list to take an element from, so just the
// instance's own marks are cleared.
void Layer_RemoveInstance(CRoom* room, CInstance* instance)
{
    if (instance == nullptr || (instance->m_Instflags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Room_GetLayerById(room, instance->m_layerId);
    if (layer == nullptr)
        LayerRemove_OffLayer(instance);
    else
        Layer_DetachInstance(room, layer, instance);
}

// The instance itself lives on and can be placed again, as Layer_SyncInstanceDepth does. A dynamic
// layer left empty is destroyed here, so callers must not use the layer pointer afterwards.
void Layer_DetachInstance(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr) return;
    if ((instance->m_Instflags & INSTANCE_ON_LAYER) == 0) return;
    CLayerInstanceElement** found = room->m_Layers.instanceElements.Find(instance->i_id);
    if (found == nullptr || (*found)->layer == nullptr) return;
    CLayerInstanceElement* element = *found;
    // On a mismatch nothing is changed, neither the maps nor the lists nor the instance's marks.
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->i_id,
                               layer->id);
        return;
    }
    LayerRemove_ForgetElement(room, element);
    room->m_Layers.instanceElements.Delete(instance->i_id);
    Layer_UnlinkElement(layer, element);
    LayerPool_ReturnElement(element);
    LayerRemove_OffLayer(instance);
    if (layer->dynamic && layer->elementCount == 0) Room_DestroyLayer(room, layer->id);
}

void Room_DestroyLayer(CRoom* room, int32_t layerId)
{
    CLayer* layer = Room_GetLayerById(room, layerId);
    if (layer == nullptr || layer->beingDestroyed || layer->freeingElement) return;
    // Set before the loop because destroy events can ask for this layer again, and that call must
    // return at once. Each round starts from firstElement afresh, so an event may remove other
    // elements without leaving a stale pointer.
    layer->beingDestroyed = true;
    while (layer->firstElement != nullptr) Room_FreeElement(room, layer, layer->firstElement, true);
    Room_UnlinkLayer(room, layer);
    LayerPool_ReturnLayer(layer);
}

void Room_ClearLayers(CRoom* room)
{
    if (room == nullptr) return;
    RoomLayers& layers = room->m_Layers;
    // No instance is destroyed here, so no destroy events run. The instances only lose their
    // layer.
    while (layers.first != nullptr) {
        CLayer* layer = layers.first;
        while (layer->firstElement != nullptr) Room_FreeElement(room, layer, layer->firstElement, false);
        Room_UnlinkLayer(room, layer);
        LayerPool_ReturnLayer(layer);
    }
    // The loop took out what stood on a layer; clearing also drops entries for elements that stood
    // on none.
    layers.layerIds.Clear();
    layers.elementIds.Clear();
    layers.instanceElements.Clear();
    layers.lastHitElement = nullptr;
}

void Layer_SyncInstanceDepth(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_Instflags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Room_GetLayerById(room, instance->m_layerId);
    const int32_t depth = Real_TruncateToInt32(instance->i_depth);
    if (layer == nullptr || layer->depth == depth) return;
    // The layer moves only if it is dynamic, holds one element and the change is under 20. From
    // 100 to 115 the layer itself goes to 115; from 100 to 120 the instance leaves it and is
    // placed anew.
    if (layer->dynamic && layer->elementCount == 1 &&
        std::fabs(instance->i_depth - static_cast<float>(layer->depth)) < 20.0f) {
        // A lone instance carries its layer along (and may merge into a dynamic layer there).
        CLayerInstanceElement** found = room->m_Layers.instanceElements.Find(instance->i_id);
        if (found != nullptr && *found == layer->firstElement) Layer_SetDepth(room, layer, depth, true);
        return;
    }
    Layer_DetachInstance(room, layer, instance);
    // Layer_DetachInstance returns early when it finds no element for the instance, leaving the
    // marks set. Without this line Layer_AddInstance would then do nothing.
    LayerRemove_OffLayer(instance);
    Layer_AddInstance(room, instance);
}

void CRoom::SyncInstanceDepth(CInstance* instance) { Layer_SyncInstanceDepth(this, instance); }
