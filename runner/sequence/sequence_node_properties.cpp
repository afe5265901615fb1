// The properties of evaluation nodes: the transform (a component write
// rebuilds the local matrix from all of them), the audio values, the image
// index and speed, the matrix itself, the colours, what the node's track kind
// drove (read only), the text metrics and text effects of a text track's
// node, and the node's place in the tree.
//
// A write that takes sets the set-mask bit of the parameter it stands for, so
// that what follows the node treats the value as given. The next evaluation
// of the node (its head moved, or its parent changed) writes over it.
#include "runner/sequence/sequence_node_properties.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/object_base.h"
#include "runner/core/routines.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gfx/matrices.h"
#include "runner/sequence/sequence_base.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_property_support.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Null until the first node is made after a start or a reset.
OVObjectBase* s_nodePrototype = nullptr;

// Set-mask bits, by the parameter numbers the values stand for.
enum NodeParameter : int32_t {
    // Each number is a bit position in setMask, so two parameters must not share one. Values that
    // belong together do share a parameter: posx and posy both stand for NODE_POSITION.
    NODE_GAIN = 5,
    NODE_PITCH = 6,
    NODE_FALLOFF = 7,
    NODE_ROTATION = 8,
    NODE_COLOUR_ADD = 9,
    NODE_COLOUR_MULTIPLY = 10,
    NODE_POSITION = 14,
    NODE_SCALE = 15,
    NODE_ORIGIN = 16,
    NODE_IMAGE_SPEED = 17,
    NODE_IMAGE_INDEX = 18,
    NODE_FRAME_SIZE = 20,
    NODE_CHARACTER_SPACING = 21,
    NODE_LINE_SPACING = 22,
    NODE_PARAGRAPH_SPACING = 23,
    NODE_THICKNESS = 24,
    NODE_CORE_COLOUR = 25,
    NODE_GLOW_START = 26,
    NODE_GLOW_END = 27,
    NODE_GLOW_COLOUR = 28,
    NODE_OUTLINE_DIST = 29,
    NODE_OUTLINE_COLOUR = 30,
    NODE_SHADOW_SOFTNESS = 31,
    NODE_SHADOW_OFFSET = 32,
    NODE_SHADOW_COLOUR = 33,
};

// Origin flags: game code set the x or y origin; the image speed or index was given.
constexpr uint8_t kNodeOriginXSet = 1;
// The sequence track's evaluation tests the two origin bits as plain 1 and 2 before it adds a
// nested origin, so these values must stay in step with it.
constexpr uint8_t kNodeOriginYSet = 2;
constexpr uint8_t kNodeImageSpeedSet = 4;
constexpr uint8_t kNodeImageIndexSet = 8;

// The 1 is 64 bits wide because the parameters reach 33, and shifting a 32-bit value that far is
// undefined.
constexpr uint64_t NodeBit(int32_t parameter) { return uint64_t{1} << parameter; }

// The accessors receive the node itself in the self argument. The cast does not adjust the
// address, so these functions may only be installed on the class of evaluation nodes.
TrackEvalNode* NodeSelf(CInstance* self) { return reinterpret_cast<TrackEvalNode*>(self); }
TrackEvalValues& NodeValuesOf(CInstance* self) { return NodeSelf(self)->m_values; }

int32_t NodeKind(CInstance* self)
{
    const CSequenceBaseTrack* track = NodeSelf(self)->m_pTrack;
    // A node without a track reports kind 0.
    return track != nullptr ? track->m_type : 0;
}

bool NodeIsText(CInstance* self) { return NodeKind(self) == TRACK_TEXT; }

// The text effects a getter shows: null unless a text track's node has them.
const TextEffectRecord* NodeTextEffects(CInstance* self)
{
    return NodeIsText(self) ? NodeValuesOf(self).textEffects : nullptr;
}

