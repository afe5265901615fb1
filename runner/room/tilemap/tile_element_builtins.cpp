// The layer_tile_* built-ins: single legacy tiles (one part of a sprite
// image) made, read, changed and destroyed by scripts. Every miss is silent
// but the wrong argument counts; a create's missing layer is only a console line.
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/gfx/graphics_results.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Most members name themselves in double quotes when miscounted; create,
// destroy, region and get_region use the plain form.
bool TileArgs_Count(int32_t argc, int32_t wanted, bool quoted)
{
    if (argc == wanted) return true;
    if (!quoted) return LayerArgs_Count(argc, wanted);
    Error_Show("\"%s\"() - wrong number of arguments", Builtin_CurrentName(g_pCurrentBuiltin));
    return false;
}

// The tile element the first argument names, once the count is right. The
// result holds -1, then the value a getter answers for a missing element
// (setters keep -1).
CLayerTileElement* TileArgs_Element(RValue& result, int32_t argc, const RValue* args, int32_t wanted,
                                    double missing = -1.0, bool quoted = true)
{
    RValue_AssignReal(&result, -1.0);
    if (!TileArgs_Count(argc, wanted, quoted)) return nullptr;
    RValue_AssignReal(&result, missing);
    return static_cast<CLayerTileElement*>(
        LayerBuiltin_FindElement(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_TILE));
}

void TileArgs_GetFloat(RValue& result, int32_t argc, const RValue* args, float CLayerTileElement::*field,
                       double missing)
{
    if (const CLayerTileElement* element = TileArgs_Element(result, argc, args, 1, missing))
        RValue_AssignReal(&result, element->*field);
}

void TileArgs_SetFloat(RValue& result, int32_t argc, const RValue* args, float CLayerTileElement::*field)
{
    if (CLayerTileElement* element = TileArgs_Element(result, argc, args, 2)) element->*field = Arg_GetFloat(args, 1);
}

}  // namespace

#define TILE_ELEMENT_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

// Nothing is checked against the sprite: a region outside its image is the
// drawing's concern.
TILE_ELEMENT_BUILTIN(F_LayerTileCreate)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 8)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        g_DebugConsole->Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    auto* element = static_cast<CLayerTileElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILE));
    element->x = Arg_GetFloat(args, 1);
    element->y = Arg_GetFloat(args, 2);
    element->sprite_index = Arg_GetInt32(args, 3);
    element->xo = Arg_GetInt32(args, 4);
    element->yo = Arg_GetInt32(args, 5);
    element->width = Arg_GetInt32(args, 6);
    element->height = Arg_GetInt32(args, 7);
    element->visible = true;
    RValue_AssignReal(&result, LayerBuiltin_AddElement(room, layer, element));
}

TILE_ELEMENT_BUILTIN(F_LayerTileDestroy)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    LayerBuiltin_DestroyElement(Layer_GetTargetRoom(), args, 0);
}

// With one argument any element of that id in the room counts, whatever its
// kind; with a layer only a tile element on that layer does.
TILE_ELEMENT_BUILTIN(F_LayerTileExists)
{
    RValue_AssignReal(&result, 0.0);
    if (argc != 1 && argc != 2) {
        Error_Show("layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (argc == 1) {
        if (Room_GetElementById(room, Arg_GetInt32(args, 0)) != nullptr) RValue_AssignReal(&result, 1.0);
        return;
    }
    const CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) return;
    RValue_AssignReal(&result, LayerBuiltin_LayerHoldsElement(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_TILE));
}

TILE_ELEMENT_BUILTIN(F_LayerTileGetVisible)
{
    if (const CLayerTileElement* element = TileArgs_Element(result, argc, args, 1, 0.0))
        RValue_AssignReal(&result, element->visible ? 1.0 : 0.0);
}

TILE_ELEMENT_BUILTIN(F_LayerTileGetSprite)
{
    if (const CLayerTileElement* element = TileArgs_Element(result, argc, args, 1))
        RValue_AssignReal(&result, element->sprite_index);
}

