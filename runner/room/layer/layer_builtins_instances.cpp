// The layer built-ins that tie instances to layers and switch a layer's
// instances on and off.
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"

namespace {

// Null covers both other element types and an instance element without an instance. The walks
// below skip such elements instead of ending at them.
CInstance* LayerInstances_Of(const CLayerElementBase* element)
{
    if (element->type != LAYER_ELEMENT_INSTANCE) return nullptr;
    return static_cast<const CLayerInstanceElement*>(element)->instance;
}

// Another room's layers take an element for the id, made live when that room starts.
void LayerInstances_AddElsewhere(CRoom* room, CLayer* layer, int32_t instanceId)
{
    // instanceElements is keyed by instance id, so an element already held for this id is dealt
    // with before a new one is filed under the same key.
    CLayerInstanceElement** found = room->m_Layers.instanceElements.Find(instanceId);
    if (found != nullptr && (*found)->layer != nullptr) {
        CLayerInstanceElement* old = *found;
        CLayer* oldLayer = old->layer;
        // The old element is freed through its layer only if the room still knows that very layer
        // under its id. Otherwise the mismatch is reported and the old element is left alone.
        if (Room_GetLayerById(room, oldLayer->id) == oldLayer) {
            Room_FreeElement(room, oldLayer, old, false);
            if (oldLayer->dynamic && oldLayer->elementCount == 0) Room_DestroyLayer(room, oldLayer->id);
        } else {
            g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                                   oldLayer->id);
        }
    }
    auto* element = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(LAYER_ELEMENT_INSTANCE));
    // Must be set before attaching, which uses it as the key in instanceElements. Only the id is
    // recorded here, and no instance is looked up.
    element->inst_id = instanceId;
    element->id = Layer_NextElementId();
    Room_AttachElement(room, layer, element, false);
}

// Walks the whole list, deactivated instances included, until one is of the object or descends
// from it. An empty layer gives false.
bool LayerInstances_HoldsObject(const CLayer* layer, int32_t objectIndex)
{
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next) {
        const CInstance* instance = LayerInstances_Of(element);
        if (instance == nullptr) continue;
        if (instance->i_objectindex == objectIndex || Object_HasAncestor(instance->m_pObject, objectIndex)) return true;
    }
    return false;
}

// Changes the state at once and queues the instance in g_ActivationChangeList, where AppendUnique
// keeps a repeated switch from adding it twice.
void LayerInstances_Switch(CInstance* instance, bool deactivated)
{
    Instance_SetDeactivated(instance, deactivated);
    g_ActivationChangeList.AppendUnique(instance);
}

}  // namespace

// In the running room the instance itself is found and moved; in any other room only its id is
// used. The result is -1 in either case, success included.
void F_LayerAddInstance(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        Error_Show("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    // Instance_FindById is not tried for another room, so an unknown id raises no error on this
    // path.
    if (room != g_RunRoom) {
        LayerInstances_AddElsewhere(room, layer, id);
        return;
    }
    CInstance* instance = Instance_FindById(id);
    if (instance == nullptr) {
        Error_Show("layer_add_instance() - could not find specified instance");
        return;
    }
    // Taken off its present layer first, so that the instance does not end up with elements on two
    // layers.
    Layer_RemoveInstance(room, instance);
    Layer_AddInstanceToLayer(room, layer, instance);
}

void F_LayerHasInstance(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignBool(&result, false);
    if (!LayerArgs_Count(argc, 2)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        g_DebugConsole->Output("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t which = Arg_GetInt32(args, 1);
    // One argument serves two meanings: numbers below INSTANCE_FIRST_ID are object indexes, the
    // rest are instance ids.
    if (which < INSTANCE_FIRST_ID) {
        RValue_AssignBool(&result, LayerInstances_HoldsObject(layer, which));
        return;
    }
    const CInstance* instance = Instance_FindById(which);
    if (instance == nullptr) {
        g_DebugConsole->Output("layer_has_instance() - could not find specified instance\n");
        return;
    }
    // m_layerId counts only while the flag is set, so an equal id without the flag still gives
    // false. This answers from the instance's own fields and does not walk the layer's list.
    RValue_AssignBool(&result, (instance->m_Instflags & INSTANCE_ON_LAYER) != 0 && instance->m_layerId == layer->id);
}

// The result is 0 whether or not the layer was found, and an unknown layer is passed over without
// a message.
void F_InstanceActivateLayer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    if (!LayerArgs_Count(argc, 1)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    // Deactivated instances stand at the end of the list: walking back from
    // there, the first active one ends them.
    for (const CLayerElementBase* element = layer->lastElement; element != nullptr; element = element->prev) {
        CInstance* instance = LayerInstances_Of(element);
        if (instance == nullptr) continue;
        // With active A1, tile T1 and deactivated D2, D1 in the list, the walk switches D1 and D2
        // on, skips T1 and stops at A1. An instance out of the standing order could end it too
        // early.
        if ((instance->m_Instflags & INSTANCE_DEACTIVATED) == 0) break;
        LayerInstances_Switch(instance, false);
    }
}

// The mirror of F_InstanceActivateLayer: it starts at the head, where the active instances stand.
void F_InstanceDeactivateLayer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    if (!LayerArgs_Count(argc, 1)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next) {
        CInstance* instance = LayerInstances_Of(element);
        if (instance == nullptr) continue;
        // The standing order puts deactivated instances last, so no active one follows the first
        // of them. With A2, A1, T1, D1, it switches A2 and A1 off, skips T1 and stops at D1.
        if ((instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) break;
        LayerInstances_Switch(instance, true);
    }
}