// The text effects a setter writes, made with their defaults when missing.
TextEffectRecord* NodeTextEffectsForWrite(CInstance* self)
{
    TrackEvalValues& values = NodeValuesOf(self);
    // The record is made on the first write, so until then the getters find null and show their
    // defaults. The setters check that the node is a text track's before they come here.
    if (values.textEffects == nullptr) values.textEffects = new TextEffectRecord();
    return values.textEffects;
}

void NodeSetReal(RValue& result, double value)
{
    // The result may already hold a value that owns something, so it is released before being
    // overwritten.
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

template <typename T>
void NodeSetReals(RValue& result, const T* values, int32_t count)
{
    // The new array becomes the result, and what comes back is its storage, with room for count
    // items to fill in.
    RValue* items = SequenceProperty_NewArray(&result, count);
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&items[i], values[i]);
}

// The elements of an array value of exactly count elements, converted; false
// (nothing converted) for any other value.
bool NodeReadReals(const RValue* value, int32_t count, double* out)
{
    if (RValue_Kind(value) != VALUE_ARRAY || value->arr == nullptr || value->arr->m_pItems == nullptr ||
        value->arr->m_length != count)
        return false;
    for (int32_t i = 0; i < count; ++i) out[i] = RValue_ToReal(&value->arr->m_pItems[i]);
    return true;
}

// An index of a fixed-size array property, read as unsigned: true with *at
// when it lies within count, else the error (worded for a read or a write).
bool NodeIndexWithin(int64_t index, uint32_t count, bool writing, uint32_t* at)
{
    // Read as unsigned, a negative index fails the same single comparison as one that is too
    // large: -1 becomes 4294967295, and the message still prints it as -1.
    const uint32_t i = static_cast<uint32_t>(index);
    if (i < count) {
        *at = i;
        return true;
    }
    if (writing)
        Error_Show("Trying to access index %d from an array with %d elements", static_cast<int32_t>(i),
                   static_cast<int32_t>(count));
    else
        Error_Show("trying to access index %d from an array with %d elements", static_cast<int32_t>(i),
                   static_cast<int32_t>(count));
    return false;
}

void NodeRebuildMatrix(TrackEvalValues& values)
{
    // Whatever the matrix held is dropped, a value written through the matrix property included;
    // the new one is built from the position, scale, rotation and origin fields.
    Matrix_Identity(values.matrix);
    SequenceTrack_BuildTransform(values.matrix, values.posx, values.posy, values.scalex, values.scaley, values.rotation,
                                 values.xorigin, values.yorigin);
}

// --- transform, audio and image values -------------------------------------------

template <float TrackEvalValues::*Field>
void NodeGetValue(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // The last argument is the place of the array index among the arguments: 0 for a getter, 1 for
    // a setter, whose first argument is the new value. These properties are single numbers, so an
    // index is refused.
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    NodeSetReal(result, NodeValuesOf(self).*Field);
}

template <float TrackEvalValues::*Field, int32_t Parameter, uint8_t OriginFlag, bool Rebuild>
void NodeSetValue(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    TrackEvalValues& values = NodeValuesOf(self);
    values.*Field = static_cast<float>(RValue_ToReal(&args[0]));
    // The mask and flag are set even if the written number equals the old one, because they record
    // that a value was given and not that it changed.
    values.setMask |= NodeBit(Parameter);
    values.originFlags |= OriginFlag;
    // Rebuild is true for rows made by NodeTransformRow, whose fields feed the matrix. Audio and
    // image values play no part in it, so NodeValueRow leaves the matrix alone, along with a value
    // game code may have written there.
    if (Rebuild) NodeRebuildMatrix(values);
}

template <float TrackEvalValues::*Field, int32_t Parameter, uint8_t OriginFlag = 0>
constexpr NativePropertyRow NodeTransformRow(const char* name)
{
    // The getter and setter are instantiated for one field each, so a row carries its field,
    // parameter and flag in its function pointers and needs no lookup at run time.
    return {name, NodeGetValue<Field>, NodeSetValue<Field, Parameter, OriginFlag, true>};
}

