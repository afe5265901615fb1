// The keyframe data classes: each key shows its channel and the values of its
// kind. Indexes stored here name assets without being checked.
#include <cstdint>
#include <iterator>

#include "runner/core/object/native_class.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/sequence_key_value_properties.h"
#include "runner/sequence/sequence_keyframe_properties.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_property_support.h"

namespace {

// One slot per data class, indexed by TrackKeyDataClass. TrackKeyData_MakeNativeClass passes the
// slot's address on, and TrackKeyDataClasses_Reset sets the slots back to null.
OVObjectBase* s_keyPrototypes[TRACK_KEY_DATA_CLASS_COUNT] = {};

void KeySetReal(RValue& result, double value)
{
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

void KeySetText(RValue& result, const char* text)
{
    RValue_Release(&result);
    // A null text reads as an empty string, so a text getter that accepts the call gives a string
    // in either case.
    RValue_InitString(&result, text != nullptr ? text : "");
}

// The field is a template argument, so one body yields a separate accessor with the plain property
// signature for each member. self is really the key: the cast is unchecked, so a row may stand
// only in the table of a class whose keys are of type Key or derived from it.
template <typename Key, int32_t Key::*Field>
void KeyGetInt(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // A getter has its index at argument 0; a setter has the value there and its index at argument
    // 1. A refused call returns before result is touched.
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    KeySetReal(result, reinterpret_cast<Key*>(self)->*Field);
}

template <typename Key, int32_t Key::*Field>
void KeySetInt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    reinterpret_cast<Key*>(self)->*Field = RValue_ToInt32(&args[0]);
}

// A flag byte reads as 1.0 for anything nonzero, while KeySetFlag stores exactly 0 or 1.
template <typename Key, uint8_t Key::*Field>
void KeyGetFlag(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    KeySetReal(result, reinterpret_cast<Key*>(self)->*Field != 0 ? 1.0 : 0.0);
}

template <typename Key, uint8_t Key::*Field>
void KeySetFlag(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    reinterpret_cast<Key*>(self)->*Field = RValue_ToBool(&args[0]) ? 1 : 0;
}

// Writing the number of a curve key drops its curve.
template <typename Key>
void KeyGetValue(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    KeySetReal(result, reinterpret_cast<Key*>(self)->m_value);
}

template <typename Key>
void KeySetValue(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    auto* key = reinterpret_cast<Key*>(self);
    // The field is a float, so a script number is rounded: 0.1 reads back as about 0.100000001.
    key->m_value = static_cast<float>(RValue_ToReal(&args[0]));
    // All three fields must be cleared together. TrackKey_GetCurve looks at the embedded curve
    // first and then at the index, so a leftover in either place could still be reported as the
    // key's curve.
    key->m_curveIndex = -1;
    key->m_embeddedFlag = 0;
    key->m_pEmbeddedCurve = nullptr;
}

void KeyGetString(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    KeySetText(result, reinterpret_cast<CStringTrackKey*>(self)->m_value);
}

void KeySetString(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    reinterpret_cast<CStringTrackKey*>(self)->SetValue(Arg_GetString(args, 0));
}

void KeyGetText(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    KeySetText(result, reinterpret_cast<CTextTrackKey*>(self)->m_text);
}

void KeySetTextValue(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    reinterpret_cast<CTextTrackKey*>(self)->SetText(Arg_GetString(args, 0));
}

// The alignment getters return int32 values, unlike the integer fields read through KeyGetInt,
// which come back as reals.
void KeySetInt32Result(RValue& result, int32_t value)
{
    RValue_Release(&result);
    RValue_InitInt32(&result, value);
}

// The alignment word: bits 0-7 horizontal, 8-15 vertical.
void KeyGetAlignmentH(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // With the word 0x0102 this gives 2, and KeyGetAlignmentV gives 1.
    KeySetInt32Result(result, reinterpret_cast<CTextTrackKey*>(self)->m_alignment & 0xFF);
}

void KeySetAlignmentH(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    auto* key = reinterpret_cast<CTextTrackKey*>(self);
    // Only the low byte is replaced; the rest of the word is kept. Writing 2 to 0x0201 gives
    // 0x0202, and writing 256 gives 0x0200, because the value is cut to 8 bits rather than
    // clamped.
    key->m_alignment = static_cast<int32_t>((static_cast<uint32_t>(key->m_alignment) & ~0xFFu) |
                                            (static_cast<uint32_t>(RValue_ToInt32(&args[0])) & 0xFFu));
}

void KeyGetAlignmentV(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    KeySetInt32Result(result, reinterpret_cast<CTextTrackKey*>(self)->m_alignment >> 8);
}

void KeySetAlignmentV(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    auto* key = reinterpret_cast<CTextTrackKey*>(self);
    // Only the horizontal byte survives from the old word, so bits 16 to 31 become 0 and the shift
    // in KeyGetAlignmentV then returns the byte written. Writing 1 to 0x0201 gives 0x0101.
    key->m_alignment = static_cast<int32_t>((static_cast<uint32_t>(key->m_alignment) & 0xFFu) |
                                            ((static_cast<uint32_t>(RValue_ToInt32(&args[0])) & 0xFFu) << 8));
}

void KeyGetSequence(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // The key stores an index, so the object is looked up on each read; an index that finds no
    // sequence reads as -1.
    CSequence* sequence = SequenceManager::GetSequence(reinterpret_cast<CSequenceTrackKey*>(self)->m_sequenceIndex);
    RValue_Release(&result);
    if (sequence != nullptr)
        RValue_InitObject(&result, sequence);
    else
        RValue_InitReal(&result, -1.0);
}

void KeySetSequence(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    const CSequence* sequence = SequenceProperty_ObjectOfKind<CSequence>(&args[0], OBJECT_KIND_SEQUENCE);
    // Only a value that is not an object is tried as a sequence index. An object of another kind
    // leaves sequence null and ends in the error below instead of being converted to a number.
    if (sequence == nullptr && RValue_Kind(&args[0]) != VALUE_OBJECT)
        sequence = SequenceManager::GetSequence(RValue_ToInt32(&args[0]));
    if (sequence == nullptr) {
        Error_Show("Invalid sequence passed to sequence property of keyframe channel");
        return;
    }
    // Just the index is kept. KeyGetSequence and CSequenceTrackKey::Mark4GC turn it back into the
    // object when they need it.
    reinterpret_cast<CSequenceTrackKey*>(self)->m_sequenceIndex = sequence->m_index;
}

// Every row table below starts with this row. It casts to CTrackKeyBase, where m_channel lives, so
// the same pair of accessors serves each table.
#define KEY_CHANNEL {"channel", KeyGetInt<CTrackKeyBase, &CTrackKeyBase::m_channel>, \
                     KeySetInt<CTrackKeyBase, &CTrackKeyBase::m_channel>}
