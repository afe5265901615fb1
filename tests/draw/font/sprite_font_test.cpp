// Sprite fonts: glyphs taken from a sprite's frames, placed by the frames'
// opaque extents when proportional, drawn on the OpenGL device and measured.
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error_exception.h"
#include "runner/draw/font/font.h"
#include "tests/draw/text/text_draw_support.h"
#include "tools/gamedata/vector_block_writer.h"

namespace sprite_font_test {

// Three 8 x 8 trimmed frames for "ABC": A lights columns 2-3, B all eight,
// C column 5 alone.
gamedata::GameDescription GlyphSpriteGame()
{
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_glyphs";
    sprite.width = sprite.height = 8;
    sprite.trim = true;
    for (const auto& [first, last] : {std::pair{2, 3}, std::pair{0, 7}, std::pair{5, 5}}) {
        std::vector<uint32_t> pixels(64, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = first; x <= last; ++x) pixels[static_cast<size_t>(y * 8 + x)] = 0xFFFFFFFFu;
        sprite.frames.push_back({"", pixels});
    }
    gamedata::GameDescription game;
    game.sprites = {sprite};
    return game;
}

class SpriteFontTest : public TextDrawTest {
protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        ASSERT_TRUE(test_support::LoadWriterGame(GlyphSpriteGame())) << console.text;
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override
    {
        Font_FreeAll();  // before the sprites they draw
        Sprite_FreeAll();
        GameData_Release();
        TextDrawTest::TearDown();
    }

    static qwl::Value CallFor(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        return test_support::CallBuiltin(name, nullptr, std::move(args));
    }
    static double Width(const char* text) { return CallFor("string_width", {Text(text)}).get()->real; }

    // The columns of row y lit by the drawn frame, as a string of '#' and '.'.
    static std::string Row(const std::vector<uint32_t>& frame, int32_t y, int32_t from, int32_t to)
    {
        std::string row;
        for (int32_t x = from; x < to; ++x)
            row += (frame[static_cast<size_t>(y * kWidth + x)] & 0xFF) > 128 ? '#' : '.';
        return row;
    }
};

TEST_F(SpriteFontTest, ProportionalGlyphsSitSideBySide)
{
    const qwl::Value font = CallFor("font_add_sprite_ext", {0.0, Text("ABC"), 1.0, 1.0});
    const CFontQW* record = Font_Get(font.get()->v32);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "spr_glyphs");
    EXPECT_EQ(record->glyphCount, 4);  // a space joins them, as wide as the widest glyph
    CallFor("draw_set_font", {font});
    // Each glyph advances by its opaque width and the separation.
    const struct {
        const char* text;
        double width;
    } widths[] = {{"A", 3}, {"B", 9}, {"C", 2}, {"ABC", 14}, {"A A", 15}};
    for (const auto& w : widths) EXPECT_EQ(Width(w.text), w.width) << w.text;

    Call("draw_text", 10.0, 10.0, Text("ACB"));
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(Row(frame, 10, 8, 25), "..##.#.########..");
    EXPECT_EQ(Row(frame, 17, 8, 25), "..##.#.########..");
    EXPECT_EQ(Row(frame, 18, 8, 25), ".................");
}

TEST_F(SpriteFontTest, FixedPitchGlyphsFromAFirstCharacter)
{
    const qwl::Value font = CallFor("font_add_sprite", {0.0, static_cast<double>('A'), 0.0, 2.0});
    CallFor("draw_set_font", {font});
    // Every glyph takes the frame's width and the separation.
    EXPECT_EQ(Width("ABC"), 30.0);
    // The appended space is the lowest character; the last is counted from it.
    EXPECT_EQ(CallFor("font_get_first", {font}).get()->real, 32.0);
    EXPECT_EQ(CallFor("font_get_last", {font}).get()->real, 36.0);

    Call("draw_text", 10.0, 10.0, Text("CA"));
    EXPECT_EQ(Row(ReadFrame(), 12, 10, 32), ".....#......##........");
}

// A vector sprite's glyphs are placed by the bounds its frames were stored
// with; without the entries its art names there is no font to make.
TEST_F(SpriteFontTest, VectorGlyphsTakeTheirFramesStoredBounds)
{
    gamedata::VectorArtDescription art;
    art.version = 8;
    art.bounds[0] = 3.0f;  // min x, max x, min y, max y
    art.bounds[1] = 9.0f;
    art.bounds[3] = 12.0f;
    art.frames.resize(2);
    const std::vector<uint8_t> block = gamedata::WriteVectorBlock(art);
    const auto vector = [&](bool withEntries) {
        auto* sprite = new CSprite();
        std::string error;
        EXPECT_TRUE(sprite->LoadVectorFrames(block.data(), block.size(), 0, 0, &error)) << error;
        sprite->kind = SPRITE_KIND_VECTOR;
        // The entries a format-8 record lists, here one of the game's pages.
        if (withEntries) sprite->vectorArt->entries = {Sprite_Get(0)->GetFrameEntry(0)};
        return static_cast<double>(Sprite_Add(sprite));
    };
    const double glyphs = vector(true);
    const qwl::Value proportional = CallFor("font_add_sprite_ext", {glyphs, Text("AB"), 1.0, 1.0});
    ASSERT_NE(Font_Get(proportional.get()->v32), nullptr);
    CallFor("draw_set_font", {proportional});
    EXPECT_EQ(Width("AB"), 14.0) << "each glyph 9 - 3 wide and the separation";
    const qwl::Value fixed = CallFor("font_add_sprite_ext", {glyphs, Text("AB"), 0.0, 1.0});
    CallFor("draw_set_font", {fixed});
    EXPECT_EQ(Width("AB"), 20.0) << "the sprite's width, 9";

    const qwl::Value none = CallFor("font_add_sprite_ext", {vector(false), Text("AB"), 1.0, 1.0});
    EXPECT_EQ(Font_Get(none.get()->v32), nullptr);
}

TEST_F(SpriteFontTest, AFontFromNoSpriteIsRefused)
{
    std::string message;
    try {
        CallFor("font_add_sprite_ext", {7.0, Text("A"), 0.0, 0.0});
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    EXPECT_NE(message.find("Trying to create font from non-existing sprite."), std::string::npos) << message;
}

}  // namespace sprite_font_test