template <float TrackEvalValues::*Field, int32_t Parameter, uint8_t OriginFlag = 0>
constexpr NativePropertyRow NodeValueRow(const char* name)
{
    return {name, NodeGetValue<Field>, NodeSetValue<Field, Parameter, OriginFlag, false>};
}

// The local matrix, row by row. A write keeps the components, so the next
// component write rebuilds the matrix from them and drops it.
void NodeGetMatrix(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const float* matrix = NodeValuesOf(self).matrix;
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    // Reading the property without an index makes a fresh array, so changing that array's elements
    // does not change the node.
    if (index == ARRAY_INDEX_NO_INDEX) {
        NodeSetReals(result, matrix, 16);
        return;
    }
    uint32_t at = 0;
    // After an index error the result is left as it came in.
    if (NodeIndexWithin(index, 16, false, &at)) NodeSetReal(result, matrix[at]);
}

void NodeSetMatrix(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    TrackEvalValues& values = NodeValuesOf(self);
    const int64_t index = SequenceProperty_Index(argc, args, 1);
    if (index != ARRAY_INDEX_NO_INDEX) {
        uint32_t at = 0;
        if (!NodeIndexWithin(index, 16, true, &at)) return;
        // One cell written by index reaches the mask line below too, so even a single element
        // marks rotation, position and scale as given.
        values.matrix[at] = static_cast<float>(RValue_ToReal(&args[0]));
    } else {
        // The array goes into a local buffer first, so a value that is refused leaves the node's
        // matrix and mask as they were.
        double matrix[16];
        if (!NodeReadReals(&args[0], 16, matrix)) {
            Error_Show("Invalid array passed to matrix property");
            return;
        }
        for (int32_t k = 0; k < 16; ++k) values.matrix[k] = static_cast<float>(matrix[k]);
    }
    // The matrix takes the place of these three parameters together. The origin is not marked, and
    // posx, scalex and the rest still read back their earlier numbers, since the matrix is not
    // taken apart into them.
    values.setMask |= NodeBit(NODE_ROTATION) | NodeBit(NODE_POSITION) | NodeBit(NODE_SCALE);
}

// --- colours ----------------------------------------------------------------------

// Game code sees a colour as [alpha, red, green, blue]; a node keeps red,
// green, blue, alpha: the stored component of each shown place.
constexpr int32_t kNodeStoredComponent[4] = {3, 0, 1, 2};

// The components of a number read as 0xAARRGGBB, in the shown order.
void NodeUnpackArgb(uint32_t argb, double shown[4])
{
    // Each byte is divided by 255, so 0x80FF0000 gives about 0.502 for alpha, 1 for red and 0 for
    // green and blue.
    shown[0] = ((argb >> 24) & 0xFFu) / 255.0;
    shown[1] = ((argb >> 16) & 0xFFu) / 255.0;
    shown[2] = ((argb >> 8) & 0xFFu) / 255.0;
    shown[3] = (argb & 0xFFu) / 255.0;
}

template <float (TrackEvalValues::*Field)[4]>
void NodeGetColour(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const float* colour = NodeValuesOf(self).*Field;
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        double shown[4];
        // Stored red 1, green 0.5, blue 0 and alpha 0.25 is shown as [0.25, 1, 0.5, 0], because
        // shown place 0 comes from stored place 3.
        for (int32_t i = 0; i < 4; ++i) shown[i] = colour[kNodeStoredComponent[i]];
        NodeSetReals(result, shown, 4);
        return;
    }
    uint32_t at = 0;
    if (NodeIndexWithin(index, 4, false, &at)) NodeSetReal(result, colour[kNodeStoredComponent[at]]);
}

