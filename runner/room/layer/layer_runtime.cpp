// Run-time data of elements in a live room: set up at room start (or at once
// for an element made in the current room) and taken away at room end or
// when the element goes.
#include "runner/room/layer/layer_runtime.h"

#include <cmath>

#include "runner/core/console.h"
#include "runner/instance/instance.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/room/room_record.h"

namespace {

// Sets up what a room's elements need while the room is live: attached instances, tile blocks,
// particle systems and sequence instances. Layer_InitElementRuntime and
// Layer_CleanupElementRuntime work on one element, and its runtimeData flag keeps either from
// doing its work twice in a row. Room_StartLayers first sets up the elements, then places the
// instances still on no layer, and last drops elements that found no instance and moves
// deactivated ones to the tail. Room_CleanupLayerRuntime runs the clean-up over the whole room but
// keeps the layers and elements.
void LayerRuntime_AttachInstance(CRoom* room, CLayer* layer, CLayerInstanceElement* element)
{
    if (element->inst_id < 0) return;
    CInstance* instance = Instance_FindById(element->inst_id);
    if (instance == nullptr) return;
    if (instance->m_layerId != -1 && (instance->m_Instflags & INSTANCE_ON_LAYER) != 0) {
        // The instance stood on another element: that one goes, this one takes over.
        CLayer* other = Room_GetLayerById(room, instance->m_layerId);
        for (CLayerElementBase* old = other != nullptr ? other->firstElement : nullptr; old != nullptr;
             old = old->next) {
            if (old == element || old->type != LAYER_ELEMENT_INSTANCE ||
                static_cast<CLayerInstanceElement*>(old)->instance != instance)
                continue;
            // The old element is taken apart here rather than through Room_FreeElement, so the
            // instance is neither taken off its layer nor destroyed; it passes straight to the new
            // element.
            CLayerElementBase** entry = room->m_Layers.elementIds.Find(old->id);
            if (entry != nullptr && *entry == old) room->m_Layers.elementIds.Delete(old->id);
            if (room->m_Layers.lastHitElement == old) room->m_Layers.lastHitElement = nullptr;
            Layer_UnlinkElement(other, old);
            LayerPool_ReturnElement(old);
            // The walk has to end here: the record is back in its pool, and its next link no
            // longer belongs to this layer.
            break;
        }
        // Files the new element under the instance's id, where Layer_DetachInstance and
        // Layer_RepositionInstanceElement look for it.
        room->m_Layers.instanceElements.Insert(instance->i_id, element);
    }
    element->instance = instance;
    instance->m_Instflags |= INSTANCE_ON_LAYER;
    instance->m_layerId = layer->id;
    element->runtimeData = true;
}

void LayerRuntime_FillTileBlocks(CLayerTileListElement* element)
{
    const LayerTileSource* source = element->tileSource;
    // A missing source counts as zero tiles, so the loop below never reads it.
    element->tileCount = source != nullptr ? source->count : 0;
    TileBlock* block = nullptr;
    for (int32_t i = 0; i < element->tileCount; ++i) {
        // True for the first tile, so block is set before any slot is written, and again each time
        // a block is full: tile kSlots goes to slot 0 of the second block.
        if (i % TileBlock::kSlots == 0) {
            block = LayerPool_TakeTileBlock();
            // Blocks are linked at the tail, which keeps the tiles in source order. The first one
            // becomes firstBlock, as there is no earlier block to link from.
            block->prev = element->lastBlock;
            (element->lastBlock != nullptr ? element->lastBlock->next : element->firstBlock) = block;
            element->lastBlock = block;
            ++element->blockCount;
        }
        const RoomTileRecord& tile = source->tiles[i];
        LayerTileSlot& slot = block->slots[i % TileBlock::kSlots];
        slot.x = static_cast<float>(tile.x);
        slot.y = static_cast<float>(tile.y);
        slot.backgroundIndex = static_cast<float>(tile.backgroundIndex);
        slot.sourceLeft = static_cast<float>(tile.sourceLeft);
        slot.sourceTop = static_cast<float>(tile.sourceTop);
        slot.width = static_cast<float>(tile.width);
        slot.height = static_cast<float>(tile.height);
        slot.depth = static_cast<float>(tile.depth);
        slot.id = static_cast<float>(tile.id);
        slot.xScale = tile.xScale;
        slot.yScale = tile.yScale;
        // The low 24 bits are the blend colour and the top byte the alpha: 0x40FF0000 gives blend
        // 0xFF0000 and alpha 64 / 255, about 0.25. A float holds every 24-bit whole number
        // exactly.
        slot.blend = static_cast<float>(tile.colour & 0xFFFFFF);
        slot.alpha = static_cast<float>(tile.colour >> 24) / 255.0f;
        slot.visible = 1;
        ++block->used;
    }
}

void LayerRuntime_FreeTileBlocks(CLayerTileListElement* element)
{
    while (element->firstBlock != nullptr) {
        TileBlock* block = element->firstBlock;
        // The next link is read before the block goes back, because returning it resets its
        // fields.
        element->firstBlock = block->next;
        LayerPool_ReturnTileBlock(block);
    }
    // Must be cleared as well, or a later fill would link its first block behind a recycled one.
    element->lastBlock = nullptr;
    element->blockCount = 0;
}

}  // namespace

