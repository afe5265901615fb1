// Lights: the script's copy read back through draw_light_get, the device's
// copy as the lit programs' constants, and a lit mesh on the OpenGL device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/shader/lights.h"
#include "runner/gfx/state/state_block.h"
#include "runner/script/builtin_table.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/golden_image.h"
#include "tests/support/runner_fixture.h"

namespace lights_test {

// Follows light settings from the script built-ins to the places that hold them. Values set by the
// draw_light calls are read back with draw_light_get, then from ShaderLights_Fill for the script's
// copy and Lights_FillConstants for the device's. The two copies differ in the sign of a direction
// and in the ambient alpha, so each has its own expected numbers. The last test draws a lit grid
// and compares it with a golden image and a few computed pixels.
class LightsTest : public test_support::RunnerTest, public test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        // Freeing first means the groups register into an empty table, whatever an earlier test
        // left there.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override { Builtin_FreeTable(); }
    std::vector<double> Get(double index) { return RealsOf("draw_light_get", {index}, {}); }
};

TEST_F(LightsTest, DefinitionsReadBackThroughDrawLightGet)
{
    Call("draw_light_define_direction", {0, 0, 0, 10, 0xFFFFFF});
    // Direction or position sits at 2 to 4, the range at 5 and the colour at 6. The direction (0,
    // 0, 10) comes back at length 1 and negated, and the colour gains a full alpha byte.
    EXPECT_EQ(Get(0), (std::vector<double>{0, 0, 0, 0, -1, 1, 0xFFFFFFFF}));
    Call("draw_light_define_point", {3, 1, 2, 3, 50, 0x0000FF});
    Call("draw_light_enable", {3, true});
    EXPECT_EQ(Get(3), (std::vector<double>{1, 1, 1, 2, 3, 50, 0xFF0000FF}));
    Call("draw_light_define_direction", {2, 3, 0, -4, 0x804020});
    const std::vector<double> angled = Get(2);
    ASSERT_EQ(angled.size(), 7u);
    // (3, 0, -4) has length 5, so it becomes (0.6, 0, -0.8) and is negated to (-0.6, 0, 0.8).
    // Neither fraction is exact in a float, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(angled[2], -0.6f);
    EXPECT_FLOAT_EQ(angled[4], 0.8f);
    EXPECT_EQ(angled[6], static_cast<double>(0xFF804020u));
    // A zero direction stays zero instead of becoming not-a-number.
    Call("draw_light_define_direction", {4, 0, 0, 0, 0});
    EXPECT_EQ(Get(4), (std::vector<double>{0, 0, 0, 0, 0, 1, 0xFF000000}));
}

TEST_F(LightsTest, IndexesOutsideTheTableAreRefusedAndChangeNothing)
{
    // Light 7 is the last legal index and the one that -1 would reach if it were masked to three
    // bits, so a stray write there would show.
    Call("draw_light_define_point", {7, 1, 1, 1, 9, 0xFF});
    const std::vector<double> before = Get(7);
    const std::string message = "Light index out of range - must be between 0 and 7 (inclusive)";
    for (double index : {8.0, -1.0}) {
        EXPECT_EQ(ErrorOf("draw_light_enable", {index, true}), message) << index;
        EXPECT_EQ(ErrorOf("draw_light_define_direction", {index, 1, 0, 0, 0xFF}), message) << index;
        EXPECT_EQ(ErrorOf("draw_light_define_point", {index, 1, 0, 0, 5, 0xFF}), message) << index;
        EXPECT_EQ(ErrorOf("draw_light_get", {index}), "draw_light_get() - light index out of range") << index;
    }
    EXPECT_EQ(ErrorOf("draw_light_get", {}), "draw_light_get() - wrong number of arguments - should take light index");
    EXPECT_EQ(Get(7), before);
    ShaderLightUniforms uniforms;
    ShaderLights_Fill(&uniforms);
    // Light 7 holds a full red, so zeros here also show that the refused enable calls turned
    // nothing on.
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(uniforms.colour[i][0], 0.0f) << i;  // none enabled
}

