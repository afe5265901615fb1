// The debug overlay's cost a frame with every window open: the menu bar and
// the FPS, Log, Audio, Memory, Texture and DebugView windows over a
// 1280 x 720 frame on the OpenGL device of a hidden window (the offscreen
// video driver unless another is set). The Log holds a full history of
// lines, the Texture window shows a 1024 x 1024 page on its grid, and a debug
// view holds three sections of sliders, checkboxes, colours, drop-downs,
// watches and text inputs bound to a struct's members. The mouse is outside
// the window and no key is down. Each frame is the runner's own (start, a
// clear, "Update" and "Draw" bars, the end with the overlay drawn and the
// batch flushed) and a one-pixel read-back, so the device's work on the
// overlay counts too.
//
// Cases: the overlay closed (the bare frame), every window open, and each
// window alone with the menu bar; the difference from the bare frame is what
// the overlay costs. Reported: ms a frame (wall time;
// the main thread's CPU ms as cpu_ms), the most vertices a frame so far and the
// draw calls of the last frame, and the bytes the runner allocated over the
// timed frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "bench/frame_device.h"
#include "platform/kernel/heap.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_refs.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/overlay/debug_views.h"
#include "runner/overlay/overlay.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr uint32_t kEveryWindow = OVERLAY_FLAG_FPS | OVERLAY_FLAG_LOG | OVERLAY_FLAG_AUDIO | OVERLAY_FLAG_MEMORY |
                                  OVERLAY_FLAG_TEXTURES | OVERLAY_FLAG_DEBUG_VIEW;
constexpr std::pair<uint32_t, const char*> kWindowNames[] = {
    {OVERLAY_FLAG_FPS, "FPS"},       {OVERLAY_FLAG_LOG, "Log"},          {OVERLAY_FLAG_AUDIO, "Audio"},
    {OVERLAY_FLAG_MEMORY, "Memory"}, {OVERLAY_FLAG_TEXTURES, "Texture"}, {OVERLAY_FLAG_DEBUG_VIEW, "DebugView"}};

void Size(int32_t* width, int32_t* height)
{
    *width = kWidth;
    *height = kHeight;
}
void Mouse(float* x, float* y) { *x = *y = -100.0f; }
bool NoKey(int32_t) { return false; }
double Delta() { return 1.0 / 60.0; }

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The game's members the debug view shows, on one struct.
int32_t Member(OVObjectBase* holder, const char* name, double value)
{
    OVObjectBase_SetMemberReal(holder, name, value, 7);
    return DbgRef_CreateRoot(name, holder, Variable_InstanceIdByName(holder, name), DBGREF_NO_INDEX);
}

void MakeDebugView(OVObjectBase* holder)
{
    DebugView_AddView("Tuning", true, 700, 40, 420, 600);
    const char* sections[] = {"Player", "Enemies", "World"};
    int32_t n = 0;
    for (const char* section : sections) {
        DebugView_AddSection(section, true);
        char name[32];
        const auto next = [&name, &n](const char* kind) {
            std::snprintf(name, sizeof name, "%s_%d", kind, n++);
            return name;
        };
        DebugView_AddControl(new DBGSlider(next("speed"), Member(holder, name, 4), 0, 10));
        DebugView_AddControl(new DBGSliderInt(next("lives"), Member(holder, name, 3), 0, 9));
        DebugView_AddControl(new DBGCheckBox(next("invincible"), Member(holder, name, 1)));
        DebugView_AddControl(new DBGColour(next("tint"), Member(holder, name, 0x40C0FF)));
        DebugView_AddControl(new DBGDropDown(next("mode"), Member(holder, name, 40), "low:10,mid,high:40,top"));
        DebugView_AddControl(new DBGWatch(next("score"), Member(holder, name, 123456)));
        DebugView_AddControl(new DBGTextInput(next("gravity"), Member(holder, name, 0.25), DBGTextInput::KIND_REAL));
        DebugView_AddControl(new DBGText("a line of text the game wrote", -1));
    }
}

