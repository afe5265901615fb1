// Text under 100 lines of 80 characters a frame, each line measured with
// string_width and string_height and then drawn, with a DejaVu Sans font
// made at run time, into a 1280 x 720 frame on the OpenGL device of a hidden
// window. Reported: glyph quads per second and the bytes the runner
// allocated while the frames ran (steady state allocates nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/frame_device.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture_defaults.h"

namespace {

constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr int32_t kLines = 100;
constexpr int32_t kColumns = 80;

bool TextBench_Start()
{
    static bool started = false;
    static bool ok = false;
    if (started) return ok;
    started = true;
    if (!bench_frame::Open(kFrameWidth, kFrameHeight)) return false;
    const int32_t font = Font_AddFromFile("DejaVuSans.ttf", 8.0f, false, false, 32, 127);
    if (font < 0) return false;
    GR_Text_SetFont(font);
    bench_frame::UsePixelSpace(kFrameWidth, kFrameHeight);
    ok = true;
    return true;
}

const std::vector<std::string>& TextBench_Lines()
{
    static std::vector<std::string> lines;
    if (lines.empty()) {
        for (int32_t i = 0; i < kLines; ++i) {
            std::string line;
            for (int32_t c = 0; c < kColumns; ++c) line.push_back(static_cast<char>('!' + (i * 7 + c * 13) % 94));
            lines.push_back(line);
        }
    }
    return lines;
}

void TextBench_Frame()
{
    Graphics::StartFrame();
    GR_SetViewport(0, 0, kFrameWidth, kFrameHeight);
    float y = 0.0f;
    for (const std::string& line : TextBench_Lines()) {
        const int32_t width = GR_Text_StringWidth(line.c_str(), -1);
        const int32_t height = GR_Text_StringHeight(line.c_str(), -1, -1);
        GR_Text_Draw(static_cast<float>(std::max(0, kFrameWidth - width)), y, line.c_str(), -1,
                     -1);  // right-aligned by hand
        y += static_cast<float>(height) * 0.5f;
        if (y > kFrameHeight) y = 0.0f;
    }
    Graphics::EndFrame();
    uint32_t pixel = 0;
    GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 1, 1, &pixel, 0);
}

void BM_TextLines(benchmark::State& state)
{
    if (!TextBench_Start()) {
        state.SkipWithError("no OpenGL device or no DejaVu Sans");
        return;
    }
    for (int warm = 0; warm < 3; ++warm) TextBench_Frame();
    int64_t usedBefore = 0;
    int64_t free = 0;
    int64_t peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    for (auto _ : state) TextBench_Frame();
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    state.counters["glyph quads/s"] = benchmark::Counter(
        static_cast<double>(kLines) * kColumns * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = static_cast<double>(g_BatcherStats.lastFrameDrawCalls);
    state.counters["bytes allocated"] = static_cast<double>(usedAfter - usedBefore);
}
BENCHMARK(BM_TextLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
