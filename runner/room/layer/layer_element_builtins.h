// The shape every layer-element built-in shares (backgrounds, sprites, legacy
// tiles, tilemaps, sequences): a default result, an exact argument count, the
// target room, the element or layer named by an argument, and the shared ways
// to create, destroy and look for an element.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CRoom;
class CLayer;
struct CLayerElementBase;

// The element an argument names in the room when it is of the kind; null
// when missing or of another kind (the lookup still refreshes the room's
// last-hit element). With needLayer, an element on no layer counts as missing.
CLayerElementBase* LayerBuiltin_FindElement(CRoom* room, const RValue* args, int32_t index, int32_t kind,
                                            bool needLayer = false);
// A string argument names a layer (ignoring case, first in depth order); any
// other value is a layer id.
CLayer* LayerBuiltin_FindLayer(CRoom* room, const RValue* argument);
// Gives a fresh element the next element id, attaches it to the layer and,
// when the room is the current one, sets it up at once. Its id.
int32_t LayerBuiltin_AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element);
// Removes the element an argument names, of any kind, and a dynamic layer it leaves empty.
void LayerBuiltin_DestroyElement(CRoom* room, const RValue* args, int32_t index);
// 1 when the first element with the id on the layer is of the kind, else 0
// (also for an id that lives on another layer).
double LayerBuiltin_LayerHoldsElement(const CLayer* layer, int32_t elementId, int32_t kind);