// Unclamped. A whole colour (an array, or a number read as 0xAARRGGBB) marks
// the colour given; one component does not.
template <float (TrackEvalValues::*Field)[4], int32_t Parameter>
void NodeSetColour(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    TrackEvalValues& values = NodeValuesOf(self);
    float* colour = values.*Field;
    const int64_t index = SequenceProperty_Index(argc, args, 1);
    // With an index, the value is one component as a plain number and is not unpacked as a packed
    // colour.
    if (index != ARRAY_INDEX_NO_INDEX) {
        uint32_t at = 0;
        if (NodeIndexWithin(index, 4, true, &at))
            colour[kNodeStoredComponent[at]] = static_cast<float>(RValue_ToReal(&args[0]));
        return;
    }
    double shown[4];
    if (RValue_Kind(&args[0]) == VALUE_ARRAY) {
        // An array of another length than 4 is refused before the node's colour is touched, so no
        // half-written colour can remain.
        if (!NodeReadReals(&args[0], 4, shown)) {
            Error_Show(Parameter == NODE_COLOUR_MULTIPLY ? "Invalid array passed to colorMultiply property"
                                                         : "Invalid array passed to colorAdd property");
            return;
        }
    } else {
        NodeUnpackArgb(static_cast<uint32_t>(RValue_ToInt32(&args[0])), shown);
    }
    // Both the array and the packed number have been brought into the shown order by now, so one
    // loop moves either into the stored order.
    for (int32_t i = 0; i < 4; ++i) colour[kNodeStoredComponent[i]] = static_cast<float>(shown[i]);
    values.setMask |= NodeBit(Parameter);
}

// A component from 0 to 1 as a colour byte: times 255, truncated toward
// zero, its low 8 bits (a value that is no number gives 0).
uint32_t NodeColourByte(double component)
{
    // Truncated, not rounded: 0.5 gives 127.5 and so 127.
    const double truncated = std::trunc(component * 255.0);
    // An infinite component ends here as well and gives 0.
    if (!std::isfinite(truncated)) return 0;
    // The value is brought into 0 to 255 while still a double, since converting a double that is
    // out of range to an unsigned integer is undefined. Thus 1.5 gives 382 and then 126, and -0.1
    // gives -25 and then 231.
    double low = std::fmod(truncated, 256.0);
    if (low < 0.0) low += 256.0;
    return static_cast<uint32_t>(low);
}

// Text-effect colours are 0xAABBGGRR of which only red, green and blue count,
// beside an alpha of their own. Other nodes show four zeros and take nothing.
template <uint32_t TextEffectRecord::*Colour, float TextEffectRecord::*Alpha>
void NodeGetTextColour(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const TextEffectRecord* effects = NodeTextEffects(self);
    // These zeros are what is shown when there is no effects record, be it another kind of node or
    // a text node whose effects were not made yet.
    double shown[4] = {0.0, 0.0, 0.0, 0.0};
    if (effects != nullptr) {
        const uint32_t colour = effects->*Colour;
        shown[0] = effects->*Alpha;
        // Red sits in the lowest byte here, the reverse of the packed number a setter takes. The
        // top byte of the stored colour is not read, as the alpha comes from its own field.
        shown[1] = (colour & 0xFFu) / 255.0;
        shown[2] = ((colour >> 8) & 0xFFu) / 255.0;
        shown[3] = ((colour >> 16) & 0xFFu) / 255.0;
    }
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        NodeSetReals(result, shown, 4);
        return;
    }
    // Without a record the index is not checked, so an index past 3 reads 0 here where it would
    // raise an error on a node with effects.
    if (effects == nullptr) {
        NodeSetReal(result, 0.0);
        return;
    }
    uint32_t at = 0;
    if (NodeIndexWithin(index, 4, false, &at)) NodeSetReal(result, shown[at]);
}

