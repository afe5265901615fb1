// Golden images of the overlay drawn on the OpenGL device: the menu bar
// with the FPS and Log windows, a debug view with a slider and a
// drop-down, and the Memory window's labelled graphs. The frame clock, the
// frame time and the heap's figures are fixed.
#include <gtest/gtest.h>

#include <imgui.h>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_refs.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/overlay/debug_views.h"
#include "runner/overlay/overlay.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/golden_image.h"

namespace overlay_golden_test {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
int64_t g_now = 0;
int64_t Clock() { return g_now; }
int32_t g_height = kHeight;

void Size(int32_t* width, int32_t* height)
{
    *width = kWidth;
    *height = g_height;
}
// The heap grows by a megabyte a frame from 8 MB; 2 MB stay free.
int64_t g_heapFrame = 0;
void Heap(int64_t* allocated, int64_t* available)
{
    *allocated = (8 + g_heapFrame++) << 20;
    *available = int64_t{2} << 20;
}
void Mouse(float* x, float* y) { *x = *y = -100.0f; }
bool NoKey(int32_t) { return false; }
double Delta() { return 1.0 / 60.0; }

class OverlayGolden : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        static constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, NoKey, Delta, Heap};
        Overlay_SetPlatform(&kPlatform);
        Overlay_DestroyContext();
        Overlay_InstallHooks();
        DebugOverlay_ResetSwitches();
        DebugOverlay_SetOpacity(1.0f);
        DebugOverlay_SetTimerClock(Clock);
        Overlay_ClearLog();
        g_now = 0;
        g_heapFrame = 0;
        g_height = Height();
        Start(RenderDeviceKind::OpenGL, kWidth, g_height);
    }
    void TearDown() override
    {
        DebugView_DeleteAll();
        DbgRef_FreeAll();
        Overlay_DestroyContext();
        g_DebugOverlayHooks = DebugOverlayHooks{};
        Overlay_SetPlatform(nullptr);
        DebugOverlay_SetTimerClock(nullptr);
        DebugOverlay_ResetSwitches();
        Overlay_ClearLog();
        GraphicsTest::TearDown();
    }

    // Frames of 16 ms, each with an "Update" and a "Draw" bar.
    static void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_TRUE(GR_D3D_StartFrame());
            Graphics::Clear(0xFF302010u, 1.0f, 0, 3);
            g_now += 1000;
            DebugOverlay_BeginTimer(OVERLAY_TIMER_UPDATE, "Update");
            g_now += 4000;
            DebugOverlay_EndTimer();
            DebugOverlay_BeginTimer(OVERLAY_TIMER_DRAW, "Draw");
            g_now += 6000;
            DebugOverlay_EndTimer();
            g_now += 5000;
            GR_D3D_EndFrame(false);
        }
    }

    static std::vector<uint32_t> ReadFrame()
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * g_height), 0xDEADBEEFu);
        EXPECT_EQ(GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, kWidth, g_height, pixels.data(), 0),
                  RENDER_OK);
        return pixels;
    }
    virtual int32_t Height() const { return kHeight; }
};

// Tall enough for both of the Memory window's graphs.
class OverlayGoldenTall : public OverlayGolden {
protected:
    int32_t Height() const override { return 720; }
};

TEST_F(OverlayGolden, MenuBarWithTheFpsAndLogWindows)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS | OVERLAY_FLAG_LOG);
    DebugOverlay_AppendLog("first line\nsecond line\n");
    Frames(8);
    golden::Expect("overlay_fps_log", ReadFrame(), kWidth, kHeight);
}

TEST_F(OverlayGolden, DebugViewWithASliderAndADropDown)
{
    RValue holder;
    RValue_InitUndefined(&holder);
    RValue_SetNewStruct(&holder);
    OVObjectBase_SetMemberReal(holder.obj, "speed", 4, 7);
    OVObjectBase_SetMemberReal(holder.obj, "mode", 40, 7);
    const int32_t speed =
        DbgRef_CreateRoot("speed", holder.obj, Variable_InstanceIdByName(holder.obj, "speed"), DBGREF_NO_INDEX);
    const int32_t mode =
        DbgRef_CreateRoot("mode", holder.obj, Variable_InstanceIdByName(holder.obj, "mode"), DBGREF_NO_INDEX);
    DebugView_AddView("Tuning", true, 20, 40, 360, 200);
    DebugView_AddSection("Player", true);
    DebugView_AddControl(new DBGSlider("speed", speed, 0, 10));
    DebugView_AddControl(new DBGDropDown("mode", mode, "low:10,mid,high:40,top"));
    Frames(3);
    golden::Expect("overlay_debug_view", ReadFrame(), kWidth, kHeight);
    DebugView_DeleteAll();
    DbgRef_FreeAll();
    RValue_Free(&holder);
}

// Both graphs name their axes: frames across, megabytes and objects up. No
// collection has completed, yet the collector's rows show its figures: the
// last generation's counts, its frame, the generation, two structs counted
// in generation 0; only the traversal time reads 0.
TEST_F(OverlayGoldenTall, MemoryWindowWithLabelledGraphs)
{
    g_GCStatsValid = false;
    g_GCAutomatic = true;
    const int32_t savedLast = g_GCLastGeneration;
    const int32_t savedCycle = g_GCCycle;
    GCGeneration& record = g_GCGenerations[1];
    const int32_t savedMarked = record.m_marked, savedCollected = record.m_collected;
    const int64_t savedTime = record.m_time;
    g_GCLastGeneration = 1;
    g_GCCycle = 12;
    record.m_marked = 34;
    record.m_collected = 5;
    record.m_time = 678;
    // A registry of the test's own holds just the two structs, whatever
    // earlier tests of the process left registered.
    const ObjectRegistry others = g_ObjectRegistry;
    g_ObjectRegistry = ObjectRegistry{};
    RValue held[2];
    for (RValue& value : held) RValue_SetNewStruct(&value);
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_MEMORY);
    Frames(1);
    ImGui::SetWindowPos("Memory", ImVec2(20, -22));
    ImGui::SetWindowSize("Memory", ImVec2(600, 744));
    Frames(100);
    golden::Expect("overlay_memory", ReadFrame(), kWidth, g_height);
    for (RValue& value : held) OVObjectBase_Free(value.obj, false);
    MM_Free(g_ObjectRegistry.slots);
    MM_Free(g_ObjectRegistry.generations);
    MM_Free(g_ObjectRegistry.freeIndices);
    g_ObjectRegistry = others;
    g_GCLastGeneration = savedLast;
    g_GCCycle = savedCycle;
    record.m_marked = savedMarked;
    record.m_collected = savedCollected;
    record.m_time = savedTime;
}

}  // namespace overlay_golden_test
