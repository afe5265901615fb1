// The shared drawing scripts, called on a struct standing in for a panel,
// checked through the recorded primitives, and the sprite helpers under them.
#include <functional>
#include <string>

#include "game/editor/pane_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/record/draw_record.h"
#include "tests/game/game_script_fixture.h"

namespace drawing_scripts_test {

using game_test::GameScripts;
using qwl::Value;

class DrawingScripts : public GameScripts {
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        qwl::SetGlobal(game::row_gold, Value(0x00D7FF * 1.0));
        qwl::SetGlobal(game::row_gold2, Value(0x00AFEB * 1.0));
        qwl::SetGlobal(game::row_heatlevel, Value(0.0));
        DrawRecord_Start();
    }
    void TearDown() override
    {
        DrawRecord_Reset();
        GameScripts::TearDown();
    }
    void Place(double x, double y, double w, double h)
    {
        qwl::StoreMember(Self(), game::row_x, Value(x));
        qwl::StoreMember(Self(), game::row_y, Value(y));
        qwl::StoreMember(Self(), game::row_width, Value(w));
        qwl::StoreMember(Self(), game::row_height, Value(h));
    }
    static const std::vector<DrawRecord>& Records() { return DrawRecord_List(); }
};

TEST_F(DrawingScripts, DropShadowDrawsTenLessTwiceTheHeatLevelLayersMovedLeftAndDown)
{
    for (int32_t heat = 0; heat <= 5; ++heat) {
        qwl::SetGlobal(game::row_heatlevel, Value(static_cast<double>(heat)));
        GR_Draw_SetColour(0x123456);
        DrawRecord_Start();
        Run(game::qwl_Script_drop_shadow, 100.0, 200.0, 300.0, 400.0);
        const auto& r = Records();
        ASSERT_EQ(static_cast<int32_t>(r.size()), heat < 5 ? 10 - 2 * heat : 0) << heat;
        for (size_t i = 0; i < r.size(); ++i) {
            const float d = 4.0f * static_cast<float>(i);
            EXPECT_EQ(r[i].kind, DRAW_RECORD_RECTANGLE);
            EXPECT_FALSE(r[i].outline);
            EXPECT_EQ(r[i].p[0], 100 - d);
            EXPECT_EQ(r[i].p[1], 200 + d);
            EXPECT_EQ(r[i].p[2], 300 - d);
            EXPECT_EQ(r[i].p[3], 400 + d);
            EXPECT_EQ(r[i].colour[0], 0u);
            EXPECT_NEAR(r[i].alpha, 0.1, 0.003);
        }
        // Left behind: black at alpha 1.
        EXPECT_EQ(static_cast<uint32_t>(GR_Draw_GetColour()) & 0xFFFFFFu, 0u);
        EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);
    }
}

