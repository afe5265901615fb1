// The blend overlay's Draw End pass over the highlights, recorded: the glow
// rectangles in one additive pass, and no blend change without highlights.
#include <vector>

#include "runner/gfx/draw_state.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "tests/game/cpu/cpu_fixture.h"

namespace blend_overlay_test {

using qwl::Value;

class BlendOverlay : public cpu_test::Machine {
protected:
    void SetUp() override
    {
        // The built-in variables (x, y, depth), bound when the game loads.
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
        Machine::SetUp();
    }
    void TearDown() override
    {
        DrawRecord_Reset();
        Machine::TearDown();
    }
    CInstance* Overlay()
    {
        if (m_overlay == nullptr) m_overlay = m_room->CreateInstanceAtDepth(0, 0, 0, game::OBJ_GPU_FRIENDLY_DRAW);
        return m_overlay;
    }
    CInstance* Highlight(float x, float y, double width, double height, double alpha)
    {
        CInstance* h = m_room->CreateInstanceAtDepth(x, y, 0, game::OBJ_COMPONENT_HIGHLIGHT);
        qwl::StoreMember(h, game::row_width, Value(width));
        qwl::StoreMember(h, game::row_height, Value(height));
        qwl::StoreMember(h, game::row_alpha, Value(alpha));
        return h;
    }
    const std::vector<DrawRecord>& DrawEnd()
    {
        DrawRecord_Start();
        game::qwl_Object_GpuFriendlyDraw_Draw_73(Overlay(), Overlay());
        DrawRecord_Stop();
        return DrawRecord_List();
    }
    CInstance* m_overlay = nullptr;
};

TEST_F(BlendOverlay, WithoutHighlightsNothingChanges)
{
    game::qwl_Object_GpuFriendlyDraw_Create_0(Overlay(), Overlay());
    EXPECT_EQ(Overlay()->i_depth, -600.0f);
    const int32_t blend = DrawRecord_CurrentBlend();
    GR_Draw_SetColour(0x123456);
    GR_Draw_SetAlpha(0.25f);
    EXPECT_TRUE(DrawEnd().empty());
    EXPECT_EQ(static_cast<uint32_t>(GR_Draw_GetColour()) & 0xFFFFFFu, 0x123456u);
    EXPECT_NEAR(GR_Draw_GetAlpha(), 0.25f, 0.003);
    EXPECT_EQ(DrawRecord_CurrentBlend(), blend);
}

TEST_F(BlendOverlay, HighlightsGlowInOneAdditivePass)
{
    // Two overlapping highlights: each adds its own rectangle at its own opacity.
    Highlight(100, 200, 450, 400, 0.3);
    Highlight(300, 400, 592, 400, 0.1);
    const auto& r = DrawEnd();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, DRAW_RECORD_BLEND_MODE);
    EXPECT_EQ(r[0].mode, 1);
    const float boxes[2][4] = {{100, 200, 550, 600}, {300, 400, 892, 800}};
    const float alphas[2] = {0.3f, 0.1f};
    for (int32_t i = 0; i < 2; ++i) {
        // Whichever order the highlights come in.
        const DrawRecord& glow = r[1].p[0] == boxes[i][0] ? r[1] : r[2];
        EXPECT_EQ(glow.kind, DRAW_RECORD_RECTANGLE);
        EXPECT_FALSE(glow.outline);
        EXPECT_EQ(glow.blend, DRAW_BLEND_ADD);
        EXPECT_EQ(glow.colour[0], 0x191919u);
        EXPECT_NEAR(glow.alpha, alphas[i], 0.003);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(glow.p[k], boxes[i][k]) << i;
    }
    EXPECT_EQ(r[3].kind, DRAW_RECORD_BLEND_MODE);
    EXPECT_EQ(r[3].mode, 0);
    // Left behind: normal blending, alpha 1, the glow's colour.
    EXPECT_EQ(DrawRecord_CurrentBlend(), DRAW_BLEND_NORMAL);
    EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(GR_Draw_GetColour()) & 0xFFFFFFu, 0x191919u);
}

}  // namespace blend_overlay_test
