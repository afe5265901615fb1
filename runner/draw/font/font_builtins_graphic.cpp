// The font rows of the graphics group: textures and glyph positions, the
// information struct, SDF switches and effects.
#include <string>

#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/string/utf8.h"
#include "runner/core/value/value.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_builtins.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/font/font_textures.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Answers script queries about a font's texture, glyph positions and settings, and changes its SDF
// and effect settings. A font argument becomes a CFontQW through the font table and is tested for
// null before use. Single numbers are assigned to result directly, while structs and arrays are
// built by the helpers below, which release the old value first. Glyph positions are stored
// relative to the font's page entry, so the entry's x and y are added before a script sees them.
CFontQW* FontGraphicArgument(const RValue* args, int32_t index)
{
    return Font_Get(Arg_GetRefInRange(args, index, REFTYPE_FONT, g_FontCount));
}

// Releases the old value first, so it must be given an initialised RValue; local ones are set to
// undefined before the call.
void FontGraphicNewStruct(RValue* value)
{
    RValue_Release(value);
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
}

// Turns plain doubles into a script array in value, which must be initialised because it is
// released first. With a count of 0 the array is created but gets no items.
void FontGraphicRealArray(RValue* value, const double* reals, int32_t count)
{
    RValue_Release(value);
    value->arr = Array_Create();
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    value->arr->m_ownerTag = g_CurrentArrayOwner;
    if (count > 0) {
        value->arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        value->arr->m_length = count;
        for (int32_t i = 0; i < count; ++i) RValue_InitReal(&value->arr->m_pItems[i], reals[i]);
    }
}

// The glyph's struct of font_get_info.
void FontGraphicGlyphInfo(OVObjectBase* glyphsStruct, const CFontQW& font, const FontGlyph& glyph)
{
    // The member name is the character itself in UTF-8. A 16-bit character needs at most 3 bytes,
    // so the cleared buffer keeps a terminating zero: U+20AC gives E2 82 AC and then 0.
    char key[8] = {};
    char* cursor = key;
    UTF8_Encode(&cursor, glyph.character);
    RValue member;
    RValue_InitUndefined(&member);
    FontGraphicNewStruct(&member);
    OVObjectBase* info = member.obj;
    // A sprite font keeps the frame number in w, so that is what "char" holds here, and the
    // position and size members are left out.
    if (font.spriteIndex != -1) {
        OVObjectBase_SetMemberInt(info, "char", glyph.w, 0);
    } else {
        const int32_t pageX = font.pageEntry != nullptr ? font.pageEntry->x : 0;
        const int32_t pageY = font.pageEntry != nullptr ? font.pageEntry->y : 0;
        OVObjectBase_SetMemberInt(info, "char", glyph.character, 0);
        // A glyph at x 10 on a page entry at x 200 gives 210. A run-time glyph that is not in its
        // cache holds 0xFFFF, which is -1 as an int16_t, and listing it here does not render it.
        OVObjectBase_SetMemberInt(info, "x", glyph.x + pageX, 0);
        OVObjectBase_SetMemberInt(info, "y", glyph.y + pageY, 0);
        OVObjectBase_SetMemberInt(info, "w", glyph.w, 0);
        OVObjectBase_SetMemberInt(info, "h", glyph.h, 0);
        OVObjectBase_SetMemberInt(info, "shift", glyph.shift, 0);
        OVObjectBase_SetMemberInt(info, "offset", glyph.offset, 0);
        if (glyph.kerningCount > 0) {
            // Serves as a growing buffer of doubles. The pairs are flattened, character then
            // amount: (65, -1) and (86, -2) become [65, -1, 86, -2].
            std::basic_string<double> reals;
            for (int32_t i = 0; i < glyph.kerningCount; ++i) {
                reals.push_back(glyph.Pairs()[i].character);
                reals.push_back(glyph.Pairs()[i].amount);
            }
            RValue kerning;
            RValue_InitUndefined(&kerning);
            FontGraphicRealArray(&kerning, reals.data(), static_cast<int32_t>(reals.size()));
            OVObjectBase_SetMemberValue(info, "kerning", &kerning, 0);
            RValue_Release(&kerning);
        }
    }
    OVObjectBase_SetMemberValue(glyphsStruct, key, &member, 0);
    RValue_Release(&member);
}

}  // namespace