template <uint32_t TextEffectRecord::*Colour, float TextEffectRecord::*Alpha, int32_t Parameter>
void NodeSetTextColour(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || !NodeIsText(self)) return;
    const int64_t index = SequenceProperty_Index(argc, args, 1);
    if (index != ARRAY_INDEX_NO_INDEX) {
        uint32_t at = 0;
        // The index is checked and the value converted before the record is asked for, so a
        // refused index does not leave a new record on the node.
        if (!NodeIndexWithin(index, 4, true, &at)) return;
        const double value = RValue_ToReal(&args[0]);
        TextEffectRecord* effects = NodeTextEffectsForWrite(self);
        // Place 0 is the alpha, which is kept as a float and so is not cut down to a byte like the
        // other three.
        if (at == 0) {
            effects->*Alpha = static_cast<float>(value);
        } else {
            // Places 1, 2 and 3 give shifts of 0, 8 and 16. Writing 0.5 to place 2 of 0x00FFFFFF
            // clears the second byte and puts 127 there, giving 0x00FF7FFF.
            const uint32_t shift = 8 * (at - 1);
            effects->*Colour = (effects->*Colour & ~(0xFFu << shift)) | (NodeColourByte(value) << shift);
        }
    } else {
        float alpha = 0.0f;
        uint32_t colour = 0;
        // Colour and alpha are gathered in locals first and stored together below, after the value
        // has been accepted.
        if (RValue_Kind(&args[0]) == VALUE_ARRAY) {
            double shown[4];
            if (!NodeReadReals(&args[0], 4, shown)) {
                Error_Show("Invalid array passed to colorMultiply property");
                return;
            }
            alpha = static_cast<float>(shown[0]);
            colour = NodeColourByte(shown[1]) | (NodeColourByte(shown[2]) << 8) | (NodeColourByte(shown[3]) << 16);
        } else {
            const uint32_t argb = static_cast<uint32_t>(RValue_ToInt32(&args[0]));
            alpha = static_cast<float>(((argb >> 24) & 0xFFu) / 255.0);
            // Red and blue change places while green stays in the middle byte: 0xFF112233 becomes
            // 0x332211, with an alpha of 1.
            colour = ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
        }
        TextEffectRecord* effects = NodeTextEffectsForWrite(self);
        effects->*Alpha = alpha;
        effects->*Colour = colour;
    }
    // Reached after a single component too, so here one written component marks the colour as
    // given, unlike in NodeSetColour.
    NodeValuesOf(self).setMask |= NodeBit(Parameter);
}

template <uint32_t TextEffectRecord::*Colour, float TextEffectRecord::*Alpha, int32_t Parameter>
constexpr NativePropertyRow NodeTextColourRow(const char* name)
{
    return {name, NodeGetTextColour<Colour, Alpha>, NodeSetTextColour<Colour, Alpha, Parameter>};
}

// --- text metrics and effects (text tracks' nodes only) --------------------------

template <float TrackEvalValues::*Field>
void NodeGetTextMetric(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // Nodes of other tracks show -1, whatever the field holds.
    NodeSetReal(result, NodeIsText(self) ? NodeValuesOf(self).*Field : -1.0);
}

template <float TrackEvalValues::*Field, int32_t Parameter>
void NodeSetTextMetric(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // On a node that is not a text track's the write is dropped without an error, as in the effect
    // setters below.
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1) || !NodeIsText(self)) return;
    TrackEvalValues& values = NodeValuesOf(self);
    values.*Field = static_cast<float>(RValue_ToReal(&args[0]));
    // frameSizeX and frameSizeY share one parameter, so writing either marks the whole frame size
    // as given while the other half keeps its present value.
    values.setMask |= NodeBit(Parameter);
}

template <float TrackEvalValues::*Field, int32_t Parameter>
constexpr NativePropertyRow NodeTextMetricRow(const char* name)
{
    return {name, NodeGetTextMetric<Field>, NodeSetTextMetric<Field, Parameter>};
}