void Layer_InitElementRuntime(CRoom* room, CLayer* layer, CLayerElementBase* element)
{
    if (room == nullptr || layer == nullptr || element == nullptr || element->runtimeData) return;
    switch (element->type) {
    case LAYER_ELEMENT_INSTANCE:
        LayerRuntime_AttachInstance(room, layer, static_cast<CLayerInstanceElement*>(element));
        // Returns without setting the flag, because LayerRuntime_AttachInstance sets it only when
        // the instance exists. An element whose instance is missing stays without one, and
        // Room_StartLayers removes it later.
        return;
    case LAYER_ELEMENT_TILE_LIST: LayerRuntime_FillTileBlocks(static_cast<CLayerTileListElement*>(element)); break;
    case LAYER_ELEMENT_PARTICLES: {
        auto* particles = static_cast<CLayerParticleElement*>(element);
        // An element without an asset makes no system, and one that already has a system keeps it.
        if (particles->ps != -1 && particles->systemIndex == -1)
            particles->systemIndex = LayerParticles_CreateFromAsset(particles, layer->id, false);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        auto* sequence = static_cast<CLayerSequenceElement*>(element);
        const int32_t index = LayerSequence_CreateInstance(room, sequence);
        // Leaves before the flag is set, so a later call for this element tries again.
        if (index < 0) {
            g_DebugConsole->Output("Couldn't create new sequence instance for layer element\n");
            return;
        }
        // Listed and holding its instance before the create event runs.
        room->AddSequenceElementId(sequence->id);
        sequence->sequenceInstance = index;
        LayerSequence_StartInstance(index);
        break;
    }
    default: break;
    }
    element->runtimeData = true;
}

void Layer_CleanupElementRuntime(CRoom* room, CLayerElementBase* element)
{
    if (element == nullptr || !element->runtimeData) return;
    switch (element->type) {
    case LAYER_ELEMENT_INSTANCE: {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        // Looked up by id rather than through the stored pointer, so an instance that no longer
        // exists gives null and is not written to.
        CInstance* instance = Instance_FindById(instanceElement->inst_id);
        if (instance != nullptr) {
            instance->m_Instflags &= ~INSTANCE_ON_LAYER;
            instance->m_layerId = -1;
        }
        instanceElement->instance = nullptr;
        break;
    }
    case LAYER_ELEMENT_TILE_LIST: LayerRuntime_FreeTileBlocks(static_cast<CLayerTileListElement*>(element)); break;
    case LAYER_ELEMENT_SEQUENCE: {
        auto* sequence = static_cast<CLayerSequenceElement*>(element);
        // Set-up in reverse: off the room's list first, then the instance freed while the element
        // still holds its index.
        if (room != nullptr) room->RemoveSequenceElementId(sequence->id);
        LayerSequence_FreeInstance(sequence->sequenceInstance);
        sequence->sequenceInstance = -1;
        break;
    }
    default: break;
    }
    // Lets the next Layer_InitElementRuntime set the element up again.
    element->runtimeData = false;
}

void Room_StartLayers(CRoom* room)
{
    if (room == nullptr) return;
    for (CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        for (CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
            Layer_InitElementRuntime(room, layer, element);
    // Must follow the pass over the elements: instances that an element names carry the flag by
    // now and are skipped. Placed earlier, they could take their layer from their depth instead of
    // from their element.
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactive})
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
            if ((instance->m_Instflags & INSTANCE_ON_LAYER) == 0) Layer_AddInstance(room, instance);
    for (CLayer* layer = room->m_Layers.first; layer != nullptr;) {
        // Taken now, since the layer may be destroyed in the loop below and its links reset.
        CLayer* const nextLayer = layer->next;
        bool destroyed = false;
        for (CLayerElementBase* element = layer->firstElement; element != nullptr;) {
            CLayerElementBase* const next = element->next;
            if (element->type == LAYER_ELEMENT_INSTANCE &&
                static_cast<CLayerInstanceElement*>(element)->instance == nullptr) {
                // The last element of a dynamic layer takes the layer with it.
                destroyed = layer->dynamic && layer->elementCount == 1;
                // Whether the layer goes is worked out before this call, because the layer must
                // not be read after it. With one element in a dynamic layer the count falls to
                // zero and the layer goes too; with two it stays.
                Layer_RemoveElement(room, element->id, true, false);
                if (destroyed) break;
            }
            element = next;
        }
        if (!destroyed) {
            // Goes from the tail to the head so that an element moved to the tail is not met
            // again. The moved ones end in reverse order: A, B, C with A and B deactivated becomes
            // C, B, A.
            for (CLayerElementBase* element = layer->lastElement; element != nullptr;) {
                CLayerElementBase* const prev = element->prev;
                if (element->type == LAYER_ELEMENT_INSTANCE) {
                    const CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
                    if (instance != nullptr && (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) {
                        Layer_UnlinkElement(layer, element);
                        Room_AttachElement(nullptr, layer, element, true);
                    }
                }
                element = prev;
            }
        }
        layer = nextLayer;
    }
}

void Room_CleanupLayerRuntime(CRoom* room)
{
    if (room == nullptr) return;
    for (CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        for (CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
            Layer_CleanupElementRuntime(room, element);
    // Comes after the loop, when the sequence instances of the elements have been freed.
    Layer_DropScriptInstance();
}

void Room_SuspendLayers(CRoom* room) { Room_CleanupLayerRuntime(room); }