void F_FontGetTexture(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontGraphicArgument(args, 0);
    if (font == nullptr) {
        Error_Show("trying to get texture from non-existing font");
        return;
    }
    RValue_Release(&result);
    // GetTexture returns either a page entry or a texture index in one integer, and both travel as
    // a pointer value. For a font without a page entry and with texture 3, the pointer is just the
    // number 3 and must not be dereferenced.
    result.ptr = reinterpret_cast<void*>(static_cast<intptr_t>(font->GetTexture()));
    result.flags = 0;
    result.kind = VALUE_PTR;
}

void F_FontGetUVs(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontGraphicArgument(args, 0);
    if (font == nullptr) {
        Error_Show("trying to get texture from non-existing font");
        return;
    }
    // The order is left, top, right, bottom.
    double uvs[4] = {0.0, 0.0, 1.0, 1.0};
    int32_t width = 0;
    int32_t height = 0;
    // Until the page is known (or for a page of size 0) the whole texture is answered.
    if (const TexturePageEntry* entry = font->pageEntry;
        entry != nullptr && FontTexture_GetSize(entry->texture, &width, &height) && width > 0 && height > 0) {
        // The cast comes before the division, which would otherwise drop the fraction. An entry at
        // (256, 0) of 512 by 256 on a 1024 by 1024 texture gives 0.25, 0, 0.75, 0.25.
        uvs[0] = static_cast<double>(entry->x) / width;
        uvs[1] = static_cast<double>(entry->y) / height;
        uvs[2] = static_cast<double>(entry->x + entry->w) / width;
        uvs[3] = static_cast<double>(entry->y + entry->h) / height;
    }
    FontGraphicRealArray(&result, uvs, 4);
}

void F_FontCacheGlyph(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CFontQW* font = FontGraphicArgument(args, 0);
    if (font == nullptr) {
        Error_Show("trying to get texture from non-existing font");
        return;
    }
    // The lookup must come before x and y are read, since it is what places a run-time glyph in
    // the cache. It can also return the substitute glyph, whose position is then answered.
    const FontGlyph* glyph = font->FindGlyph(Arg_GetInt32(args, 1));
    // With no glyph and no substitute, result is left as it was and no error is shown.
    if (glyph == nullptr) return;
    FontGraphicNewStruct(&result);
    OVObjectBase_SetMemberInt(result.obj, "x", glyph->x + (font->pageEntry != nullptr ? font->pageEntry->x : 0), 0);
    OVObjectBase_SetMemberInt(result.obj, "y", glyph->y + (font->pageEntry != nullptr ? font->pageEntry->y : 0), 0);
}

