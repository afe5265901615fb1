// The sequence elements' own built-ins: create, destroy and exists, and the
// element's placement. A setter's miss writes a console line; the getters
// answer -1.
#include "runner/sequence/sequence_element_builtins.h"

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/sequence_chunk.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_objects.h"

namespace {

// The setters or these bits into an element's changedMask. Both axes of a pair share one bit, so
// the mask tells that the position or the scale changed, but not whether it was x or y.
constexpr uint64_t kMarkAngle = 0x100;
constexpr uint64_t kMarkPosition = 0x4000;
constexpr uint64_t kMarkScale = 0x8000;
constexpr int32_t kEventDestroy = 1;

// Null when args[0] names no sequence element of the target room. The cast relies on the kind
// passed to the lookup, so the two must be changed together.
CLayerSequenceElement* FindElement(const RValue* args)
{
    return static_cast<CLayerSequenceElement*>(
        LayerBuiltin_FindElement(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SEQUENCE));
}

// A sequence object, a sequence's name, or its reference or index.
CSequence* ResolveSequence(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    // An object is checked for its kind before the cast, so an object of another kind gives null
    // instead of being read as a sequence.
    switch (RValue_Kind(value)) {
    case VALUE_OBJECT:
        return value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_SEQUENCE
                   ? static_cast<CSequence*>(value->obj)
                   : nullptr;
    case VALUE_STRING: {
        const char* name = Arg_GetString(args, index);
        // Sequence_Find answers -1 for an unknown name, and that goes on as an index, so unknown
        // names and bad numbers meet in the same lookup.
        return name != nullptr ? SequenceManager::GetSequence(Sequence_Find(name)) : nullptr;
    }
    default: return SequenceManager::GetSequence(Arg_GetInt32(args, index));
    }
}

// Shared body of the placement setters: the member pointer picks the field, and the name serves
// only the console line. The result stays -1 after a successful set too, so a script cannot read
// success from it.
void SetFloat(RValue& result, int32_t argc, const RValue* args, const char* name, float CLayerSequenceElement::*field,
              uint64_t mark)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2)) return;
    CLayerSequenceElement* element = FindElement(args);
    if (element == nullptr) {
        g_DebugConsole->Output("%s() - invalid sequence element specified", name);
        return;
    }
    element->*field = Arg_GetFloat(args, 1);
    // Marked even when the new value equals the old one; bits already set by other setters are
    // kept.
    element->changedMask |= mark;
}

// A miss cannot be told from a field that really holds -1, such as the xscale of an element
// mirrored at its normal size.
void GetFloat(RValue& result, int32_t argc, const RValue* args, float CLayerSequenceElement::*field)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    if (const CLayerSequenceElement* element = FindElement(args)) RValue_AssignReal(&result, element->*field);
}

}  // namespace

#define BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

BUILTIN(F_LayerSequenceCreate)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 4)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_Layer(room, args, 0);
    if (layer == nullptr) {
        Error_Show("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // Both lookups come before the pool is asked for an element, so a failed call leaves no
    // element taken without a layer to hold it.
    CSequence* sequence = ResolveSequence(args, 3);
    if (sequence == nullptr) {
        Error_Show("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    auto* element = static_cast<CLayerSequenceElement*>(LayerPool_TakeElement(LAYER_ELEMENT_SEQUENCE));
    // Position and sequence are filled in before the element is added, so it enters the layer
    // complete.
    element->x = static_cast<float>(Arg_GetReal(args, 1));
    element->y = static_cast<float>(Arg_GetReal(args, 2));
    // Whichever form the argument had, the element keeps the sequence's index and not a pointer to
    // it.
    element->seq_id = sequence->m_index;
    RValue_AssignReal(&result, LayerBuiltin_AddElement(room, layer, element));
}

BUILTIN(F_LayerSequenceDestroy)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    // The destroy event is performed while the element still exists, so it has to come before the
    // removal below. An element without an instance is removed with no event.
    if (const CLayerSequenceElement* element = FindElement(args)) {
        CSequenceInstance* instance = SequenceManager::GetInstance(element->sequenceInstance);
        if (instance != nullptr) Sequence_PerformEvent(instance, kEventDestroy, 0);
    }
    // Reached even when no sequence element was found. The argument is looked up again here, after
    // the event has run, instead of reusing the earlier pointer.
    LayerBuiltin_DestroyElement(Layer_GetTargetRoom(), args, 0);
}

BUILTIN(F_LayerSequenceExists)
{
    // The default is 0 here, not -1, so a wrong count or a missing layer reads as "does not
    // exist".
    RValue_AssignReal(&result, 0.0);
    if (!LayerArgs_Count(argc, 2)) return;
    const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    // True needs the id in args[1] to be held by this very layer and to be a sequence element; one
    // on another layer of the same room gives false.
    RValue_AssignReal(&result, LayerBuiltin_LayerHoldsElement(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_SEQUENCE));
}

BUILTIN(F_LayerSequenceX) { SetFloat(result, argc, args, "layer_sequence_x", &CLayerSequenceElement::x, kMarkPosition); }

BUILTIN(F_LayerSequenceY) { SetFloat(result, argc, args, "layer_sequence_y", &CLayerSequenceElement::y, kMarkPosition); }

BUILTIN(F_LayerSequenceXScale)
{
    SetFloat(result, argc, args, "layer_sequence_xscale", &CLayerSequenceElement::image_xscale, kMarkScale);
}

BUILTIN(F_LayerSequenceYScale)
{
    SetFloat(result, argc, args, "layer_sequence_yscale", &CLayerSequenceElement::image_yscale, kMarkScale);
}

BUILTIN(F_LayerSequenceAngle)
{
    SetFloat(result, argc, args, "layer_sequence_angle", &CLayerSequenceElement::image_angle, kMarkAngle);
}

// The getters read the element's own fields, so they work before any sequence instance exists.
BUILTIN(F_LayerSequenceGetX) { GetFloat(result, argc, args, &CLayerSequenceElement::x); }

BUILTIN(F_LayerSequenceGetY) { GetFloat(result, argc, args, &CLayerSequenceElement::y); }

BUILTIN(F_LayerSequenceGetXScale) { GetFloat(result, argc, args, &CLayerSequenceElement::image_xscale); }

BUILTIN(F_LayerSequenceGetYScale) { GetFloat(result, argc, args, &CLayerSequenceElement::image_yscale); }

BUILTIN(F_LayerSequenceGetAngle) { GetFloat(result, argc, args, &CLayerSequenceElement::image_angle); }