bool SetUpOverlay()
{
    static bool started = false;
    static bool ok = false;
    if (started) return ok;
    started = true;
    // Freed memory stays in the heap, as the runner has it from its first frame.
    Heap_KeepFreedMemory();
    // The hooks first: the device's start initialises the overlay.
    static constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, NoKey, Delta};
    Overlay_SetPlatform(&kPlatform);
    Overlay_InstallHooks();
    if (!bench_frame::Open(kWidth, kHeight)) return false;
    DebugOverlay_ResetSwitches();
    DebugOverlay_SetOpacity(1.0f);
    // A page for the Texture window.
    std::vector<uint32_t> pixels(1024 * 1024);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    if (GR_Texture_Create(1024, 1024, 6, pixels.data(), static_cast<int32_t>(pixels.size() * 4)) < 0) return false;
    // A full log: some 200 lines of 50 characters.
    for (int32_t i = 0; i < 400; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "frame %6d: the player moved to (%4d, %4d) at speed %d\n", i, i * 7 % 1280,
                      i * 13 % 720, i % 10);
        DebugOverlay_AppendLog(line);
    }
    RValue holder;
    RValue_InitUndefined(&holder);
    RValue_SetNewStruct(&holder);
    MakeDebugView(holder.obj);  // the struct stays for the whole run
    ok = true;
    return true;
}

void Frame()
{
    GR_D3D_StartFrame();
    Graphics::Clear(0xFF302010u, 1.0f, 0, 3);
    DebugOverlay_BeginTimer(OVERLAY_TIMER_UPDATE, "Update");
    DebugOverlay_EndTimer();
    DebugOverlay_BeginTimer(OVERLAY_TIMER_DRAW, "Draw");
    DebugOverlay_EndTimer();
    GR_D3D_EndFrame(false);
    uint32_t pixel = 0;
    GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 1, 1, &pixel, 0);
}

void BM_OverlayFrame(benchmark::State& state)
{
    if (!SetUpOverlay()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const auto windows = static_cast<uint32_t>(state.range(0));
    const bool open = windows != 0;
    const uint32_t flags = open ? OVERLAY_FLAG_OPEN | windows : 0u;
    DebugOverlay_SetFlags(flags);
    // Windows lay out over their first frames, and histories fill.
    for (int32_t warm = 0; warm < 30; ++warm) Frame();
    if (open && (!Overlay_Initialised() || DebugOverlay_GetFlags() != flags)) {
        state.SkipWithError("the overlay is not up, or a window closed itself");
        return;
    }
    int64_t usedBefore = 0, free = 0, peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    const double cpuStart = ThreadSeconds();
    int64_t frames = 0;
    for (auto _ : state) {
        Frame();
        ++frames;
    }
    const double cpu = ThreadSeconds() - cpuStart;
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    state.counters["cpu_ms"] = frames > 0 ? cpu * 1000.0 / static_cast<double>(frames) : 0.0;
    state.counters["max_frame_vertices"] = static_cast<double>(g_BatcherStats.maxFrameVertices);
    state.counters["draws"] = static_cast<double>(g_BatcherStats.lastFrameDrawCalls);
    state.counters["bytes_allocated"] = static_cast<double>(usedAfter - usedBefore);
    const char* label = "overlay closed";
    if (windows == kEveryWindow) label = "every window open";
    for (const auto& [bit, name] : kWindowNames)
        if (windows == bit) label = name;
    state.SetLabel(label);
}
// Closed, every window, and each window alone with the menu bar.
BENCHMARK(BM_OverlayFrame)
    ->Arg(0)
    ->Arg(kEveryWindow)
    ->Arg(OVERLAY_FLAG_FPS)
    ->Arg(OVERLAY_FLAG_LOG)
    ->Arg(OVERLAY_FLAG_AUDIO)
    ->Arg(OVERLAY_FLAG_MEMORY)
    ->Arg(OVERLAY_FLAG_TEXTURES)
    ->Arg(OVERLAY_FLAG_DEBUG_VIEW)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