void F_FontGetInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontGraphicArgument(args, 0);
    // Unlike the texture queries above, a missing font is passed over without an error, and result
    // is left untouched.
    if (font == nullptr) return;
    FontGraphicNewStruct(&result);
    OVObjectBase* info = result.obj;
    OVObjectBase_SetMemberInt(info, "ascenderOffset", font->ascenderOffset, 0);
    OVObjectBase_SetMemberInt(info, "ascender", font->ascender, 0);
    OVObjectBase_SetMemberReal(info, "size", font->GetSize(), 0);
    OVObjectBase_SetMemberInt(info, "spriteIndex", font->spriteIndex, 0);
    // The page entry's texture takes precedence; the font's own index is used only without an
    // entry.
    OVObjectBase_SetMemberInt(info, "texture", font->pageEntry != nullptr ? font->pageEntry->texture : font->texture,
                              0);
    OVObjectBase_SetMemberString(info, "name", font->GetFontName() != nullptr ? font->GetFontName() : "", 0);
    OVObjectBase_SetMemberBool(info, "bold", font->IsBold(), 0);
    OVObjectBase_SetMemberBool(info, "italic", font->IsItalic(), 0);
    OVObjectBase_SetMemberBool(info, "freetype", font->IsFreeType(), 0);
    OVObjectBase_SetMemberInt(info, "sdfSpread", font->GetSDFSpread(), 0);
    OVObjectBase_SetMemberBool(info, "sdfEnabled", font->IsSDF(), 0);
    OVObjectBase_SetMemberBool(info, "effectsEnabled", font->effects.enabled, 0);
    RValue member;
    RValue_InitUndefined(&member);
    font->GetEffectParams(&member);
    OVObjectBase_SetMemberValue(info, "effectParams", &member, 0);
    RValue_Release(&member);
    // The variable is used a second time, so it is set to undefined again after the release:
    // FontGraphicNewStruct releases what it is given.
    RValue_InitUndefined(&member);
    FontGraphicNewStruct(&member);
    for (int32_t i = 0; i < font->glyphCount; ++i)
        if (font->glyphs[i] != nullptr) FontGraphicGlyphInfo(member.obj, *font, *font->glyphs[i]);
    OVObjectBase_SetMemberValue(info, "glyphs", &member, 0);
    RValue_Release(&member);
}

void F_FontEnableSDF(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CFontQW* font = FontGraphicArgument(args, 0);
    if (font == nullptr) {
        Error_Show("font_enable_sdf() - font not found");
        return;
    }
    // IsFreeType tests whether the font has a table of cache cells, so a font without one is
    // turned away before SetSDF.
    if (!font->IsFreeType()) {
        Error_Show(
            "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype "
            "fonts added using font_add()");
        return;
    }
    font->SetSDF(Arg_GetBool(args, 1));
}

void F_FontGetSDFEnabled(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontGraphicArgument(args, 0);
    if (font == nullptr) {
        Error_Show("font_get_sdf_enabled() - font not found");
        return;
    }
    RValue_AssignReal(&result, font->IsSDF() ? 1.0 : 0.0);
}

void F_FontSDFSpread(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    constexpr int32_t kLowest = 2;
    constexpr int32_t kHighest = 32;
    CFontQW* font = FontGraphicArgument(args, 0);
    if (font == nullptr) {
        Error_Show("font_sdf_spread() - font not found");
        return;
    }
    if (!font->IsFreeType()) {
        Error_Show(
            "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
        return;
    }
    const int32_t spread = Arg_GetInt32(args, 1);
    // Both limits are allowed: 2 and 32 pass, while 1 and 33 only print a console message and
    // leave the old spread in place.
    if (spread < kLowest || spread > kHighest) {
        g_DebugConsole->Output(
            "font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n", spread, kLowest,
            kHighest);
        return;
    }
    font->SetSDFSpread(spread);
}

void F_FontGetSDFSpread(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontGraphicArgument(args, 0);
    if (font == nullptr) {
        Error_Show("font_get_sdf_spread() - font not found");
        return;
    }
    // Answered for any font, also while SDF is off; a font whose spread was never changed gives
    // the default 8.
    RValue_AssignReal(&result, font->GetSDFSpread());
}

void F_FontEnableEffects(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // This lookup passes no table count, unlike FontGraphicArgument; the null test below reports a
    // font that is not found.
    CFontQW* font = Font_Get(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_FONT)));
    if (font == nullptr) {
        Error_Show("font_enable_effects() - font not found");
        return;
    }
    // The switch is set even when no parameters follow, so effects can be turned on or off with
    // the earlier settings kept.
    font->effects.enabled = Arg_GetBool(args, 1);
    // The count is tested first, because args[2] exists only when a third argument was passed. A
    // value that is not a struct is ignored, and parameters whose keys are absent from the struct
    // keep their values.
    if (argc > 2 && RValue_Kind(&args[2]) == VALUE_OBJECT) font->SetEffectParams(args[2].obj);
}
