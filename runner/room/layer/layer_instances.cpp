// Instances on layers: an instance stands on one layer through an instance
// element, found by the instance's id in the room's instance-element map.
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"

namespace {

// Puts instances on layers by pairing each with an instance element, and keeps deactivated ones at
// the tail of the layer's list. Layer_AddInstance picks or makes the layer, then
// Layer_AddInstanceToLayer reuses the element filed under the instance's id or takes a fresh one
// from the pool. The INSTANCE_ON_LAYER flag and m_layerId are set together with the element's
// instance pointer, and a set flag turns a further add into a no-op.
bool LayerInstances_InDeactivatedList(const CInstance* instance)
{
    return (instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) != 0;
}

void LayerInstances_MoveElement(CLayer* layer, CLayerElementBase* element, bool toTail)
{
    Layer_UnlinkElement(layer, element);
    // Re-attached without a room: the maps already hold the element.
    Room_AttachElement(nullptr, layer, element, toTail);
}

}  // namespace

void Layer_AddInstance(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_Instflags & INSTANCE_ON_LAYER) != 0) return;
    // An m_layerId that names no layer of this room gives null here, and the instance is then
    // placed by its depth, just as with -1.
    CLayer* layer = instance->m_layerId != -1 ? Room_GetLayerById(room, instance->m_layerId) : nullptr;
    if (layer == nullptr) {
        const int32_t depth = Real_TruncateToInt32(instance->i_depth);
        // Only dynamic layers match. With depth 100 and just a non-dynamic layer at 100, a new
        // dynamic layer is made there.
        layer = Room_FindLayerAtDepth(room, depth, true);
        if (layer == nullptr) layer = Room_CreateDynamicLayer(room, depth);
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr) return;
    if ((instance->m_Instflags & INSTANCE_ON_LAYER) != 0) return;
    CLayerInstanceElement** found = room->m_Layers.instanceElements.Find(instance->i_id);
    CLayerInstanceElement* element = found != nullptr ? *found : nullptr;
    // An element without an instance is a place waiting for one and is reused below.
    if (element != nullptr && element->instance != nullptr) {
        g_DebugConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->i_id);
        return;
    }
    const bool reused = element != nullptr;
    if (!reused) {
        element = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(LAYER_ELEMENT_INSTANCE));
        element->id = Layer_NextElementId();
        element->inst_id = instance->i_id;
    }
    element->instance = instance;
    instance->m_Instflags |= INSTANCE_ON_LAYER;
    // An element made from room data may stand on another layer than the one asked for.
    CLayer* home = reused && element->layer != nullptr ? element->layer : layer;
    // The instance takes the layer's depth: one with depth 50 put on a layer at 100 ends with
    // i_depth 100.
    instance->m_layerId = home->id;
    instance->i_depth = static_cast<float>(home->depth);
    // Makes Layer_InitElementRuntime skip this element at room start.
    element->runtimeData = true;
    if (!reused) {
        Room_AttachElement(room, layer, element, LayerInstances_InDeactivatedList(instance));
    } else if (element->layer == nullptr) {
        Room_AttachElement(room, layer, element, LayerInstances_InDeactivatedList(instance));
    } else if ((instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) {
        // The element already stands on its layer, so an instance that is not deactivated keeps
        // its place in the list.
        LayerInstances_MoveElement(element->layer, element, true);
    }
}

void Layer_RepositionInstanceElement(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_Instflags & INSTANCE_ON_LAYER) == 0) return;
    CLayerInstanceElement** found = room->m_Layers.instanceElements.Find(instance->i_id);
    if (found == nullptr || (*found)->layer == nullptr) return;
    CLayerInstanceElement* element = *found;
    LayerInstances_MoveElement(element->layer, element, (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0);
}

void Layer_RefileInstance(CRoom* room, CInstance* instance) { Layer_RepositionInstanceElement(room, instance); }
