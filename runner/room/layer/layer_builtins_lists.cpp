// The layer built-ins that answer with lists of ids, and those that ask
// about one element: its layer, its kind, its instance.
#include <cstdio>

#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/instance/instance.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"

namespace {

// result := a new array of count reals, all 0; its items for the caller to fill.
RValue* LayerLists_NewArray(RValue& result, int32_t count)
{
    RefArray* array = Array_Create();
    // Taken from the global at the moment of creation, so the array belongs to whatever owner is
    // current when the built-in runs.
    array->m_ownerTag = g_CurrentArrayOwner;
    // With a count of 0 the array keeps the items and length Array_Create gave it, so the returned
    // pointer must not be written through.
    if (count > 0) {
        array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        array->m_length = count;
        for (int32_t i = 0; i < count; ++i) RValue_InitReal(&array->m_pItems[i], 0.0);
    }
    // The old value goes before arr and kind are overwritten; afterwards nothing would lead to it
    // any more. The array is complete by then, so result never holds a half-built one.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    return array->m_pItems;
}

// Gives the array [-1], not the plain number -1, so the script receives an array here too.
void LayerLists_ReturnNone(RValue& result) { RValue_InitReal(LayerLists_NewArray(result, 1), -1.0); }

// The one test behind both passes of LayerLists_ReturnLayerIds. Dynamic layers fail it whatever
// their depth, and depth is ignored when anyDepth is set.
bool LayerLists_Listed(const CLayer* layer, bool anyDepth, int32_t depth)
{
    return !layer->dynamic && (anyDepth || layer->depth == depth);
}

// The ids of the room's non-dynamic layers (of one depth unless anyDepth), in list order.
RValue* LayerLists_ReturnLayerIds(RValue& result, CRoom* room, bool anyDepth, int32_t depth, int32_t* countOut)
{
    // The first pass only counts, so the array can be allocated once at its exact size.
    int32_t count = 0;
    for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        if (LayerLists_Listed(layer, anyDepth, depth)) ++count;
    *countOut = count;
    // Result is left untouched here. The callers see a count of 0 and choose their own answer:
    // [-1] for one depth, an empty array for the whole room.
    if (count == 0) return nullptr;
    RValue* items = LayerLists_NewArray(result, count);
    int32_t i = 0;
    // This pass must use the same test over the same list as the count, or i would run past the
    // array. Writing real is enough, because LayerLists_NewArray has made each item a real
    // already.
    for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        if (LayerLists_Listed(layer, anyDepth, depth)) items[i++].real = layer->id;
    return items;
}

// True for an instance element whose instance carries a dead flag. An element without an instance
// pointer does not count as gone and is still listed. The cast is valid only after the type test.
bool LayerLists_IsGoneInstance(const CLayerElementBase* element)
{
    if (element->type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance != nullptr && (instance->m_Instflags & INSTANCE_DEAD_MASK) != 0;
}

// The element the first argument names, after the count check and the room
// test; messages start with the built-in's name.
CLayerElementBase* LayerLists_Element(int32_t argc, const RValue* args, const char* name)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s() - takes a single parameter", name);
    if (!LayerArgs_Count(argc, 1, text)) return nullptr;
    // Each null return from here has already reported its reason, a wrong count through Error_Show
    // and the rest on the console, so callers just return and leave their default result standing.
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) {
        g_DebugConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElementBase* element = Room_GetElementById(room, Arg_GetInt32(args, 0));
    if (element == nullptr) g_DebugConsole->Output("%s() - can't find specified element\n", name);
    return element;
}

}  // namespace

void F_LayerGetIdAtDepth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The room is tested before the argument count, so without a target room a wrong count goes
    // unreported. Both failures answer [-1].
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) {
        LayerLists_ReturnNone(result);
        return;
    }
    if (!LayerArgs_Count(argc, 1, "layer_get_id_at_depth() - takes a single argument")) {
        LayerLists_ReturnNone(result);
        return;
    }
    int32_t count = 0;
    // If layers 3 and 7 are the non-dynamic ones at depth 100, asking for 100 gives [3, 7]. A
    // depth without such layers leaves count at 0 and gives [-1].
    LayerLists_ReturnLayerIds(result, room, false, Arg_GetInt32(args, 0), &count);
    if (count == 0) LayerLists_ReturnNone(result);
}

void F_LayerGetAll(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    int32_t count = 0;
    LayerLists_ReturnLayerIds(result, room, true, 0, &count);
    // An empty array replaces the -1 set at the top, so a room without listed layers can be told
    // from a failed call.
    if (count == 0) LayerLists_NewArray(result, 0);
}

void F_LayerGetAllElements(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        g_DebugConsole->Output("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    // Dead instances may still be linked into the layer, so both passes skip them. A layer with
    // nothing else on it gives an empty array, while -1 means the layer or room was not found.
    int32_t count = 0;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        if (!LayerLists_IsGoneInstance(element)) ++count;
    RValue* items = LayerLists_NewArray(result, count);
    int32_t i = 0;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        if (!LayerLists_IsGoneInstance(element)) items[i++].real = element->id;
}

void F_LayerGetElementLayer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    const CLayerElementBase* element = LayerLists_Element(argc, args, "layer_get_element_layer");
    if (element == nullptr) return;
    // An element can be found by id and yet be on no layer; the result then stays -1.
    if (element->layer != nullptr)
        RValue_AssignReal(&result, element->layer->id);
    else
        g_DebugConsole->Output("layer_get_element_layer() - element is not on a valid layer\n");
}

void F_LayerGetElementType(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    // The element's type number is passed on as it is stored, for elements of every kind.
    if (const CLayerElementBase* element = LayerLists_Element(argc, args, "layer_get_element_type"))
        RValue_AssignReal(&result, element->type);
}

void F_LayerInstanceGetInstance(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A failure answers -4 here, not the -1 used by the other built-ins of this group.
    RValue_AssignReal(&result, -4.0);
    if (!LayerArgs_Count(argc, 1)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    // Looked up directly and not through LayerLists_Element, so a missing room or element stays
    // silent.
    const CLayerElementBase* element = Room_GetElementById(room, Arg_GetInt32(args, 0));
    if (element == nullptr || element->type != LAYER_ELEMENT_INSTANCE) return;
    RValue_Release(&result);
    // The id comes from the element itself and the instance pointer is not consulted, so no live
    // instance is needed for an answer.
    RValue_InitRefTyped(&result, REFTYPE_INSTANCE, static_cast<const CLayerInstanceElement*>(element)->inst_id);
}
