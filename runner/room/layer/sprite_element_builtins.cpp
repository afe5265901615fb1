// The layer_sprite_* built-ins: sprite elements made, found, read, changed
// and destroyed by scripts. Every miss but a create's missing layer is silent.
#include "platform/kernel/locale_text.h"
#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/sprite_frames.h"
#include "runner/script/argument_getters.h"

namespace {

// The sprite element the first argument names, once the count is right.
// The result holds the first default, then the value a getter answers for a
// missing element (setters keep the first default).
CLayerSpriteElement* SpriteArgs_Element(RValue& result, int32_t argc, const RValue* args, int32_t wanted,
                                        double missing = -1.0, double firstDefault = -1.0)
{
    // Two defaults are written in turn. For a getter with missing 1.0, a wrong argument count
    // leaves -1 in the result, while a right count with no such element leaves 1.
    RValue_AssignReal(&result, firstDefault);
    if (!LayerArgs_Count(argc, wanted)) return nullptr;
    RValue_AssignReal(&result, missing);
    // The downcast relies on the lookup returning only elements of the kind asked for here.
    return static_cast<CLayerSpriteElement*>(
        LayerBuiltin_FindElement(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SPRITE));
}

// The member pointer chooses which float is read, so the getters built on this differ only in the
// field and in the value they answer for a missing element.
void SpriteArgs_GetFloat(RValue& result, int32_t argc, const RValue* args, float CLayerSpriteElement::*field,
                         double missing)
{
    if (const CLayerSpriteElement* element = SpriteArgs_Element(result, argc, args, 1, missing))
        RValue_AssignReal(&result, element->*field);
}

// Writes one float field and leaves the result at -1 on success as well as on failure, so a script
// cannot tell from it whether the element was found.
void SpriteArgs_SetFloat(RValue& result, int32_t argc, const RValue* args, float CLayerSpriteElement::*field)
{
    // The second argument is converted only once an element is found; a miss never looks at it.
    if (CLayerSpriteElement* element = SpriteArgs_Element(result, argc, args, 2))
        element->*field = Arg_GetFloat(args, 1);
}

}  // namespace

// Gives the routines below one shared signature. The two instances stay unnamed because no sprite
// built-in here uses self or other.
#define SPRITE_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

// Makes an element on the layer named by argument 0 from a position and a sprite index. The result
// stays -1 unless the element reaches the layer.
SPRITE_BUILTIN(F_LayerSpriteCreate)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 4)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        Error_Show("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Taken from the pool only after the layer is known to exist, so the early returns above never
    // leave a taken record without an owner.
    auto* element = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(LAYER_ELEMENT_SPRITE));
    element->x = Arg_GetFloat(args, 1);
    element->y = Arg_GetFloat(args, 2);
    element->sprite_index = Arg_GetInt32(args, 3);
    // The fields are filled before the element is handed to the layer, and the value that comes
    // back becomes the script's result.
    RValue_AssignReal(&result, LayerBuiltin_AddElement(room, layer, element));
}

// The result is -1 in every case, whether or not an element was there to destroy.
SPRITE_BUILTIN(F_LayerSpriteDestroy)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    LayerBuiltin_DestroyElement(Layer_GetTargetRoom(), args, 0);
}

// A wrong count and an unknown layer both answer 0, the same as an element the layer does not
// hold.
SPRITE_BUILTIN(F_LayerSpriteExists)
{
    RValue_AssignReal(&result, 0.0);
    if (!LayerArgs_Count(argc, 2)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    // The kind is part of the question, so the id of another kind of element on this layer is not
    // asked about as a sprite.
    RValue_AssignReal(&result, LayerBuiltin_LayerHoldsElement(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_SPRITE));
}

// The first element of that name decides, whatever its kind.
SPRITE_BUILTIN(F_LayerSpriteGetId)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    const char* name = Arg_GetString(args, 1);
    if (name == nullptr) return;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next) {
        // Unnamed elements are passed over and case is ignored. With a background \"Sky\" ahead of
        // a sprite \"sky\", a search for \"SKY\" stops at the background and the result stays -1.
        if (element->name == nullptr || LocaleText_CompareNoCase(element->name, name) != 0) continue;
        if (element->type == LAYER_ELEMENT_SPRITE) RValue_AssignReal(&result, element->id);
        return;
    }
}

// Here -1 stands for a wrong count, a missing element and an element whose sprite_index is itself
// -1.
SPRITE_BUILTIN(F_LayerSpriteGetSprite)
{
    if (const CLayerSpriteElement* element = SpriteArgs_Element(result, argc, args, 1))
        RValue_AssignReal(&result, element->sprite_index);
}

