// The layer_background_* built-ins: background elements made, found, read,
// changed and destroyed by scripts. A background element whose data record
// is absent counts as missing; every miss but a create's missing layer is silent.
#include <cstring>
#include <iterator>

#include "platform/kernel/locale_text.h"
#include "runner/core/error/error.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/sprite_frames.h"
#include "runner/script/argument_getters.h"

namespace {

// The data record of the background element the first argument names, once
// the count is right. The result holds the first default (-1), then the
// value a getter answers for a missing element (setters keep -1).
CLayerBackgroundData* BackgroundArgs_Data(RValue& result, int32_t argc, const RValue* args, int32_t wanted,
                                          double missing = -1.0, const char* countText = nullptr)
{
    // Set before the count check, so a wrong count answers -1 even in getters whose default for a
    // missing element is something else.
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, wanted, countText)) return nullptr;
    RValue_AssignReal(&result, missing);
    // The cast down from the common element header is valid only because the lookup is asked for
    // the background kind.
    auto* element = static_cast<CLayerBackgroundElement*>(
        LayerBuiltin_FindElement(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_BACKGROUND));
    // Callers get one null for all failures: wrong count, no such element, or an element without a
    // data record. The result is already filled in by then, so they can simply return.
    return element != nullptr ? element->background : nullptr;
}

// Takes the field as a member pointer, so the flag getters differ only in the field and in the
// value answered for a missing element. On null the result is left as the lookup set it.
void BackgroundArgs_GetFlag(RValue& result, int32_t argc, const RValue* args, bool CLayerBackgroundData::*field,
                            double missing)
{
    if (const CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 1, missing))
        RValue_AssignReal(&result, data->*field ? 1.0 : 0.0);
}

// The float counterpart of the flag getter; the field widens to the result's number without
// rounding.
void BackgroundArgs_GetFloat(RValue& result, int32_t argc, const RValue* args, float CLayerBackgroundData::*field,
                             double missing)
{
    if (const CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 1, missing))
        RValue_AssignReal(&result, data->*field);
}

// The new value is read only after the count and the element have been checked. The result stays
// -1 even when the write succeeds, so a script cannot tell success from a miss by it.
void BackgroundArgs_SetFlag(RValue& result, int32_t argc, const RValue* args, bool CLayerBackgroundData::*field)
{
    if (CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 2)) data->*field = Arg_GetBool(args, 1);
}

// Stores the number as given, with no clamping, for alpha, speed and both scales alike.
void BackgroundArgs_SetFloat(RValue& result, int32_t argc, const RValue* args, float CLayerBackgroundData::*field)
{
    if (CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 2)) data->*field = Arg_GetFloat(args, 1);
}

}  // namespace

// Gives the handlers one shared signature, with the two instance parameters unnamed because none
// of them uses the calling instances. It is undefined again at the end of the file.
#define BACKGROUND_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

BACKGROUND_BUILTIN(F_LayerBackgroundCreate)
{
    // Every early return below leaves this -1 as the answer.
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        Error_Show("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // The layer is resolved before an element is taken from the pool, so a failed lookup leaves no
    // element to give back.
    auto* element = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(LAYER_ELEMENT_BACKGROUND));
    // The element comes from a pool but its data record is allocated separately, and the element
    // owns it from the assignment below.
    auto* data = new CLayerBackgroundData();
    data->sprite_index = Arg_GetInt32(args, 1);
    // Replaces the record's default of 0xFFFFFF with all 32 bits set, so reading the blend of a
    // new background gives 4294967295 rather than 16777215.
    data->blendColour = 0xFFFFFFFF;
    element->background = data;
    // The element is filled in before it joins the layer, so it is never attached without its data
    // record.
    RValue_AssignReal(&result, LayerBuiltin_AddElement(room, layer, element));
}

BACKGROUND_BUILTIN(F_LayerBackgroundDestroy)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    // The result remains -1 whether or not an element was found.
    LayerBuiltin_DestroyElement(Layer_GetTargetRoom(), args, 0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundExists)
{
    // A wrong count or an unknown layer both count as "does not exist".
    RValue_AssignReal(&result, 0.0);
    if (!LayerArgs_Count(argc, 2)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    // The id is tested against the named layer together with the kind, so a sprite element's id
    // does not pass as a background.
    RValue_AssignReal(&result, LayerBuiltin_LayerHoldsElement(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_BACKGROUND));
}

// The element that bears the layer's own name; the first name match decides,
// whatever its kind.
BACKGROUND_BUILTIN(F_LayerBackgroundGetId)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    // A layer without a name can match nothing and answers -1.
    if (layer == nullptr || layer->name == nullptr) return;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next) {
        // Unnamed elements are skipped before the comparison, which needs two texts.
        if (element->name == nullptr || LocaleText_CompareNoCase(element->name, layer->name) != 0) continue;
        if (element->type == LAYER_ELEMENT_BACKGROUND) RValue_AssignReal(&result, element->id);
        // Outside the kind test on purpose of the first-match rule: if layer "Sky" holds a sprite
        // element "sky" ahead of a background "Sky", the answer is -1.
        return;
    }
}

