/*
 * Turns script arguments into elements and layers and adds, removes or looks for elements on
 * behalf of the built-ins. Elements are named by id alone, while a layer may be given by name or
 * by id, and a failed lookup comes back as null for the caller to handle.
 */
#include "runner/room/layer/layer_element_builtins.h"

#include "runner/room/layer.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"

CLayerElementBase* LayerBuiltin_FindElement(CRoom* room, const RValue* args, int32_t index, int32_t kind,
                                            bool needLayer)
{
    CLayerElementBase* element = Room_GetElementById(room, Arg_GetInt32(args, index));
    if (element == nullptr || element->type != kind) return nullptr;
    if (needLayer && element->layer == nullptr) return nullptr;
    return element;
}

CLayer* LayerBuiltin_FindLayer(CRoom* room, const RValue* argument)
{
    // The argument is treated as a list of one, hence index 0 in both reads. A number held in a
    // string is therefore taken as a name, not an id.
    if (RValue_Kind(argument) == VALUE_STRING) return Room_GetLayerByName(room, Arg_GetString(argument, 0));
    return Room_GetLayerById(room, Arg_GetInt32(argument, 0));
}

int32_t LayerBuiltin_AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element)
{
    // Elements added to another room get their run-time data when it starts.
    return Room_AddLayerElement(room, layer, element, room != nullptr && room == g_RunRoom);
}

void LayerBuiltin_DestroyElement(CRoom* room, const RValue* args, int32_t index)
{
    // The id goes on without a test of kind, so a caller that must spare other kinds has to check
    // with LayerBuiltin_FindElement first.
    Layer_RemoveElement(room, Arg_GetInt32(args, index), true, false);
}

double LayerBuiltin_LayerHoldsElement(const CLayer* layer, int32_t elementId, int32_t kind)
{
    if (layer == nullptr) return 0.0;
    // The search ends at the first matching id, even when its kind is wrong; ids are not compared
    // any further.
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        if (element->id == elementId) return element->type == kind ? 1.0 : 0.0;
    return 0.0;
}
