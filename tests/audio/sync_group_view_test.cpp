// The sync-group view as a game that calls audio_sync_group_debug sees it:
// drawn at the frame's end by the overlay, over a playing group of two
// tracks, the second silent, a quarter of the way into the first buffer.
// The audio output is pulled, so the group's state and position depend on
// the frames pulled alone.
#include <gtest/gtest.h>

#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/ogg/ogg_channel_group.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error_settings.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/overlay/overlay.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "tests/audio/ogg_fixtures.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/release_game.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace sync_group_view_test {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;

// No code here moves this clock, so audio time stands still for the whole test; SetUp writes the
// start value again before each run.
int64_t g_now = 1'000'000'000;
int64_t Now() { return g_now; }
void Size(int32_t* width, int32_t* height)
{
    *width = kWidth;
    *height = kHeight;
}
// The pointer stays outside the 640 by 360 frame, so nothing in the overlay can be drawn as
// hovered.
void Mouse(float* x, float* y) { *x = *y = -100.0f; }
bool NoKey(int32_t) { return false; }
// A fixed step keeps the overlay's drawing independent of how long a frame really took.
double Delta() { return 1.0 / 60.0; }

class SyncGroupView : public GraphicsTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ErrorSettings_SetHeadless(true);
        // Both tables of the link record point at a list with a single null row, so the runner
        // finds no variable or built-in names in them.
        m_record.varNames = m_noRows;
        m_record.builtinRefs = m_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        // The order matters: the sounds get indexes 0 and 1, which the test passes as asset
        // numbers. At 44100 Hz they last one second and two seconds.
        for (const auto& [name, frames] : {std::pair{"snd_short.ogg", 44100}, std::pair{"snd_long.ogg", 88200}}) {
            gamedata::SoundDescription sound;
            sound.fileName = name;
            sound.kind = 102;
            sound.data = ogg_fixtures::Load(1, 44100, frames);
            // A missing fixture ends SetUp here and prints the path that was tried.
            ASSERT_FALSE(sound.data.empty()) << ogg_fixtures::Path(1, 44100, frames);
            game.sounds.push_back(sound);
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The table is emptied first, so that the groups register into a fresh one.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();

        // The debug font's image comes from the runner's resource pack.
        RunnerResources_Init();
        static constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, NoKey, Delta};
        Overlay_SetPlatform(&kPlatform);
        Overlay_DestroyContext();
        Overlay_InstallHooks();
        DebugOverlay_ResetSwitches();
        DebugOverlay_SetOpacity(1.0f);
        Start(RenderDeviceKind::OpenGL, kWidth, kHeight);

        g_now = 1'000'000'000;
        // Pulled output has to be chosen before the start of audio, so that the system comes up
        // without a real device driving it.
        Audio_SetPulledOutput(Now);
        Audio_Startup();
    }
    void TearDown() override
    {
        // Audio stops first, while its clock and output mode are still in place; the switches
        // after it are global and would otherwise leak into later tests.
        Audio_Shutdown();
        Device_SetPulled(false);
        OggStreams_SetPolling(false);
        AudioGroupManager_SetInlineLoading(false);
        AudioClock_Set(nullptr);
        Overlay_DestroyContext();
        g_DebugOverlayHooks = DebugOverlayHooks{};
        Overlay_SetPlatform(nullptr);
        DebugOverlay_ResetSwitches();
        Builtin_FreeTable();
        test_support::ReleaseGame();
        GraphicsTest::TearDown();
    }

    static std::vector<uint32_t> Frame()
    {
        EXPECT_TRUE(GR_D3D_StartFrame());
        Graphics::Clear(0xFF302010u, 1.0f, 0, 3);
        GR_D3D_EndFrame(false);
        // The filler makes pixels that the read leaves unwritten stand out in the compared image.
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        EXPECT_EQ(GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, kWidth, kHeight, pixels.data(), 0), RENDER_OK);
        return pixels;
    }

    OVCLinkRecord m_record{};
    OVCVarRow* m_noRows[1] = {nullptr};
};

TEST_F(SyncGroupView, APlayingGroupShowsItsChannelsAndPosition)
{
    const double group = Num("audio_create_sync_group", {0});
    EXPECT_EQ(Num("audio_play_in_sync_group", {group, 0}), 0.0);
    EXPECT_EQ(Num("audio_play_in_sync_group", {group, 1}), 1.0);
    // Gain 0 for asset 1, reached over no time, makes the second track silent from the start.
    Call("audio_sound_gain", {1, 0, 0});
    Call("audio_start_sync_group", {group});
    Call("audio_sync_group_debug", {group});
    EXPECT_EQ(DebugOverlay_GetFlags(), 0x40000020u);
    Audio_Update();
    ASSERT_EQ(Num("audio_sync_group_is_playing", {group}), 1.0);
    // A quarter of a mono buffer of 8192 frames.
    std::vector<int16_t> pulled(2 * 2048);
    // Each frame takes two 16-bit samples, hence a vector of 4096 for 2048 frames, and 2048 of
    // 8192 is the quarter.
    ASSERT_TRUE(Audio_PullOutput(pulled.data(), 2048));
    // Two frames are drawn and dropped; the golden image is the third, so changing this count can
    // change the picture compared.
    for (int32_t i = 0; i < 2; ++i) Frame();
    golden::Expect("sync_group_view", Frame(), kWidth, kHeight);

    // -1 takes the view away.
    Call("audio_sync_group_debug", {-1});
    EXPECT_EQ(DebugOverlay_GetFlags(), 0u);
}

}  // namespace sync_group_view_test