#define KEY_INT(Key, name, field) {name, KeyGetInt<Key, &Key::field>, KeySetInt<Key, &Key::field>}

const NativePropertyRow kBaseRows[] = {KEY_CHANNEL};
const NativePropertyRow kGraphicRows[] = {KEY_CHANNEL, KEY_INT(CGraphicTrackKey, "spriteIndex", m_spriteIndex)};
const NativePropertyRow kInstanceRows[] = {KEY_CHANNEL, KEY_INT(CInstanceTrackKey, "objectIndex", m_objectIndex)};
const NativePropertyRow kParticleRows[] = {
    KEY_CHANNEL, KEY_INT(CParticleTrackKey, "particleSystemIndex", m_particleSystemIndex)};
const NativePropertyRow kSequenceRows[] = {KEY_CHANNEL, {"sequence", KeyGetSequence, KeySetSequence}};
const NativePropertyRow kSpriteFramesRows[] = {KEY_CHANNEL,
                                               KEY_INT(CSpriteFramesTrackKey, "imageIndex", m_imageIndex)};
const NativePropertyRow kBoolRows[] = {
    KEY_CHANNEL,
    {"value", KeyGetFlag<CBoolTrackKey, &CBoolTrackKey::m_value>, KeySetFlag<CBoolTrackKey, &CBoolTrackKey::m_value>}};
const NativePropertyRow kStringRows[] = {KEY_CHANNEL, {"value", KeyGetString, KeySetString}};
const NativePropertyRow kAudioRows[] = {KEY_CHANNEL, KEY_INT(CAudioTrackKey, "soundIndex", m_soundIndex),
                                        KEY_INT(CAudioTrackKey, "emitterIndex", m_emitterIndex),
                                        KEY_INT(CAudioTrackKey, "playbackMode", m_playbackMode)};