// A missing background reads as visible (1), while a wrong argument count still reads -1.
BACKGROUND_BUILTIN(F_LayerBackgroundGetVisible)
{
    BackgroundArgs_GetFlag(result, argc, args, &CLayerBackgroundData::visible, 1.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetSprite)
{
    // No separate default is passed, so a missing element gives -1, the same number as a
    // background that has no sprite set.
    if (const CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 1))
        RValue_AssignReal(&result, data->sprite_index);
}

// Missing elements read as not tiled; vertical tiling and stretch follow the same rule.
BACKGROUND_BUILTIN(F_LayerBackgroundGetHTiled)
{
    BackgroundArgs_GetFlag(result, argc, args, &CLayerBackgroundData::htiled, 0.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetVTiled)
{
    BackgroundArgs_GetFlag(result, argc, args, &CLayerBackgroundData::vtiled, 0.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetStretch)
{
    BackgroundArgs_GetFlag(result, argc, args, &CLayerBackgroundData::stretch, 0.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetBlend)
{
    // The colour is unsigned, so a found element never answers a negative number; 0 may mean
    // either black or a missing element.
    if (const CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 1, 0.0))
        RValue_AssignReal(&result, data->blendColour);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetAlpha)
{
    BackgroundArgs_GetFloat(result, argc, args, &CLayerBackgroundData::blendAlpha, 0.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetIndex)
{
    // A missing element answers -1 here, unlike alpha and speed, which answer 0.
    BackgroundArgs_GetFloat(result, argc, args, &CLayerBackgroundData::image_index, -1.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetSpeed)
{
    BackgroundArgs_GetFloat(result, argc, args, &CLayerBackgroundData::image_speed, 0.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetXScale)
{
    // A missing element reads as scale 1, meaning unscaled, and the vertical getter does the same.
    BackgroundArgs_GetFloat(result, argc, args, &CLayerBackgroundData::xscale, 1.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundGetYScale)
{
    BackgroundArgs_GetFloat(result, argc, args, &CLayerBackgroundData::yscale, 1.0);
}

BACKGROUND_BUILTIN(F_LayerBackgroundVisible)
{
    BackgroundArgs_SetFlag(result, argc, args, &CLayerBackgroundData::visible);
}

// Also registered as layer_background_change, whose wrong-count text names
// this one.
BACKGROUND_BUILTIN(F_LayerBackgroundSprite)
{
    // The -1 is spelled out only because the count text follows it in the parameter list. Just the
    // sprite changes: the current frame index is kept as it was.
    if (CLayerBackgroundData* data =
            BackgroundArgs_Data(result, argc, args, 2, -1.0, "layer_background_sprite() - wrong number of arguments"))
        data->sprite_index = Arg_GetInt32(args, 1);
}

BACKGROUND_BUILTIN(F_LayerBackgroundHTiled)
{
    BackgroundArgs_SetFlag(result, argc, args, &CLayerBackgroundData::htiled);
}

BACKGROUND_BUILTIN(F_LayerBackgroundVTiled)
{
    BackgroundArgs_SetFlag(result, argc, args, &CLayerBackgroundData::vtiled);
}

BACKGROUND_BUILTIN(F_LayerBackgroundStretch)
{
    BackgroundArgs_SetFlag(result, argc, args, &CLayerBackgroundData::stretch);
}

BACKGROUND_BUILTIN(F_LayerBackgroundBlend)
{
    if (CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 2))
        data->blendColour = static_cast<uint32_t>(Arg_GetInt32(args, 1));
}

BACKGROUND_BUILTIN(F_LayerBackgroundAlpha)
{
    BackgroundArgs_SetFloat(result, argc, args, &CLayerBackgroundData::blendAlpha);
}

// Negative indices count back from the last frame.
BACKGROUND_BUILTIN(F_LayerBackgroundIndex)
{
    if (CLayerBackgroundData* data = BackgroundArgs_Data(result, argc, args, 2)) {
        const float index = Arg_GetFloat(args, 1);
        // The wrap uses the frame count of the sprite set at this moment, so a script that changes
        // both should set the sprite first and the index after it.
        data->image_index = SpriteFrames_Wrap(index, static_cast<float>(Sprite_GetFrameCount(data->sprite_index)));
    }
}

BACKGROUND_BUILTIN(F_LayerBackgroundSpeed)
{
    // The unit of this number depends on the record's speed_type, which this call leaves alone; a
    // background made by the create built-in starts at 0, counting per second.
    BackgroundArgs_SetFloat(result, argc, args, &CLayerBackgroundData::image_speed);
}

BACKGROUND_BUILTIN(F_LayerBackgroundXScale)
{
    // Zero and negative scales are stored as they come.
    BackgroundArgs_SetFloat(result, argc, args, &CLayerBackgroundData::xscale);
}

BACKGROUND_BUILTIN(F_LayerBackgroundYScale)
{
    BackgroundArgs_SetFloat(result, argc, args, &CLayerBackgroundData::yscale);
}

#undef BACKGROUND_BUILTIN