// Passes -1 for a missing element, unlike the getters of speed, position and angle, which pass 0.
SPRITE_BUILTIN(F_LayerSpriteGetIndex)
{
    SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::image_index, -1.0);
}

SPRITE_BUILTIN(F_LayerSpriteGetSpeed)
{
    SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::image_speed, 0.0);
}

SPRITE_BUILTIN(F_LayerSpriteGetX) { SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::x, 0.0); }

SPRITE_BUILTIN(F_LayerSpriteGetY) { SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::y, 0.0); }

// A missing element reads as scale 1, which leaves sizes unchanged when a script multiplies by it.
SPRITE_BUILTIN(F_LayerSpriteGetXScale)
{
    SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::image_xscale, 1.0);
}

SPRITE_BUILTIN(F_LayerSpriteGetYScale)
{
    SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::image_yscale, 1.0);
}

SPRITE_BUILTIN(F_LayerSpriteGetAngle)
{
    SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::image_angle, 0.0);
}

SPRITE_BUILTIN(F_LayerSpriteGetBlend)
{
    // Read directly because the shared getter accepts only float members, and this field is
    // written as a 32-bit integer.
    if (const CLayerSpriteElement* element = SpriteArgs_Element(result, argc, args, 1, 0.0))
        RValue_AssignReal(&result, element->image_blend);
}

SPRITE_BUILTIN(F_LayerSpriteGetAlpha)
{
    SpriteArgs_GetFloat(result, argc, args, &CLayerSpriteElement::image_alpha, 0.0);
}

// The image index and play position stay: the new sprite takes them over.
SPRITE_BUILTIN(F_LayerSpriteChange)
{
    if (CLayerSpriteElement* element = SpriteArgs_Element(result, argc, args, 2))
        element->sprite_index = Arg_GetInt32(args, 1);
}

// A sprite whose frames come from its own sequence wraps the index into its
// keys and moves the play position to match; any other keeps it as given.
SPRITE_BUILTIN(F_LayerSpriteIndex)
{
    // Both defaults are 0, so this setter answers 0 on every path where the other setters answer
    // -1.
    CLayerSpriteElement* element = SpriteArgs_Element(result, argc, args, 2, 0.0, 0.0);
    if (element == nullptr) return;
    const float index = Arg_GetFloat(args, 1);
    // Stored first so that every early return below keeps the index as given; only the sequence
    // case replaces it.
    element->image_index = index;
    const CSprite* sprite = Sprite_Get(element->sprite_index);
    SpriteFrameSequence sequence;
    // The order of the tests matters: the sprite must exist before its sequence is asked for, and
    // the sequence is read only once the call has filled it.
    if (sprite == nullptr || !SpriteSequence_Get(sprite, &sequence) || !sequence.hasFramesTrack) return;
    // Receives both fields by address, so the index and the play position are updated together and
    // cannot drift apart.
    SpriteFrames_PlaceIndex(sequence, index, &element->image_index, &element->headPosition);
}

SPRITE_BUILTIN(F_LayerSpriteSpeed) { SpriteArgs_SetFloat(result, argc, args, &CLayerSpriteElement::image_speed); }

SPRITE_BUILTIN(F_LayerSpriteX) { SpriteArgs_SetFloat(result, argc, args, &CLayerSpriteElement::x); }

SPRITE_BUILTIN(F_LayerSpriteY) { SpriteArgs_SetFloat(result, argc, args, &CLayerSpriteElement::y); }

SPRITE_BUILTIN(F_LayerSpriteXScale) { SpriteArgs_SetFloat(result, argc, args, &CLayerSpriteElement::image_xscale); }

SPRITE_BUILTIN(F_LayerSpriteYScale) { SpriteArgs_SetFloat(result, argc, args, &CLayerSpriteElement::image_yscale); }

SPRITE_BUILTIN(F_LayerSpriteAngle) { SpriteArgs_SetFloat(result, argc, args, &CLayerSpriteElement::image_angle); }

SPRITE_BUILTIN(F_LayerSpriteBlend)
{
    // The conversion from signed to unsigned keeps the 32 bits, so an argument of -1 is stored as
    // 4294967295.
    if (CLayerSpriteElement* element = SpriteArgs_Element(result, argc, args, 2))
        element->image_blend = static_cast<uint32_t>(Arg_GetInt32(args, 1));
}

SPRITE_BUILTIN(F_LayerSpriteAlpha) { SpriteArgs_SetFloat(result, argc, args, &CLayerSpriteElement::image_alpha); }

#undef SPRITE_BUILTIN