const NativePropertyRow kTextRows[] = {
    KEY_CHANNEL,
    {"text", KeyGetText, KeySetTextValue},
    {"wrap", KeyGetFlag<CTextTrackKey, &CTextTrackKey::m_wrap>, KeySetFlag<CTextTrackKey, &CTextTrackKey::m_wrap>},
    {"alignmentV", KeyGetAlignmentV, KeySetAlignmentV},
    {"alignmentH", KeyGetAlignmentH, KeySetAlignmentH},
    KEY_INT(CTextTrackKey, "fontIndex", m_fontIndex)};
const NativePropertyRow kMessageEventRows[] = {KEY_CHANNEL, {"events", TrackKey_GetEvents, TrackKey_SetEvents}};
const NativePropertyRow kRealRows[] = {KEY_CHANNEL,
                                       {"value", KeyGetValue<CRealTrackKey>, KeySetValue<CRealTrackKey>},
                                       {"curve", TrackKey_GetCurve, TrackKey_SetCurve}};
const NativePropertyRow kColourRows[] = {KEY_CHANNEL,
                                         {"color", TrackKey_GetColour, TrackKey_SetColour},
                                         {"colour", TrackKey_GetColour, TrackKey_SetColour},
                                         {"curve", TrackKey_GetCurve, TrackKey_SetCurve}};
const NativePropertyRow kAudioEffectRows[] = {
    KEY_CHANNEL,
    {"value", KeyGetValue<CAudioEffectTrackKey>, KeySetValue<CAudioEffectTrackKey>},
    {"curve", TrackKey_GetCurve, TrackKey_SetCurve}};

#undef KEY_CHANNEL
#undef KEY_INT

struct KeyDataClass {
    const char* className;
    const char* prototypeName;
    const NativePropertyRow* rows;
    int32_t rowCount;
};

// Adjacent literals join, so "SequenceRealKeyframeData" also yields
// "SequenceRealKeyframeDataPrototype". std::size needs the array itself, so rows must be a table's
// name and not a pointer.
#define KEY_CLASS(name, rows) {name, name "Prototype", rows, static_cast<int32_t>(std::size(rows))}
// Entries are found by position, so their order must match TrackKeyDataClass. The bound is fixed:
// an extra entry fails to compile, but one left out would only leave zeroed entries at the end,
// with null names and no rows.
const KeyDataClass kKeyDataClasses[TRACK_KEY_DATA_CLASS_COUNT] = {
    KEY_CLASS("SequenceKeyframeData", kBaseRows),
    KEY_CLASS("SequenceGraphicKeyframeData", kGraphicRows),
    KEY_CLASS("SequenceInstanceKeyframeData", kInstanceRows),
    KEY_CLASS("SequenceParticleKeyframeData", kParticleRows),
    KEY_CLASS("SequenceSequenceKeyframeData", kSequenceRows),
    KEY_CLASS("SequenceSpriteFramesKeyframeData", kSpriteFramesRows),
    KEY_CLASS("SequenceBoolKeyframeData", kBoolRows),
    KEY_CLASS("SequenceStringKeyframeData", kStringRows),
    KEY_CLASS("SequenceAudioKeyframeData", kAudioRows),
    KEY_CLASS("SequenceTextKeyframeData", kTextRows),
    KEY_CLASS("SequenceMessageEventKeyframeData", kMessageEventRows),
    KEY_CLASS("SequenceRealKeyframeData", kRealRows),
    KEY_CLASS("SequenceColourKeyframeData", kColourRows),
    KEY_CLASS("SequenceAudioEffectKeyframeData", kAudioEffectRows),
};
#undef KEY_CLASS

}  // namespace

void TrackKeyData_MakeNativeClass(OVObjectBase* key, TrackKeyDataClass dataClass)
{
    // dataClass is used as an index without a range check, so it must be a real class value and
    // not TRACK_KEY_DATA_CLASS_COUNT.
    const KeyDataClass& data = kKeyDataClasses[dataClass];
    SequenceObject_MakeNativeClass(key, &s_keyPrototypes[dataClass], data.className, data.prototypeName, data.rows,
                                   data.rowCount);
}

void TrackKeyDataClasses_Reset()
{
    // The pointers are only forgotten here, not freed. The keyframe class is reset in the same
    // call, so key and keyframe prototypes are dropped together.
    for (OVObjectBase*& prototype : s_keyPrototypes) prototype = nullptr;
    KeyframeClass_Reset();
}