template <float TextEffectRecord::*Field>
void NodeGetEffect(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    const TextEffectRecord* effects = NodeTextEffects(self);
    // Reading does not make the record, so looking at an effect leaves the node unchanged.
    NodeSetReal(result, effects != nullptr ? effects->*Field : 0.0);
}

template <float TextEffectRecord::*Field, int32_t Parameter>
void NodeSetEffect(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1) || !NodeIsText(self)) return;
    const float value = static_cast<float>(RValue_ToReal(&args[0]));
    NodeTextEffectsForWrite(self)->*Field = value;
    // shadowOffsetX and shadowOffsetY likewise share one bit, so setting one of them claims both.
    NodeValuesOf(self).setMask |= NodeBit(Parameter);
}

template <float TextEffectRecord::*Field, int32_t Parameter>
constexpr NativePropertyRow NodeEffectRow(const char* name)
{
    return {name, NodeGetEffect<Field>, NodeSetEffect<Field, Parameter>};
}

// The effect switches; the text step sets them again from the parameters
// present, so they mark nothing as given.
template <uint8_t TextEffectRecord::*Field>
void NodeGetSwitch(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    const TextEffectRecord* effects = NodeTextEffects(self);
    // Shown as the number 1 or 0 and not as a boolean value.
    NodeSetReal(result, effects != nullptr && effects->*Field != 0 ? 1.0 : 0.0);
}

template <uint8_t TextEffectRecord::*Field>
void NodeSetSwitch(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1) || !NodeIsText(self)) return;
    const bool on = RValue_ToBool(&args[0]);
    // This can also create the record, with the other effects at their defaults, even when the
    // switch is being turned off.
    NodeTextEffectsForWrite(self)->*Field = on ? 1 : 0;
}

template <uint8_t TextEffectRecord::*Field>
constexpr NativePropertyRow NodeSwitchRow(const char* name)
{
    return {name, NodeGetSwitch<Field>, NodeSetSwitch<Field>};
}

// --- what the track kind drove, and the tree -------------------------------------

// The slot of a node whose track is of that kind; none otherwise.
template <int32_t Kind, int32_t TrackEvalValues::*Field, int32_t None>
void NodeGetKindSlot(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // The kind is checked on each read because the values structure has slots for several kinds.
    // None is the answer for another kind: -4 for instanceID and -1 for the other rows.
    NodeSetReal(result, NodeKind(self) == Kind ? NodeValuesOf(self).*Field : None);
}

void NodeSetObjectOrNone(RValue& result, OVObjectBase* object)
{
    // Released before either branch, since both overwrite the result without looking at what it
    // held.
    RValue_Release(&result);
    if (object != nullptr)
        RValue_InitObject(&result, object);
    else
        RValue_InitReal(&result, -1.0);
}

void NodeGetSequence(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // Evaluation clears nestedSequence when the head stands in no key, so a sequence track's node
    // can show -1 here as well.
    NodeSetObjectOrNone(result, NodeKind(self) == TRACK_SEQUENCE ? NodeValuesOf(self).nestedSequence : nullptr);
}

void NodeGetTrack(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    NodeSetObjectOrNone(result, NodeSelf(self)->m_pTrack);
}

void NodeGetParent(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // A node that has no parent gives -1, which lets a script walking upwards know where to stop.
    NodeSetObjectOrNone(result, NodeSelf(self)->m_pParent);
}

void NodeGetActiveTracks(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // Only direct children are listed; deeper nodes are reached through the activeTracks of each
    // child. The index, or the mark for having none, is passed on so that the list function picks
    // between one node and an array.
    TrackEvalNode_GetList(&result, NodeSelf(self)->m_pFirstChild, SequenceProperty_Index(argc, args, 0));
}

using NV = TrackEvalValues;
using NT = TextEffectRecord;