TILE_ELEMENT_BUILTIN(F_LayerTileGetX) { TileArgs_GetFloat(result, argc, args, &CLayerTileElement::x, 0.0); }

TILE_ELEMENT_BUILTIN(F_LayerTileGetY) { TileArgs_GetFloat(result, argc, args, &CLayerTileElement::y, 0.0); }

TILE_ELEMENT_BUILTIN(F_LayerTileGetXScale)
{
    TileArgs_GetFloat(result, argc, args, &CLayerTileElement::image_xscale, 1.0);
}

TILE_ELEMENT_BUILTIN(F_LayerTileGetYScale)
{
    TileArgs_GetFloat(result, argc, args, &CLayerTileElement::image_yscale, 1.0);
}

TILE_ELEMENT_BUILTIN(F_LayerTileGetBlend)
{
    if (const CLayerTileElement* element = TileArgs_Element(result, argc, args, 1, 0.0))
        RValue_AssignReal(&result, element->image_blend);
}

TILE_ELEMENT_BUILTIN(F_LayerTileGetAlpha)
{
    TileArgs_GetFloat(result, argc, args, &CLayerTileElement::image_alpha, 0.0);
}

// [left, top, width, height]; a missing element gives -1, not an array.
TILE_ELEMENT_BUILTIN(F_LayerTileGetRegion)
{
    if (const CLayerTileElement* element = TileArgs_Element(result, argc, args, 1, -1.0, false))
        Graphics_ReturnRealArray(&result, 4, static_cast<double>(element->xo), static_cast<double>(element->yo),
                                 static_cast<double>(element->width), static_cast<double>(element->height));
}

// Anything but exactly 0 shows the tile, negative values and NaN included.
TILE_ELEMENT_BUILTIN(F_LayerTileVisible)
{
    if (CLayerTileElement* element = TileArgs_Element(result, argc, args, 2))
        element->visible = Arg_GetFloat(args, 1) != 0.0f;
}

// The region stays as it was, even when it does not fit the new sprite.
TILE_ELEMENT_BUILTIN(F_LayerTileChange)
{
    if (CLayerTileElement* element = TileArgs_Element(result, argc, args, 2))
        element->sprite_index = Arg_GetInt32(args, 1);
}

TILE_ELEMENT_BUILTIN(F_LayerTileRegion)
{
    CLayerTileElement* element = TileArgs_Element(result, argc, args, 5, -1.0, false);
    if (element == nullptr) return;
    element->xo = Arg_GetInt32(args, 1);
    element->yo = Arg_GetInt32(args, 2);
    element->width = Arg_GetInt32(args, 3);
    element->height = Arg_GetInt32(args, 4);
}

TILE_ELEMENT_BUILTIN(F_LayerTileX) { TileArgs_SetFloat(result, argc, args, &CLayerTileElement::x); }

TILE_ELEMENT_BUILTIN(F_LayerTileY) { TileArgs_SetFloat(result, argc, args, &CLayerTileElement::y); }

TILE_ELEMENT_BUILTIN(F_LayerTileXScale) { TileArgs_SetFloat(result, argc, args, &CLayerTileElement::image_xscale); }

TILE_ELEMENT_BUILTIN(F_LayerTileYScale) { TileArgs_SetFloat(result, argc, args, &CLayerTileElement::image_yscale); }

TILE_ELEMENT_BUILTIN(F_LayerTileBlend)
{
    if (CLayerTileElement* element = TileArgs_Element(result, argc, args, 2))
        element->image_blend = static_cast<uint32_t>(Arg_GetInt32(args, 1));
}

// Kept as given, even outside [0, 1].
TILE_ELEMENT_BUILTIN(F_LayerTileAlpha) { TileArgs_SetFloat(result, argc, args, &CLayerTileElement::image_alpha); }

#undef TILE_ELEMENT_BUILTIN
