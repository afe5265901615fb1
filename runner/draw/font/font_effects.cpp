// The SDF effect parameters of a font as game code sees them: a struct with
// one member per parameter.
#include <cstddef>

#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/draw/font/font.h"
#include "runner/script/argument_getters.h"

namespace {

// One table ties each struct member to a place inside FontEffectParams, and both directions of the
// exchange loop over it. SetEffectParams looks each row's key up in the game's struct, converts
// the value by the row's kind, limits it where the row says so and writes it into effects.
// GetEffectParams walks the same rows and builds a new struct from effects. A new parameter
// therefore needs just a table row, provided its kind matches the type of the C++ field.
enum class FontEffectKind { Float, Colour, Bool };

struct FontEffectKey {
    const char* key;
    const char* otherKey;  // the other spelling of a colour key
    // Decides the type through which the field's memory is read and written: float for Float,
    // uint32_t for Colour, bool for Bool. A kind that differs from the declared type would touch
    // the wrong bytes.
    FontEffectKind kind;
    // Byte offset of the field from the start of FontEffectParams.
    std::size_t field;
    float low;
    float high;
    // Tells whether low and high count at all. Without it the rows holding 0, 0, such as the
    // shadow offsets, would force every value to zero.
    bool limited;
};

#define FONT_EFFECT_FIELD(member) offsetof(FontEffectParams, member)
// Rows with a second spelling are read under either name but written back under the first, so a
// struct given with coreColor comes back with coreColour.
const FontEffectKey kFontEffectKeys[] = {
    {"thickness", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(thickness), -32.0f, 32.0f, true},
    {"coreColour", "coreColor", FontEffectKind::Colour, FONT_EFFECT_FIELD(coreColour), 0, 0, false},
    {"coreAlpha", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(coreAlpha), 0.0f, 1.0f, true},
    {"glowEnable", nullptr, FontEffectKind::Bool, FONT_EFFECT_FIELD(glowEnable), 0, 0, false},
    {"glowStart", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(glowStart), 0.0f, 64.0f, true},
    {"glowEnd", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(glowEnd), 0.0f, 64.0f, true},
    {"glowColour", "glowColor", FontEffectKind::Colour, FONT_EFFECT_FIELD(glowColour), 0, 0, false},
    {"glowAlpha", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(glowAlpha), 0.0f, 1.0f, true},
    {"outlineEnable", nullptr, FontEffectKind::Bool, FONT_EFFECT_FIELD(outlineEnable), 0, 0, false},
    {"outlineDistance", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(outlineDistance), 0.0f, 64.0f, true},
    {"outlineColour", "outlineColor", FontEffectKind::Colour, FONT_EFFECT_FIELD(outlineColour), 0, 0, false},
    {"outlineAlpha", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(outlineAlpha), 0.0f, 1.0f, true},
    {"dropShadowEnable", nullptr, FontEffectKind::Bool, FONT_EFFECT_FIELD(dropShadowEnable), 0, 0, false},
    {"dropShadowSoftness", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(dropShadowSoftness), 0.0f, 64.0f, true},
    {"dropShadowOffsetX", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(dropShadowOffsetX), 0, 0, false},
    {"dropShadowOffsetY", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(dropShadowOffsetY), 0, 0, false},
    {"dropShadowColour", "dropShadowColor", FontEffectKind::Colour, FONT_EFFECT_FIELD(dropShadowColour), 0, 0, false},
    {"dropShadowAlpha", nullptr, FontEffectKind::Float, FONT_EFFECT_FIELD(dropShadowAlpha), 0.0f, 1.0f, true},
};
#undef FONT_EFFECT_FIELD

template <typename T>
T* FontEffectField(FontEffectParams* params, std::size_t field)
{
    // The offset counts bytes, so the pointer has to be a byte pointer while it is added.
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(params) + field);
}

// The const twin, needed because GetEffectParams is const and sees effects as const.
template <typename T>
const T* FontEffectField(const FontEffectParams* params, std::size_t field)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(params) + field);
}

// A member the struct really has: a name it never set reads as unset.
const RValue* FontEffectMember(OVObjectBase* params, const char* key)
{
    // A missing member and an unset one both become null, so the caller has a single test for "not
    // given".
    const RValue* member = OVObjectBase_FindMember(params, key);
    return member != nullptr && RValue_Kind(member) != VALUE_UNSET ? member : nullptr;
}

}  // namespace

// A partial update: a parameter the struct lacks keeps its present value. Passing only thickness =
// 40 stores 32, the row's upper limit, and leaves the other effects alone.
void CFontQW::SetEffectParams(OVObjectBase* params)
{
    if (params == nullptr) return;
    for (const FontEffectKey& key : kFontEffectKeys) {
        const RValue* member = FontEffectMember(params, key.key);
        // The second spelling is tried only when the first gave nothing, so with both present the
        // first wins.
        if (member == nullptr && key.otherKey != nullptr) member = FontEffectMember(params, key.otherKey);
        if (member == nullptr) continue;
        switch (key.kind) {
        case FontEffectKind::Float: {
            float value = Arg_GetFloat(member, 0);
            if (key.limited) {
                // Both bounds are allowed values. For coreAlpha, 1.5 becomes 1, -0.2 becomes 0 and
                // 0.5 stays.
                if (value >= key.high)
                    value = key.high;
                else if (value <= key.low)
                    value = key.low;
            }
            *FontEffectField<float>(&effects, key.field) = value;
            break;
        }
        case FontEffectKind::Colour: *FontEffectField<uint32_t>(&effects, key.field) = Arg_GetUInt32(member, 0); break;
        case FontEffectKind::Bool: *FontEffectField<bool>(&effects, key.field) = Arg_GetBool(member, 0); break;
        }
    }
}

void CFontQW::GetEffectParams(RValue* result) const
{
    // The result must hold a struct before its obj is read below; the members are then added to
    // that object.
    RValue_SetNewStruct(result);
    Struct_InitObject(result);
    OVObjectBase* object = result->obj;
    for (const FontEffectKey& key : kFontEffectKeys) {
        switch (key.kind) {
        case FontEffectKind::Float:
            OVObjectBase_SetMemberReal(object, key.key, *FontEffectField<float>(&effects, key.field), 0);
            break;
        case FontEffectKind::Colour:
            OVObjectBase_SetMemberReal(object, key.key, *FontEffectField<uint32_t>(&effects, key.field), 0);
            break;
        case FontEffectKind::Bool:
            OVObjectBase_SetMemberBool(object, key.key, *FontEffectField<bool>(&effects, key.field), 0);
            break;
        }
    }
}