// Rows spelled with color and colour use the same functions and the same parameter, so a change to
// one spelling has to be made to the other. A row with a null setter can be read but not written.
const NativePropertyRow kNodeProperties[] = {
    NodeTransformRow<&NV::posx, NODE_POSITION>("posx"),
    NodeTransformRow<&NV::posy, NODE_POSITION>("posy"),
    NodeTransformRow<&NV::rotation, NODE_ROTATION>("rotation"),
    NodeTransformRow<&NV::scalex, NODE_SCALE>("scalex"),
    NodeTransformRow<&NV::scaley, NODE_SCALE>("scaley"),
    NodeTransformRow<&NV::xorigin, NODE_ORIGIN, kNodeOriginXSet>("xorigin"),
    NodeTransformRow<&NV::yorigin, NODE_ORIGIN, kNodeOriginYSet>("yorigin"),
    NodeValueRow<&NV::gain, NODE_GAIN>("gain"),
    NodeValueRow<&NV::pitch, NODE_PITCH>("pitch"),
    NodeValueRow<&NV::falloff, NODE_FALLOFF>("falloff"),
    NodeValueRow<&NV::imageIndex, NODE_IMAGE_INDEX, kNodeImageIndexSet>("imageindex"),
    NodeValueRow<&NV::imageSpeed, NODE_IMAGE_SPEED, kNodeImageSpeedSet>("imagespeed"),
    {"matrix", NodeGetMatrix, NodeSetMatrix},
    {"colormultiply", NodeGetColour<&NV::colorMultiply>, NodeSetColour<&NV::colorMultiply, NODE_COLOUR_MULTIPLY>},
    {"colourmultiply", NodeGetColour<&NV::colorMultiply>, NodeSetColour<&NV::colorMultiply, NODE_COLOUR_MULTIPLY>},
    {"coloradd", NodeGetColour<&NV::colorAdd>, NodeSetColour<&NV::colorAdd, NODE_COLOUR_ADD>},
    {"colouradd", NodeGetColour<&NV::colorAdd>, NodeSetColour<&NV::colorAdd, NODE_COLOUR_ADD>},
    {"spriteIndex", NodeGetKindSlot<TRACK_GRAPHIC, &NV::spriteIndex, -1>, nullptr},
    {"emitterIndex", NodeGetKindSlot<TRACK_AUDIO, &NV::emitterId, -1>, nullptr},
    {"soundIndex", NodeGetKindSlot<TRACK_AUDIO, &NV::voiceId, -1>, nullptr},
    {"instanceID", NodeGetKindSlot<TRACK_INSTANCE, &NV::instanceId, -4>, nullptr},
    {"sequenceID", NodeGetKindSlot<TRACK_SEQUENCE, &NV::nestedSequenceId, -1>, nullptr},
    {"sequence", NodeGetSequence, nullptr},
    NodeTextMetricRow<&NV::frameSizeX, NODE_FRAME_SIZE>("frameSizeX"),
    NodeTextMetricRow<&NV::frameSizeY, NODE_FRAME_SIZE>("frameSizeY"),
    NodeTextMetricRow<&NV::characterSpacing, NODE_CHARACTER_SPACING>("characterSpacing"),
    NodeTextMetricRow<&NV::lineSpacing, NODE_LINE_SPACING>("lineSpacing"),
    NodeTextMetricRow<&NV::paragraphSpacing, NODE_PARAGRAPH_SPACING>("paragraphSpacing"),
    NodeEffectRow<&NT::thickness, NODE_THICKNESS>("thickness"),
    NodeTextColourRow<&NT::coreColour, &NT::coreAlpha, NODE_CORE_COLOUR>("coreColor"),
    NodeTextColourRow<&NT::coreColour, &NT::coreAlpha, NODE_CORE_COLOUR>("coreColour"),
    NodeEffectRow<&NT::glowStart, NODE_GLOW_START>("glowStart"),
    NodeEffectRow<&NT::glowEnd, NODE_GLOW_END>("glowEnd"),
    NodeTextColourRow<&NT::glowColour, &NT::glowAlpha, NODE_GLOW_COLOUR>("glowColor"),
    NodeTextColourRow<&NT::glowColour, &NT::glowAlpha, NODE_GLOW_COLOUR>("glowColour"),
    NodeEffectRow<&NT::outlineDist, NODE_OUTLINE_DIST>("outlineDist"),
    NodeTextColourRow<&NT::outlineColour, &NT::outlineAlpha, NODE_OUTLINE_COLOUR>("outlineColor"),
    NodeTextColourRow<&NT::outlineColour, &NT::outlineAlpha, NODE_OUTLINE_COLOUR>("outlineColour"),
    NodeEffectRow<&NT::shadowSoftness, NODE_SHADOW_SOFTNESS>("shadowSoftness"),
    NodeEffectRow<&NT::shadowOffsetX, NODE_SHADOW_OFFSET>("shadowOffsetX"),
    NodeEffectRow<&NT::shadowOffsetY, NODE_SHADOW_OFFSET>("shadowOffsetY"),
    NodeTextColourRow<&NT::shadowColour, &NT::shadowAlpha, NODE_SHADOW_COLOUR>("shadowColor"),
    NodeTextColourRow<&NT::shadowColour, &NT::shadowAlpha, NODE_SHADOW_COLOUR>("shadowColour"),
    NodeSwitchRow<&NT::effects>("effectsEnabled"),
    NodeSwitchRow<&NT::glow>("glowEnabled"),
    NodeSwitchRow<&NT::outline>("outlineEnabled"),
    NodeSwitchRow<&NT::dropShadow>("dropShadowEnabled"),
    {"track", NodeGetTrack, nullptr},
    {"parent", NodeGetParent, nullptr},
    {"activeTracks", NodeGetActiveTracks, nullptr},
};
// Adding or removing a row stops the build until this number is changed too, so a row cannot be
// lost unnoticed.
static_assert(std::size(kNodeProperties) == 50);

}  // namespace