TEST_F(LightsTest, BothCopiesFollowTheBuiltIns)
{
    EXPECT_EQ(Num("draw_light_get_ambient", {}), 4294967295.0);
    EXPECT_EQ(Num("draw_get_lighting", {}), 0);
    // Cleared so that the lights bit found below can only come from the ambient call.
    g_StateManager.dirty = 0;
    Call("draw_light_define_ambient", {0x40302010});
    EXPECT_NE(g_StateManager.dirty & STATE_DIRTY_LIGHTS, 0u);
    EXPECT_EQ(Num("draw_light_get_ambient", {}), static_cast<double>(0x40302010));
    Call("draw_light_define_direction", {1, 0, 2, 0, 0x00FF00});
    Call("draw_light_define_point", {5, 4, 5, 6, 70, 0xFF0000});
    Call("draw_light_enable", {1, true});
    Call("draw_light_enable", {5, true});
    Call("draw_set_lighting", {true});
    EXPECT_EQ(Num("draw_get_lighting", {}), 1);

    LightsConstants constants{};
    Lights_FillConstants(&constants);
    // Red is the low byte of the colour: 0x40302010 gives 16 / 255, about 0.063.
    EXPECT_NEAR(constants.ambient[0], 0x10 / 255.0, 1e-6);
    // The device's ambient alpha is 1 whatever the script passed; the script's copy further down
    // keeps 0x40 / 255, about 0.251.
    EXPECT_EQ(constants.ambient[3], 1.0f);
    EXPECT_EQ(constants.directional[1].position[1], 1.0f);  // the direction as given, normalised
    EXPECT_FLOAT_EQ(constants.directional[1].colour[1], 1.0f);
    EXPECT_EQ(constants.point[1].colour[1], 0.0f);  // the other kind's entry adds nothing
    // A point light's range travels in the fourth component of its position.
    EXPECT_EQ(constants.point[5].position[3], 70.0f);
    EXPECT_FLOAT_EQ(constants.point[5].colour[2], 1.0f);
    EXPECT_EQ(constants.directional[0].colour[0], 0.0f);  // never enabled

    ShaderLightUniforms uniforms;
    ShaderLights_Fill(&uniforms);
    EXPECT_EQ(uniforms.direction[1][1], -1.0f);  // the script's copy is negated
    EXPECT_FLOAT_EQ(uniforms.colour[5][2], 1.0f);
    EXPECT_EQ(uniforms.positionRange[5][0], 4.0f);
    EXPECT_NEAR(uniforms.ambient[3], 0x40 / 255.0, 1e-6);
    // A disabled light stays in the table but is filled in with a black colour. Both structures
    // are snapshots, so each has to be filled again to show the change.
    Call("draw_light_enable", {5, false});
    ShaderLights_Fill(&uniforms);
    EXPECT_EQ(uniforms.colour[5][2], 0.0f);
    Lights_FillConstants(&constants);
    EXPECT_EQ(constants.point[5].colour[2], 0.0f);
}

// Adds nothing to its base; it gives the lit drawing a suite name of its own.
class LitMeshTest : public BatcherBuiltinsTest {};

// A white grid facing the viewer under a dim ambient, a red directional
// light at 45 degrees and a blue point light near its right side: each
// vertex is lit, so the point light's reach shows as a gradient.
TEST_F(LitMeshTest, OneDirectionalAndOnePointLight)
{
    Call("draw_light_define_ambient", {0x202020});
    Call("draw_light_define_direction", {0, 1, 0, 1, 0x0000C0});
    // The light stands 8 units off the grid, on the side its normals (0, 0, -1) point to.
    Call("draw_light_define_point", {1, 48, 24, -8, 36, 0xFF8000});
    Call("draw_light_enable", {0, true});
    Call("draw_light_enable", {1, true});
    Call("draw_set_lighting", {true});
    // Lighting is worked out at the vertices, so a single quad would have only its four corners to
    // show a light that reaches 36 units.
    constexpr int32_t kCells = 8;
    const float w = static_cast<float>(kWidth) / kCells;
    const float h = static_cast<float>(kHeight) / kCells;
    for (int32_t row = 0; row < kCells; ++row) {
        for (int32_t column = 0; column < kCells; ++column) {
            auto* v = static_cast<VertexFull*>(
                Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_FULL, 6));
            const float x0 = column * w;
            const float y0 = row * h;
            const VertexFull corners[4] = {{x0, y0, 0, 0, 0, -1, kBatcherWhite, 0, 0},
                                           {x0 + w, y0, 0, 0, 0, -1, kBatcherWhite, 0, 0},
                                           {x0, y0 + h, 0, 0, 0, -1, kBatcherWhite, 0, 0},
                                           {x0 + w, y0 + h, 0, 0, 0, -1, kBatcherWhite, 0, 0}};
            // Corners run left to right, then top to bottom. The two triangles share the edge
            // between corners 1 and 2 and wind the same way.
            const int order[6] = {0, 1, 2, 2, 1, 3};
            for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
        }
    }
    const std::vector<uint32_t> frame = ReadFrame();
    golden::Expect("lights_lit_mesh", frame, kWidth, kHeight);
    // Far from the point light: ambient plus the directional light's red.
    const uint32_t far = PixelAt(frame, 2, 2);
    // The light meets the normal at 45 degrees, so its red of 192 counts for 0.7071 of that, 135,
    // and the ambient 32 brings it to 167. The light has no blue, so that channel stays at the
    // ambient.
    EXPECT_NEAR(static_cast<int32_t>(far & 0xFF), 0x20 + static_cast<int32_t>(0xC0 * 0.7071), 3);
    EXPECT_NEAR(static_cast<int32_t>((far >> 16) & 0xFF), 0x20, 3);
    // Beside it: blue.
    EXPECT_GT(static_cast<int32_t>((PixelAt(frame, 48, 24) >> 16) & 0xFF), 0x80);
}

}  // namespace lights_test