// The sprite helpers draw through the runner's direct sprite draws: the
// sprite as asked, and a sprite the game data lacks is the direct entries'
// runtime error.
TEST_F(DrawingScripts, SpriteHelpersDrawDirectlyAndReportAMissingSprite)
{
    game::panel::SpriteExt(Self(), Self(), game::SPR_EDIT_BUTTON, 0, 40, 50, 2, 3, 90, 0x123456, 0.5);
    const auto& r = Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, DRAW_RECORD_SPRITE);
    EXPECT_EQ(r[0].sprite, game::SPR_EDIT_BUTTON);
    const float placed[5] = {40, 50, 2, 3, 90};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r[0].p[i], placed[i]) << i;
    EXPECT_EQ(r[0].colour[0], 0x123456u);
    EXPECT_EQ(r[0].alpha, 0.5f);

    // The direct entries raise their own text for a missing sprite, not the
    // draw_sprite built-ins' "Trying to draw non-existing sprite.".
    const bool throwing = g_ErrorsThrow;
    g_ErrorsThrow = true;
    const auto errorOf = [](const std::function<void()>& draw) {
        std::string error;
        try {
            draw();
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        return error;
    };
    EXPECT_EQ(errorOf([this] { game::panel::SpriteExt(Self(), Self(), 9999, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); }),
              "Unable to render sprite 9999\n");
    EXPECT_EQ(errorOf([this] { game::pane::Sprite(Self(), Self(), 9998, 0, 0, 0); }),
              "Unable to render sprite 9998\n");
    g_ErrorsThrow = throwing;
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(DrawingScripts, OutlinePinsAndLabel)
{
    GR_Draw_SetColour(0x00FFFF);
    Run(game::qwl_Script_draw_rectangle_outline, 10.0, 20.0, 110.0, 220.0, 8.0);
    Place(100, 1200, 450, 400);
    Run(game::qwl_Script_gold_pins);
    Place(7, 9, 0, 0);
    Run(game::qwl_Script_gold_pins);
    Run(game::qwl_Script_draw_label, 64.0, 16.0, "Corvellan", 2.0, 0xFDC700 * 1.0, 0x123456 * 1.0);

    const auto& r = Records();
    ASSERT_EQ(r.size(), 4u + 4u + 4u + 3u);
    // Top, right, bottom, left, each 8 wide, in the current colour.
    const float edges[4][4] = {{10, 20, 110, 20}, {110, 20, 110, 220}, {110, 220, 10, 220}, {10, 220, 10, 20}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].kind, DRAW_RECORD_LINE);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(r[i].p[k], edges[i][k]) << i;
        EXPECT_EQ(r[i].p[4], 8.0f);
        EXPECT_EQ(r[i].colour[0], 0x00FFFFu);
    }
    // The corners in the order (x, y), (x + w, y), (x, y + h), (x + w, y + h).
    const float pins[4][2] = {{100, 1200}, {550, 1200}, {100, 1600}, {550, 1600}};
    for (int32_t i = 0; i < 4; ++i) {
        const DrawRecord& pin = r[4 + i];
        EXPECT_EQ(pin.kind, DRAW_RECORD_CIRCLE);
        EXPECT_EQ(pin.p[0], pins[i][0]);
        EXPECT_EQ(pin.p[1], pins[i][1]);
        EXPECT_EQ(pin.p[2], 16.0f);
        EXPECT_FALSE(pin.outline);
        EXPECT_EQ(pin.colour[0], 0x00D7FFu);
        EXPECT_EQ(pin.colour[1], 0x00AFEBu);
    }
    // A panel of no size has its four pins on its corner.
    for (int32_t i = 8; i < 12; ++i) EXPECT_TRUE(r[i].p[0] == 7.0f && r[i].p[1] == 9.0f);
    // Two shadow copies at half alpha, then the text 4 right and below, at scale 2.
    const float offsets[3] = {0, 2, 4};
    for (int32_t i = 0; i < 3; ++i) {
        const DrawRecord& text = r[12 + i];
        EXPECT_EQ(text.kind, DRAW_RECORD_TEXT);
        EXPECT_EQ(text.text, "Corvellan");
        EXPECT_EQ(text.p[0], 64 + offsets[i]);
        EXPECT_EQ(text.p[1], 16 + offsets[i]);
        EXPECT_EQ(text.p[2], 2.0f);
        EXPECT_EQ(text.p[3], 2.0f);
        EXPECT_EQ(text.font, 1);
        EXPECT_EQ(text.colour[0], i < 2 ? 0x123456u : 0xFDC700u);
        EXPECT_NEAR(text.alpha, i < 2 ? 0.5 : 1.0, 0.003);
    }
    EXPECT_EQ(GR_Text_GetFont(), 1);
    EXPECT_EQ(GR_Text_GetHalign(), 0);
    EXPECT_EQ(GR_Text_GetValign(), 0);
}

// Nothing is checked or defaulted: the built-ins and value operations the
// arguments reach take them as they take any value, a numeric text as its
// number, and report a missing one.
TEST_F(DrawingScripts, ArgumentsGoAsTheyAreToTheBuiltinsThatTakeThem)
{
    const bool throwing = g_ErrorsThrow;
    g_ErrorsThrow = true;
    Run(game::qwl_Script_draw_rectangle_outline, 10.0, 20.0, 110.0, 220.0, "8");
    ASSERT_EQ(Records().size(), 4u);
    for (const DrawRecord& edge : Records()) EXPECT_EQ(edge.p[4], 8.0f);
    std::string missing;
    try {
        Run(game::qwl_Script_draw_rectangle_outline, 10.0, 20.0, 110.0, 220.0);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        missing = caught.Message();
    }
    std::string shadow;
    try {
        Run(game::qwl_Script_drop_shadow, 100.0, "200", 300.0, 400.0);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        shadow = caught.Message();
    }
    std::string label;
    try {
        Run(game::qwl_Script_draw_label, 64.0, 16.0, "x");
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        label = caught.Message();
    }
    g_ErrorsThrow = throwing;
    EXPECT_EQ(missing, "draw_line_width argument 5 incorrect type (undefined) expecting a Number (OVGF)");
    EXPECT_EQ(shadow, "unable to add a number to string");
    EXPECT_EQ(label, "draw_set_colour argument 1 incorrect type (undefined) expecting a Number (OVGI32)");
}

}  // namespace drawing_scripts_test
