// The font built-ins: the table's slots, queries, SDF switches and effect
// parameters, and the uniforms the SDF shaders receive.
#include <string>

#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_sdf.h"
#include "tests/draw/font/font_test_support.h"
#include "tools/gamedata/game_description.h"

namespace {

using font_test::FontFixture;
using font_test::Outcome;

// Calls the font built-ins through the fixture's script helpers and compares returned values and
// exact error texts, then checks the SDF uniform arithmetic and the default font straight from
// C++. Fonts are named by table index, so the order in which a test loads or adds them decides
// which index its later calls must use. Settings made through a built-in are read back through its
// getter or from the fields of the font that Font_Get returns. Struct results go through a lookup
// that fails the test on a missing member and then answers -999, a value no check here expects.
double Member(const RValue& object, const char* name)
{
    const RValue* member = OVObjectBase_FindMember(object.obj, name);
    EXPECT_NE(member, nullptr) << name;
    return member != nullptr ? member->real : -999;  // reals and bools alike
}

class FontBuiltins : public FontFixture {};

TEST_F(FontBuiltins, DeletedSlotsStayEmptyAndNewFontsAppend)
{
    // The two additions take indices 0 and 1, which the rest of the test relies on.
    EXPECT_EQ(AddFont("DejaVuSans.ttf", 12), 0);
    EXPECT_EQ(AddFont("DejaVuSans.ttf", 14), 1);
    EXPECT_EQ(Num("font_delete", {Font(1)}), 1.0);
    EXPECT_EQ(Num("font_exists", {Font(1)}), 0.0);
    EXPECT_EQ(Num("font_exists", {S("not a font")}), 0.0);
    // Asking a deleted font for its name gives a placeholder string, while deleting it a second
    // time is an error.
    const Outcome name = Call("font_get_name", {Font(1)});
    EXPECT_STREQ(RValue_GetStringOrEmpty(&name.value), "<undefined>");
    EXPECT_EQ(Call("font_delete", {Font(1)}).error, "Trying to delete non-existing font.");
    // Slot 1 is empty by now, yet the new font gets index 2: a deleted slot is not filled again,
    // so an index a game still holds cannot come to mean another font.
    EXPECT_EQ(AddFont("DejaVuSans.ttf", 16), 2);
    EXPECT_EQ(Num("font_get_size", {Font(2)}), 16.0);
    EXPECT_EQ(Num("font_set_cache_size", {R(64), R(128)}), 0.0);
    // The limit in the message counts slots and not live fonts: 0, 1 and 2 make 3, although slot 1
    // is empty.
    EXPECT_EQ(Call("font_get_size", {Font(7)}).error,
              "font_get_size argument 1 invalid reference to (font) - requested 7 max is 3");

    const Outcome uvs = Call("font_get_uvs", {Font(0), R(0)});
    ASSERT_EQ(RValue_Kind(&uvs.value), VALUE_ARRAY);
    ASSERT_EQ(uvs.value.arr->m_length, 4);
    // The expected rectangle is the full unit square, 0 to 1 on both axes.
    const double expected[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(uvs.value.arr->m_pItems[i].real, expected[i]);
}

TEST_F(FontBuiltins, SdfSwitchesOnlyForRunTimeFonts)
{
    gamedata::GameDescription description;
    gamedata::FontDescription baked;
    baked.name = "fnt_baked";
    baked.file = std::string(font_test::kDejaVuFolder) + "DejaVuSans.ttf";
    baked.size = 10;
    description.fonts = {baked};
    // The baked font has to be loaded before AddFont runs, because the calls below take index 0 to
    // be the baked one and use the returned index for the run-time one.
    ASSERT_TRUE(Load(gamedata::WriteGameData(description))) << m_console.text;
    const int32_t runtime = AddFont("DejaVuSans.ttf", 12);

    EXPECT_EQ(Call("font_enable_sdf", {Font(0), R(1)}).error,
              "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for "
              "freetype fonts added using font_add()");
    EXPECT_EQ(Call("font_sdf_spread", {Font(0), R(4)}).error,
              "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added "
              "using font_add()");
    EXPECT_EQ(Call("font_enable_sdf", {Font(runtime), R(1)}).error, "");
    EXPECT_EQ(Num("font_get_sdf_enabled", {Font(runtime)}), 1.0);

    // A spread outside 2 to 32 is refused and not clamped: 1 and 33 leave the earlier 8 in place,
    // while the limits 2 and 32 themselves are accepted.
    struct {
        double spread;
        double kept;
    } const kSpreads[] = {{1, 8}, {33, 8}, {2, 2}, {32, 32}};
    Call("font_sdf_spread", {Font(runtime), R(8)});
    for (const auto& test : kSpreads) {
        // Without this a warning from an earlier row would still be found in the rows that expect
        // none.
        m_console.text.clear();
        Call("font_sdf_spread", {Font(runtime), R(test.spread)});
        EXPECT_EQ(Num("font_get_sdf_spread", {Font(runtime)}), test.kept) << test.spread;
        // The warning must appear exactly when the value was refused, so the two comparisons have
        // to agree in both directions.
        EXPECT_EQ(m_console.text.find("out of range (must be between 2 and 32)") != std::string::npos,
                  test.spread != test.kept)
            << test.spread;
        // Puts 8 back, since the rows that are refused expect to find it whatever row came before
        // them.
        Call("font_sdf_spread", {Font(runtime), R(8)});
    }
}

TEST_F(FontBuiltins, InfoListsGlyphsWithPageOffsetsAndKerning)
{
    const int32_t index = AddFont("DejaVuSans.ttf", 12, 32, 127);
    CFontQW* font = Font_Get(index);
    // Give one glyph three pairs by hand: the struct reports them as 2n reals.
    FontGlyph* glyph = font->FindGlyph('Q');
    const Outcome before = Call("font_get_info", {Font(index)});
    ASSERT_EQ(before.error, "");
    EXPECT_EQ(Member(before.value, "freetype"), 1.0);
    EXPECT_EQ(Member(before.value, "size"), 12.0);
    EXPECT_EQ(Member(before.value, "spriteIndex"), -1.0);
    const RValue* glyphs = OVObjectBase_FindMember(before.value.obj, "glyphs");
    ASSERT_NE(glyphs, nullptr);
    // Glyph structs are keyed by the character itself as a string, whereas the "char" member
    // inside holds its code as a number.
    const RValue* q = OVObjectBase_FindMember(glyphs->obj, "Q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Member(*q, "char"), 'Q');
    EXPECT_EQ(Member(*q, "x"), glyph->x);
    EXPECT_EQ(Member(*q, "shift"), glyph->shift);
    const RValue* effects = OVObjectBase_FindMember(before.value.obj, "effectParams");
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(Member(*effects, "glowEnd"), 32.0);
    // The colour is compared as the unsigned value 4278190080; read as a signed 32-bit number the
    // same bits would be negative.
    EXPECT_EQ(Member(*effects, "dropShadowColour"), static_cast<double>(0xFF000000u));

    // A glyph with pairs, from a record laid out as the FONT chunk has it.
    alignas(4) uint8_t record[16 + 3 * 4] = {};
    // The buffer holds a 16-byte glyph header followed by three pairs of 4 bytes, 28 bytes in all.
    // Pairs() has to point just behind the header for the copy below to stay inside it.
    auto* withPairs = reinterpret_cast<FontGlyph*>(record);
    withPairs->character = 'Z';
    withPairs->kerningCount = 3;
    const FontKerningPair pairs[3] = {{'A', -1}, {'L', -2}, {'T', 3}};
    std::memcpy(withPairs->Pairs(), pairs, sizeof pairs);
    CFontQW handMade;
    FontGlyph* list[1] = {withPairs};
    handMade.glyphs = list;
    handMade.glyphCount = 1;
    // The hand-made font borrows the table slot for a single call. The real font goes back before
    // the next ASSERT, which could leave the test early with the table pointing at a local object.
    g_Fonts[index] = &handMade;
    const Outcome info = Call("font_get_info", {Font(index)});
    g_Fonts[index] = font;
    // The glyph list and the record are local arrays that the font does not own, so they are
    // detached before handMade is destroyed.
    handMade.glyphs = nullptr;
    handMade.glyphCount = 0;
    const RValue* z = OVObjectBase_FindMember(OVObjectBase_FindMember(info.value.obj, "glyphs")->obj, "Z");
    ASSERT_NE(z, nullptr);
    const RValue* kerning = OVObjectBase_FindMember(z->obj, "kerning");
    ASSERT_NE(kerning, nullptr);
    ASSERT_EQ(kerning->arr->m_length, 6);
    // Pairs are flattened as character, amount, character, amount, so three pairs give six reals
    // in the order of the record.
    const double expected[6] = {'A', -1, 'L', -2, 'T', 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(kerning->arr->m_pItems[i].real, expected[i]);

    const Outcome cached = Call("font_cache_glyph", {Font(index), R('Q')});
    EXPECT_EQ(Member(cached.value, "y"), glyph->y);
}

TEST_F(FontBuiltins, EffectParametersAreLimitedToTheirRanges)
{
    const int32_t index = AddFont("DejaVuSans.ttf", 12);
    RValue params;
    RValue_InitUndefined(&params);
    RValue_SetNewStruct(&params);
    Struct_InitObject(&params);
    // Each entry probes one rule: 100, -5 and 1.5 lie outside their ranges, 10 lies inside, and
    // -300 shows that a shadow offset may be negative and large. The core colour is given in both
    // spellings with different values, the outline colour only in the American one.
    struct {
        const char* key;
        double value;
    } const kSet[] = {
        {"thickness", 100},          {"glowEnd", -5},          {"coreAlpha", 1.5},      {"glowStart", 10},
        {"dropShadowOffsetX", -300}, {"coreColour", 0x123456}, {"coreColor", 0x654321}, {"outlineColor", 0xABCDEF},
        {"dropShadowEnable", 1}};
    for (const auto& entry : kSet) OVObjectBase_SetMemberReal(params.obj, entry.key, entry.value, 0);
    EXPECT_EQ(Call("font_enable_effects", {Font(index), R(1), Value(params)}).error, "");
    RValue_Release(&params);

    // Bound to the font's own settings and read after the struct was released, so the values must
    // have been taken over during the call.
    const FontEffectParams& effects = Font_Get(index)->effects;
    EXPECT_TRUE(effects.enabled);
    struct {
        const char* what;
        double actual;
        double expected;
    } const kRead[] = {
        {"thickness", effects.thickness, 32},
        {"glowEnd", effects.glowEnd, 0},
        {"coreAlpha", effects.coreAlpha, 1},
        {"glowStart", effects.glowStart, 10},
        {"dropShadowOffsetX", effects.dropShadowOffsetX, -300},
        {"coreColour", static_cast<double>(effects.coreColour), 0x123456},
        {"outlineColour", static_cast<double>(effects.outlineColour), 0xABCDEF},
        {"glowAlpha", effects.glowAlpha, 1},
    };
    for (const auto& read : kRead) EXPECT_EQ(read.actual, read.expected) << read.what;
    EXPECT_TRUE(effects.dropShadowEnable);

    // A font that is not SDF needs no shadow pass; an SDF one with a shadow does.
    CFontQW* font = Font_Get(index);
    // Effects are enabled at this point, but they count only once the font is SDF as well.
    EXPECT_FALSE(Font_UsesSDFEffects(font, nullptr));
    font->SetSDF(true);
    EXPECT_TRUE(Font_UsesSDFEffects(font, nullptr));
    // With a shadow enabled the second argument picks the pass: true gives the blur shader for the
    // shadow, false the effects shader for the text.
    EXPECT_EQ(Font_SDFShaderKindFor(effects, true), FONT_SDF_SHADER_BLUR);
    EXPECT_EQ(Font_SDFShaderKindFor(effects, false), FONT_SDF_SHADER_EFFECTS);
    FontEffectParams plain;
    // Default settings have effects disabled, which gives the plain shader even when the shadow
    // pass is asked for.
    EXPECT_EQ(Font_SDFShaderKindFor(plain, true), FONT_SDF_SHADER_PLAIN);
    plain.enabled = true;
    EXPECT_EQ(Font_SDFShaderKindFor(plain, true), FONT_SDF_SHADER_EFFECTS);  // shadow off: no blur pass
    // Without SDF shaders in the game data a pass changes nothing and leaves none open.
    Font_BeginSDFDraw(font, false, nullptr);
    EXPECT_EQ(Font_CurrentSDFShaderKind(), FONT_SDF_SHADER_NONE);
    Font_EndSDFDraw();

    EXPECT_EQ(Call("font_enable_effects", {R(99), R(1)}).error, "font_enable_effects() - font not found");
}

TEST(FontSdfUniforms, ThresholdsFollowSpreadAndThickness)
{
    FontEffectParams params;
    // The threshold is 0.5 - thickness / (2 x spread). At spread 8, thickness 4 gives 0.5 - 4/16 =
    // 0.25. Thickness 32 would give -1.5 and -32 would give 2.5, so these are held at 0.001 and
    // 0.9999.
    struct {
        float thickness;
        float core;
    } const kCases[] = {{0.0f, 0.5f}, {4.0f, 0.25f}, {32.0f, 0.001f}, {-32.0f, 0.9999f}};
    for (const auto& test : kCases) {
        params.thickness = test.thickness;
        EXPECT_FLOAT_EQ(Font_SDFUniformsFor(8, params).coreThreshold, test.core) << test.thickness;
    }
    params.thickness = 0.0f;
    params.dropShadowSoftness = 4.0f;
    params.glowColour = 0x0000FF;  // red in the low byte
    params.glowAlpha = 0.5f;
    const FontSDFUniforms u = Font_SDFUniformsFor(8, params);
    // Half the softness of 4 is taken to each side of the edge: 2/16 = 0.125, so the blur runs
    // from 0.375 to 0.625.
    EXPECT_FLOAT_EQ(u.blurMinMax[0], 1.0f - (2.0f / 16.0f + 0.5f));
    EXPECT_FLOAT_EQ(u.blurMinMax[1], 1.0f - (-2.0f / 16.0f + 0.5f));  // not limited
    EXPECT_FLOAT_EQ(u.glowMinMax[0], 0.001f);                         // glowEnd 32 reaches past the field
    // The packed colour is split into floats from the low byte up, so 0x0000FF fills element 0,
    // and the separate alpha goes into element 3.
    EXPECT_FLOAT_EQ(u.glowColour[0], 1.0f);
    EXPECT_FLOAT_EQ(u.glowColour[2], 0.0f);
    EXPECT_FLOAT_EQ(u.glowColour[3], 0.5f);
}

TEST(FontBuiltin, DefaultFontKeepsItsMetrics)
{
    CFontQW* font = Font_GetBuiltin();
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetFontName(), "Roboto Mono");
    // One glyph for each code from 32 to 127, which the width loop below walks in full; the font
    // is monospaced, so each is 9 wide.
    EXPECT_EQ(font->glyphCount, 96);
    EXPECT_EQ(font->lineHeight, 21);
    EXPECT_FLOAT_EQ(font->GetSize(), 11.0f);
    EXPECT_TRUE(font->IsBold());
    EXPECT_EQ(font->charset, 1);
    EXPECT_EQ(font->antialias, 2);
    EXPECT_EQ(font->textureWidth, 256);
    EXPECT_EQ(font->textureHeight, 128);
    for (int32_t c = 32; c <= 127; ++c) EXPECT_EQ(font->GetCharWidth(c), 9) << c;
    EXPECT_EQ(font->FindGlyph(0x25AF), nullptr);
}

}  // namespace