void TrackEvalNode_MakeNativeClass(TrackEvalNode* node)
{
    // The address of s_nodePrototype is passed so that the prototype can be stored there on first
    // use and shared by the nodes that follow.
    SequenceObject_MakeNativeClass(node, &s_nodePrototype, "SequenceEvalNode", "SequenceEvalNodePrototype",
                                   kNodeProperties, static_cast<int32_t>(std::size(kNodeProperties)));
}

// Only the pointer is forgotten and nothing is freed here; the next node made then gets a new
// prototype.
void TrackEvalNodeClass_Reset() { s_nodePrototype = nullptr; }

void TrackEvalNode_GetList(RValue* result, TrackEvalNode* first, int64_t index)
{
    // The chain stores no length, so it is walked once to count, both for sizing the array and for
    // checking an index.
    int32_t count = 0;
    for (const TrackEvalNode* node = first; node != nullptr; node = node->m_pNext) ++count;
    if (index == ARRAY_INDEX_NO_INDEX) {
        // An empty chain gives an array of no elements, not -1 or an error.
        RValue* items = SequenceProperty_NewArray(result, count);
        int32_t i = 0;
        for (TrackEvalNode* node = first; node != nullptr; node = node->m_pNext) RValue_InitObject(&items[i++], node);
        return;
    }
    const int32_t at = static_cast<int32_t>(index);
    // The index is signed here, so a negative one needs its own test. A refused index leaves the
    // result untouched.
    if (at < 0 || at >= count) {
        Error_Show("trying to access index %d from an array with %d elements", at, count);
        return;
    }
    TrackEvalNode* node = first;
    // The index is known to be below the count, so this walk cannot run past the last node: index
    // 2 of 3 nodes follows m_pNext twice.
    for (int32_t i = 0; i < at; ++i) node = node->m_pNext;
    RValue_Release(result);
    RValue_InitObject(result, node);
}
