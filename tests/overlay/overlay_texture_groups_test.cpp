// The "Texture Group Info" display, opened by texturegroup_set_mode's debug
// view and drawn at the frame's end on the OpenGL device: a group in each
// status, the runner's own "__OV__" group left out, and the status column
// pushed right by a long name; without a manager every status is unknown.
// The golden images are the display's rows of the frame, below the menu bar.
#include <gtest/gtest.h>

#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/overlay/overlay.h"
#include "runner/script/builtin_table.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/writer_game.h"

namespace overlay_texture_groups_test {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
// The display's rows: the title at y = 100, then a line every 15 pixels.
constexpr int32_t kTop = 94;
constexpr int32_t kRows = 120;

void Size(int32_t* width, int32_t* height)
{
    *width = kWidth;
    *height = kHeight;
}
void Mouse(float* x, float* y) { *x = *y = -100.0f; }
bool NoKey(int32_t) { return false; }
double Delta() { return 1.0 / 60.0; }

enum : int32_t { GROUP_DEFAULT, GROUP_RUNNER, GROUP_LONG, GROUP_LEVEL, GROUP_EXTRAS };

class OverlayTextureGroups : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        static constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, NoKey, Delta};
        Overlay_SetPlatform(&kPlatform);
        Overlay_DestroyContext();
        Overlay_InstallHooks();
        DebugOverlay_ResetSwitches();
        // The debug font comes from the runner's resources as the overlay starts.
        RunnerResources_Init();
        Start(RenderDeviceKind::OpenGL, kWidth, kHeight);
        gamedata::GameDescription game;
        // A page in the game data, and one in a file of its own for "Level",
        // whose load then stays pending (no step of the manager runs here).
        gamedata::TextureImageDescription image;
        image.width = image.height = 1;
        image.pixels = {0xFFFFFFFFu};
        game.texturePageSize = 1;
        game.images = {image, image};
        game.images[0].name = "spr_inside";
        game.images[1].name = "spr_outside";
        game.texturePages = {{1, "png", true, 0}};
        game.textureGroups = {{"Default", "", "", false, {0}},
                              {"__OV__Runner", "", "", false, {}},
                              {"Level_With_A_Name_Long_Enough_To_Push_The_Column", "", "", true, {}},
                              {"Level", "", "", true, {1}},
                              {"Extras", "", "", true, {}}};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        m_savedManager = g_pTextureLoadManager;
        g_pTextureLoadManager = new TextureLoadManager;
        g_pTextureLoadManager->Init();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override
    {
        delete g_pTextureLoadManager;
        g_pTextureLoadManager = m_savedManager;
        Builtin_FreeTable();
        GameData_Release();
        TexturePages_Reset();
        Overlay_DestroyContext();
        g_DebugOverlayHooks = DebugOverlayHooks{};
        Overlay_SetPlatform(nullptr);
        DebugOverlay_ResetSwitches();
        GraphicsTest::TearDown();
    }

    // One frame; the display's rows of it.
    static std::vector<uint32_t> DisplayRows()
    {
        EXPECT_TRUE(GR_D3D_StartFrame());
        Graphics::Clear(0xFF302010u, 1.0f, 0, 3);
        GR_D3D_EndFrame(false);
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        EXPECT_EQ(GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, kWidth, kHeight, pixels.data(), 0), RENDER_OK);
        return {pixels.begin() + kTop * kWidth, pixels.begin() + (kTop + kRows) * kWidth};
    }

    TextureLoadManager* m_savedManager = nullptr;
};

TEST_F(OverlayTextureGroups, EachGroupWithItsStatusRightOfTheWidestName)
{
    // The default group on the device, the long one loaded but not fetched,
    // "Level" with a load pending, "Extras" not loaded.
    TextureGroup_Get(GROUP_DEFAULT)->fetched = 1;
    TextureGroup_Get(GROUP_LONG)->loaded = 1;
    TextureGroup_Get(GROUP_LEVEL)->loaded = 0;
    g_pTextureLoadManager->LoadGroup(GROUP_LEVEL, false, true);
    TextureGroup_Get(GROUP_EXTRAS)->loaded = 0;
    const struct {
        int32_t group, status;
    } statuses[] = {{GROUP_DEFAULT, TEXTURE_GROUP_FETCHED},
                    {GROUP_LONG, TEXTURE_GROUP_LOADED},
                    {GROUP_LEVEL, TEXTURE_GROUP_LOADING},
                    {GROUP_EXTRAS, TEXTURE_GROUP_UNLOADED}};
    for (const auto& s : statuses) ASSERT_EQ(TextureGroup_GetStatus(s.group), s.status) << s.group;

    // Nothing is drawn until the game asks for the debug view.
    const std::vector<uint32_t> closed = DisplayRows();
    test_support::CallBuiltin("texturegroup_set_mode", nullptr, {0.0, 1.0});
    EXPECT_EQ(DebugOverlay_GetFlags() & OVERLAY_FLAG_TEXTURE_GROUPS, OVERLAY_FLAG_TEXTURE_GROUPS);
    const std::vector<uint32_t> open = DisplayRows();
    EXPECT_NE(open, closed);
    golden::Expect("overlay_texture_groups", open, kWidth, kRows);

    delete g_pTextureLoadManager;
    g_pTextureLoadManager = nullptr;
    golden::Expect("overlay_texture_groups_unknown", DisplayRows(), kWidth, kRows);
}

}  // namespace overlay_texture_groups_test
