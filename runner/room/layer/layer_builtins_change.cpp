// The layer built-ins that make, destroy and move layers, and move elements
// between layers.
#include <cstdio>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/instance/instance.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"

namespace {

// Null means either an element of another type or an instance element that has no instance at
// present, so callers need a single test for both.
CInstance* LayerChange_ElementInstance(const CLayerElementBase* element)
{
    if (element->type != LAYER_ELEMENT_INSTANCE) return nullptr;
    return static_cast<const CLayerInstanceElement*>(element)->instance;
}

}  // namespace

void F_LayerCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Set before any check, so that each early return below leaves -1 as the answer.
    RValue_AssignReal(&result, -1.0);
    if (argc < 1) {
        Error_Show("layer_create() - must have at least 1 argument");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 0);
    const char* name = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    CRoom* room = Layer_GetTargetRoom();
    // Without a room the layer would belong to nothing.
    if (room == nullptr) return;
    CLayer* layer = Room_CreateLayer(room, depth, name);
    if (name == nullptr) {
        // The made name needs the new id; the layer owns it like a given one.
        char* made = new char[16];
        // The 16 bytes fit exactly: "_layer_" takes 7, a 32-bit id at most 8 hex digits, and the
        // terminator 1. Id 26 gives "_layer_1a".
        std::snprintf(made, 16, "%s_%x", "_layer", static_cast<unsigned>(layer->id));
        layer->name = made;
    }
    RValue_AssignReal(&result, layer->id);
}

// The result is -1 on success as well, so a script cannot tell from it whether a layer was
// destroyed.
void F_LayerDestroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    CRoom* room = Layer_GetTargetRoom();
    const CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        g_DebugConsole->Output("layer_destroy() - layer not found in current room\n");
        return;
    }
    Room_DestroyLayer(room, layer->id);
}

// Removes the layer's instance elements and leaves the layer itself and its other elements in
// place.
void F_LayerDestroyInstances(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        g_DebugConsole->Output("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    // Destroy events run during the walk and may remove or move any element,
    // so the walk follows ids taken beforehand, not the links.
    std::vector<int32_t> ids;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        if (element->type == LAYER_ELEMENT_INSTANCE) ids.push_back(element->id);
    // Kept as a number so that the loop below need not read layer again, since the events it
    // triggers can change the room's layers.
    const int32_t layerId = layer->id;
    for (const int32_t id : ids) {
        const CLayerElementBase* element = Room_GetElementById(room, id);
        // Leaves out elements that an earlier destroy event has removed or moved away. With ids 5,
        // 6, 7, if destroying 5 moves 6 to another layer, 6 survives and 7 is still removed.
        if (element == nullptr || element->layer == nullptr || element->layer->id != layerId) continue;
        Layer_RemoveElement(room, id, false, true);
    }
}

void F_LayerDepth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        g_DebugConsole->Output("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 1);
    // An unchanged depth ends here, so no instance is queued for a depth change that did not
    // happen.
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    // Instances carry a depth of their own, which has to follow the layer's. Elements of other
    // types have no such copy and are passed over.
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next) {
        if (CInstance* instance = LayerChange_ElementInstance(element)) {
            // A float holds whole numbers exactly up to 16777216 in size, so depths within that
            // range survive the cast unchanged.
            instance->i_depth = static_cast<float>(depth);
            g_DepthChangeList.AppendUnique(instance);
        }
    }
}

// Unlinks the element, updates its instance, attaches it to the target and then puts it in its
// proper place. The element keeps its id, and the result stays -1 even when the move succeeds.
void F_LayerElementMove(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) {
        g_DebugConsole->Output("layer_element_move() - room is invalid\n");
        return;
    }
    CLayerElementBase* element = Room_GetElementById(room, Arg_GetInt32(args, 0));
    if (element == nullptr) {
        g_DebugConsole->Output("layer_element_move() - can't find specified element\n");
        return;
    }
    CLayer* target = Room_GetLayerById(room, Arg_GetInt32(args, 1));
    if (target == nullptr) {
        g_DebugConsole->Output("layer_element_move() - can't find target layer\n");
        return;
    }
    // Moving to the same layer changes nothing, so the element also keeps its place in the list.
    if (element->layer == target) return;
    // The old layer stays, even dynamic and empty.
    if (element->layer != nullptr) Layer_UnlinkElement(element->layer, element);
    // The element has to be off its old list by now, because attaching overwrites next and prev,
    // and the old neighbours would be left pointing at it.
    CInstance* instance = LayerChange_ElementInstance(element);
    if (instance != nullptr) {
        // The layer id and the flag go together: F_LayerHasInstance reads both to decide which
        // layer holds the instance.
        instance->m_layerId = target->id;
        instance->m_Instflags |= INSTANCE_ON_LAYER;
    }
    // The room's maps already hold the element.
    Room_AttachElement(nullptr, target, element, false);
    // Attaching put the instance at the head whatever its state. A deactivated one left there
    // would end the walk of F_InstanceDeactivateLayer before it reached any active instance.
    if (instance != nullptr) Layer_RepositionInstanceElement(room, instance);
}
