// Making layers and putting them and their elements in order.
//
// Every layer's element list keeps a standing order: the elements of active
// instances first (newest first), then the other elements (newest first),
// then the elements of deactivated instances, so that walks concerned only
// with active instances stop at the first deactivated one.
#include <cstring>

#include "runner/instance/instance.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/layer/layer_walk.h"
#include "runner/room/room.h"

namespace {

// Null stays null, so a layer without a name can be told from one with an empty name. Otherwise
// the result is a new[] buffer that belongs to the caller. The length + 1 covers the terminator:
// "ab" has length 2, so 3 bytes are allocated and copied.
char* LayerBuild_CopyName(const char* name)
{
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

// Links the layer ahead of before, or at the tail when before is null. It touches only the links
// and the count, so callers enter the id in layerIds themselves.
void LayerBuild_LinkBefore(RoomLayers& layers, CLayer* layer, CLayer* before)
{
    layer->next = before;
    // The neighbour has to be read here, because before->prev is overwritten further down. With A,
    // B in the list and a new L before B, L takes A as prev, then A->next and B->prev both become
    // L. At either end of the list, first or last is written instead of a neighbour's link.
    layer->prev = before != nullptr ? before->prev : layers.last;
    (layer->prev != nullptr ? layer->prev->next : layers.first) = layer;
    (before != nullptr ? before->prev : layers.last) = layer;
    ++layers.count;
}

// A null room is allowed and gives a layer that stands in no list. Id and depth must be set before
// the insertion, which sorts by the depth and files the layer under the id.
CLayer* LayerBuild_New(CRoom* room, int32_t depth, bool dynamic)
{
    Layer_InitPools();
    CLayer* layer = LayerPool_TakeLayer();
    // The new id lies above both the counter and the minimum: counter 5 and minimum 10 give 11,
    // and the next layer gets 12.
    g_LayerIdCounter = (g_LayerIdCounter > g_LayerMinimumId ? g_LayerIdCounter : g_LayerMinimumId) + 1;
    layer->id = g_LayerIdCounter;
    layer->depth = depth;
    layer->dynamic = dynamic;
    if (room != nullptr) Room_InsertLayerByDepth(room, layer);
    return layer;
}

// An instance element whose instance is missing or not deactivated.
bool LayerBuild_IsLeadingInstance(const CLayerElementBase* element)
{
    if (element->type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance == nullptr || (instance->m_Instflags & INSTANCE_DEACTIVATED) == 0;
}

// The element counterpart of LayerBuild_LinkBefore. The counts, element->layer and the room's maps
// are left to Room_AttachElement.
void LayerBuild_LinkElementBefore(CLayer* layer, CLayerElementBase* element, CLayerElementBase* before)
{
    element->next = before;
    element->prev = before != nullptr ? before->prev : layer->lastElement;
    (element->prev != nullptr ? element->prev->next : layer->firstElement) = element;
    (before != nullptr ? before->prev : layer->lastElement) = element;
}

}  // namespace

// Keeps the list in ascending depth, with a new layer placed after those of equal depth: adding
// 100 to 0, 100, 200 puts it between the old 100 and the 200. The search stops at the first
// greater depth, so it relies on the list being sorted already.
void Room_InsertLayerByDepth(CRoom* room, CLayer* layer)
{
    RoomLayers& layers = room->m_Layers;
    CLayer* before = layers.first;
    while (before != nullptr && before->depth <= layer->depth) before = before->next;
    LayerBuild_LinkBefore(layers, layer, before);
    layers.layerIds.Insert(layer->id, layer);
}

// Compares no depths, so a caller that needs the ascending order must append layers in that order.
void Room_AppendLayer(CRoom* room, CLayer* layer)
{
    LayerBuild_LinkBefore(room->m_Layers, layer, nullptr);
    room->m_Layers.layerIds.Insert(layer->id, layer);
}

// Takes the layer out of the list and the id map without freeing it or touching its elements.
void Room_UnlinkLayer(CRoom* room, CLayer* layer)
{
    // Must run while next and prev still name the neighbours, since both are cleared below.
    LayerWalk::LayerLeaving(layer);
    RoomLayers& layers = room->m_Layers;
    (layer->prev != nullptr ? layer->prev->next : layers.first) = layer->next;
    (layer->next != nullptr ? layer->next->prev : layers.last) = layer->prev;
    layer->next = nullptr;
    layer->prev = nullptr;
    --layers.count;
    // Only this layer's own entry leaves: a layer of the same id that replaced it stays.
    CLayer** entry = layers.layerIds.Find(layer->id);
    if (entry != nullptr && *entry == layer) layers.layerIds.Delete(layer->id);
}

// The name is copied, so the caller keeps its own buffer. With a null name the layer's name is
// null on return, and F_LayerCreate then fills in a made one.
CLayer* Room_CreateLayer(CRoom* room, int32_t depth, const char* name)
{
    CLayer* layer = LayerBuild_New(room, depth, false);
    layer->name = LayerBuild_CopyName(name);
    return layer;
}

CLayer* Room_CreateDynamicLayer(CRoom* room, int32_t depth) { return LayerBuild_New(room, depth, true); }

// Counts, links and registers an element. With a null room the maps are skipped, which suits an
// element they already hold. Otherwise element->id, and inst_id for an instance element, must be
// set beforehand because they are the map keys.
void Room_AttachElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atTail)
{
    if (layer == nullptr || element == nullptr) return;
    ++layer->elementCount;
    if (element->type != LAYER_ELEMENT_INSTANCE) ++layer->otherElementCount;
    element->layer = layer;
    // The tail is taken whatever the element's type or state, so here the caller answers for the
    // standing order.
    if (atTail) {
        LayerBuild_LinkElementBefore(layer, element, nullptr);
    } else if (element->type == LAYER_ELEMENT_INSTANCE) {
        // The head is right for an active instance only, and the deactivated flag is not looked at
        // here. F_LayerElementMove therefore repositions the element afterwards.
        LayerBuild_LinkElementBefore(layer, element, layer->firstElement);
    } else {
        // The walk ends at the first other element or deactivated instance. With active I2, I1,
        // tile T1 and deactivated D1, a new T2 lands before T1: I2, I1, T2, T1, D1. If only active
        // instances are present, before ends up null and the element goes to the tail.
        CLayerElementBase* before = layer->firstElement;
        while (before != nullptr && LayerBuild_IsLeadingInstance(before)) before = before->next;
        LayerBuild_LinkElementBefore(layer, element, before);
    }
    if (room == nullptr) return;
    room->m_Layers.elementIds.Insert(element->id, element);
    if (element->type == LAYER_ELEMENT_INSTANCE) {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        room->m_Layers.instanceElements.Insert(instanceElement->inst_id, instanceElement);
    }
}

// The element is not freed, element->layer still names the old layer, and the room's maps keep
// their entries. The caller must attach the element again or finish removing it.
void Layer_UnlinkElement(CLayer* layer, CLayerElementBase* element)
{
    // Comes first for the same reason as in Room_UnlinkLayer: the element's links are still whole.
    LayerWalk::ElementLeaving(element);
    (element->prev != nullptr ? element->prev->next : layer->firstElement) = element->next;
    (element->next != nullptr ? element->next->prev : layer->lastElement) = element->prev;
    element->next = nullptr;
    element->prev = nullptr;
    --layer->elementCount;
    if (element->type != LAYER_ELEMENT_INSTANCE) --layer->otherElementCount;
}

// Returns the new element id, or -1 for a null argument, in which case nothing has been changed.
int32_t Room_AddLayerElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool setUp)
{
    if (room == nullptr || layer == nullptr || element == nullptr) return -1;
    // Attaching files the element under this id, so it has to be assigned first.
    element->id = Layer_NextElementId();
    Room_AttachElement(room, layer, element, false);
    if (setUp) Layer_InitElementRuntime(room, layer, element);
    return element->id;
}

// When no layer is found at the depth, only a dynamicOnly call makes one; any other call returns
// -1. On -1 the element is neither attached nor freed, so it is still the caller's.
int32_t Room_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool setUp, bool dynamicOnly)
{
    if (room == nullptr || element == nullptr) return -1;
    CLayer* layer = Room_FindLayerAtDepth(room, depth, dynamicOnly);
    if (layer == nullptr) {
        if (!dynamicOnly) return -1;
        layer = Room_CreateDynamicLayer(room, depth);
    }
    return Room_AddLayerElement(room, layer, element, setUp);
}
