// Moving a layer to another depth, and merging a dynamic layer into the
// dynamic layer it meets at its new depth.
#include "runner/instance/instance.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_walk.h"
#include "runner/room/room.h"

namespace {

// The groups of a layer's element list, front to back: active instances, elements of other kinds,
// deactivated instances. LayerDepth_Merge keeps them in this order when it joins two lists.
enum class LayerDepthRun { ActiveInstance, Other, DeactivatedInstance };

// "Active" here means out of the room's deactivated list, the order the lists keep.
LayerDepthRun LayerDepth_RunOf(const CLayerElementBase* element)
{
    if (element->type != LAYER_ELEMENT_INSTANCE) return LayerDepthRun::Other;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    // An instance element without an instance pointer falls through and counts as active.
    if (instance != nullptr && (instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) != 0)
        return LayerDepthRun::DeactivatedInstance;
    return LayerDepthRun::ActiveInstance;
}

// Links the element in front of before, or at the end of the list when before is null. Where a
// neighbour is missing, the layer's first or last pointer is set instead. The element must already
// be out of its old list, and the layer's counts are left to the caller.
void LayerDepth_LinkBefore(CLayer* layer, CLayerElementBase* element, CLayerElementBase* before)
{
    element->next = before;
    element->prev = before != nullptr ? before->prev : layer->lastElement;
    (element->prev != nullptr ? element->prev->next : layer->firstElement) = element;
    (before != nullptr ? before->prev : layer->lastElement) = element;
}

// Joins the lists group by group, the moved elements ahead of those already there except that
// others follow the last active instance. With a1 a2 t1 t2 d1 moved into A1 A2 T1 D1 (a active, t
// other, d deactivated), the result is a1 a2 A1 A2 t1 t2 T1 d1 D1.
void LayerDepth_Merge(CRoom* room, CLayer* from, CLayer* into)
{
    // Where each run of the moved layer goes, fixed before anything moves.
    CLayerElementBase* const originalFirst = into->firstElement;
    CLayerElementBase* firstDeactivated = nullptr;
    CLayerElementBase* lastActive = nullptr;
    for (CLayerElementBase* element = into->firstElement; element != nullptr; element = element->next) {
        const LayerDepthRun run = LayerDepth_RunOf(element);
        if (run == LayerDepthRun::DeactivatedInstance) {
            firstDeactivated = element;
            break;
        }
        if (run == LayerDepthRun::ActiveInstance) lastActive = element;
    }
    CLayerElementBase* otherAfter = lastActive;
    // Read while the moved layer is still whole. LayerDepth_LinkBefore does not count, so the
    // totals are added after the loop.
    const int32_t moved = from->elementCount;
    const int32_t movedOther = from->otherElementCount;
    while (from->firstElement != nullptr) {
        CLayerElementBase* element = from->firstElement;
        Layer_UnlinkElement(from, element);
        // Both links back to the layer must change, the element's pointer and the instance's layer
        // id, because the old layer is about to go back to the pool.
        element->layer = into;
        if (element->type == LAYER_ELEMENT_INSTANCE) {
            CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
            if (instance != nullptr) instance->m_layerId = into->id;
        }
        switch (LayerDepth_RunOf(element)) {
        case LayerDepthRun::ActiveInstance: LayerDepth_LinkBefore(into, element, originalFirst); break;
        case LayerDepthRun::Other:
            if (otherAfter != nullptr) {
                LayerDepth_LinkBefore(into, element, otherAfter->next);
                // Advancing the mark keeps the moved elements in their own order; without it t1 t2
                // would arrive as t2 t1.
                otherAfter = element;
            } else {
                LayerDepth_LinkBefore(into, element, originalFirst);
            }
            break;
        case LayerDepthRun::DeactivatedInstance: LayerDepth_LinkBefore(into, element, firstDeactivated); break;
        }
    }
    into->elementCount += moved;
    into->otherElementCount += movedOther;
    // The layer leaves the room's list before the pool takes it. From here on the pointer must not
    // be used, which also holds for the caller of Layer_SetDepth after a merge.
    Room_UnlinkLayer(room, from);
    LayerPool_ReturnLayer(from);
}

void LayerDepth_MoveAfter(CRoom* room, CLayer* layer, CLayer* after)
{
    // Called while the layer still has its old neighbours, since the lines below overwrite next
    // and prev.
    LayerWalk::LayerLeaving(layer);
    RoomLayers& layers = room->m_Layers;
    (layer->prev != nullptr ? layer->prev->next : layers.first) = layer->next;
    (layer->next != nullptr ? layer->next->prev : layers.last) = layer->prev;
    // A null after means the front of the list. The neighbour is read only now, after the
    // unlinking, so it can't be the layer itself; after must not be the layer either.
    layer->prev = after;
    layer->next = after != nullptr ? after->next : layers.first;
    (layer->prev != nullptr ? layer->prev->next : layers.first) = layer;
    (layer->next != nullptr ? layer->next->prev : layers.last) = layer;
}

}  // namespace

void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge)
{
    if (room == nullptr || layer == nullptr || layer->depth == depth) return;
    // Layers are linked by ascending depth, so the direction of the change tells which side to
    // search.
    const bool lower = depth < layer->depth;
    layer->depth = depth;
    const bool mayMerge = merge && layer->dynamic;
    if (lower) {
        // Going lower, the layer stops in front of layers of equal depth: with depths 0, 100, 100,
        // 300, setting the last to 100 places it right behind the 0. A dynamic layer of the same
        // depth met on the way takes the elements instead, if merging is allowed.
        for (CLayer* other = layer->prev; other != nullptr; other = other->prev) {
            if (other->depth < depth) {
                if (layer->prev != other) LayerDepth_MoveAfter(room, layer, other);
                return;
            }
            if (mayMerge && other->dynamic && other->depth == depth) {
                LayerDepth_Merge(room, layer, other);
                return;
            }
        }
        if (room->m_Layers.first != layer) LayerDepth_MoveAfter(room, layer, nullptr);
    } else {
        // Going higher, the layer ends up behind its equals: with 0, 100, 100, 300, setting the
        // first to 100 places it just before the 300. A layer already in the right place is not
        // relinked.
        for (CLayer* other = layer->next; other != nullptr; other = other->next) {
            if (other->depth > depth) {
                if (layer->next != other) LayerDepth_MoveAfter(room, layer, other->prev);
                return;
            }
            if (mayMerge && other->dynamic && other->depth == depth) {
                LayerDepth_Merge(room, layer, other);
                return;
            }
        }
        if (room->m_Layers.last != layer) LayerDepth_MoveAfter(room, layer, room->m_Layers.last);
    }
}
