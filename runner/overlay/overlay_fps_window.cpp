// The FPS window: the frame's timing bars as a strip spanning 1/15 s, and
// their history as a plot of running sums.
#include <cmath>
#include <cstdio>
#include <imgui.h>
#include <memory>
#include <string>
#include <vector>

#include "runner/debug/debug_overlay.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_plot.h"
#include "runner/overlay/overlay_windows.h"

namespace {

constexpr float kStripSpanUS = 66666.664f;

// Each drawn frame DrawContent adds one point per timer to the buffers, then draws the strip from
// the timers and the history from the buffers.
struct QWFPSWindow final : QWDebugWindowBase {
    QWFPSWindow() : QWDebugWindowBase("FPS", OVERLAY_FLAG_FPS) {}
    void DrawContent() override;
    void DrawStrip(const char* title);
    void DrawHistory();

    // Indexed like the timers: entry 0 holds the whole frame's time, entry i the sum of timers 1
    // to i, in seconds.
    std::vector<ScrollingBuffer> buffers;
    // Top of the plot's axis in seconds; it only ever grows.
    double plotMaximum = 0.0;
    // The plot's own clock, in seconds; it advances only in frames where the content is drawn.
    float t = 0.0f;
    float history = 10.0f;
    bool stacked = false;
    int32_t framesToSkip = 5;
    int32_t bars = 0;
    // The "FPS" colour map, made with the first buffers and kept as made.
    std::vector<uint32_t> colormap;
    // The stacked lines in the order they first appeared: each takes the
    // colour-map entry of its place, for as long as the window lives.
    std::vector<std::string> lines;
    uint32_t LineColour(const char* label);
};

// Needs a filled colour map, as the modulo would otherwise divide by zero; DrawContent fills it
// before the history is drawn. Timers with equal labels share one place and so one colour.
uint32_t QWFPSWindow::LineColour(const char* label)
{
    size_t place = 0;
    while (place < lines.size() && lines[place] != label) ++place;
    if (place == lines.size()) lines.emplace_back(label);
    return colormap[place % colormap.size()];
}

// Subtracts before converting, because a float cannot hold large microsecond counts exactly.
float Seconds(const DebugOverlayTimer& timer) { return static_cast<float>(timer.end - timer.start) / 1000000.0f; }

void QWFPSWindow::DrawStrip(const char* title)
{
    const std::span<const DebugOverlayTimer> timers = DebugOverlay_GetTimers();
    // Returns before the clip rectangle is pushed, so push and pop stay paired.
    if (timers.empty()) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    draw->PushClipRect(cursor, ImVec2(cursor.x + available.x, cursor.y + available.y), true);
    const ImVec2 T = ImGui::CalcTextSize(title);
    // Rounds up to a multiple of 50 with at least one pixel to spare: 100 and 120 both give 150.
    // Small changes in the title's width thus rarely move the strip.
    const int32_t L = (static_cast<int32_t>(T.x) + 50) / 50 * 50;
    const int32_t width = static_cast<int32_t>(available.x - 50.0f - static_cast<float>(L));
    const float x0 = static_cast<float>(static_cast<int32_t>(cursor.x + static_cast<float>(L)));
    const float y0 = cursor.y + ImGui::GetStyle().FramePadding.y;
    const float height = static_cast<float>(static_cast<int32_t>(T.y));
    const uint64_t frameStart = timers[0].start;
    // Timer 0 only supplies the origin. With a width of 600, a bar starting 16667 microseconds
    // into the frame begins about 150 pixels along.
    for (size_t i = 1; i < timers.size(); ++i) {
        const float a = x0 + static_cast<float>(timers[i].start - frameStart) / kStripSpanUS * static_cast<float>(width);
        const float b = x0 + static_cast<float>(timers[i].end - frameStart) / kStripSpanUS * static_cast<float>(width);
        draw->AddRectFilled(ImVec2(a, y0), ImVec2(b, y0 + height), timers[i].colour);
    }
    // Five marks, a quarter of the span or 1/60 s apart. The step is a whole number, so a width of
    // 602 puts the last mark at 600.
    for (int32_t k = 0; k <= 4; ++k) {
        const float x = x0 + static_cast<float>(k * (width / 4));
        draw->AddLine(ImVec2(x, y0), ImVec2(x, y0 + height), 0xFFFFFFFFu, 1.0f);
    }
    draw->PopClipRect();
}

void QWFPSWindow::DrawHistory()
{
    ImGui::BeginGroup();
    ImGui::Checkbox("Stacked", &stacked);
    ImGui::SameLine();
    ImGui::TextUnformatted("       ");
    ImGui::SameLine();
    ImGui::SliderFloat("History", &history, 1.0f, 30.0f, "%.1f s");
    ImGui::EndGroup();
    const float alpha = DebugOverlay_GetOpacity();
    OverlayPlotStyle style;
    style.frameBg = style.plotBg = ImGui::ColorConvertFloat4ToU32(ImVec4(0.2f, 0.2f, 0.2f, alpha));
    // When the plot does not begin, OverlayPlot_End is not called either.
    if (!OverlayPlot_Begin("##Scrolling", -1.0f, 200.0f, t - history, t, 0.0, plotMaximum, style)) return;
    const std::span<const DebugOverlayTimer> timers = DebugOverlay_GetTimers();
    if (stacked) {
        for (size_t i = 1; i < timers.size() && i < buffers.size(); ++i) {
            // LineColour compares and stores the label as a string, which a null pointer would
            // break.
            const char* label = timers[i].name != nullptr ? timers[i].name : "";
            OverlayPlot_Line(label, buffers[i].xy.data(), buffers[i].Count(), buffers[i].offset, LineColour(label));
        }
    }
    if (!buffers.empty())
        OverlayPlot_Line("FrameTime", buffers[0].xy.data(), buffers[0].Count(), buffers[0].offset, 0xFFFFFFFFu);
    OverlayPlot_End();
}

void QWFPSWindow::DrawContent()
{
    if (framesToSkip > 0) {
        --framesToSkip;
        return;
    }
    const std::span<const DebugOverlayTimer> timers = DebugOverlay_GetTimers();
    const int32_t n = static_cast<int32_t>(timers.size());
    // A different number of timers changes what each index stands for, so the old points are
    // dropped; the clock and the axis carry on.
    if (buffers.empty() || bars != n) {
        buffers.assign(static_cast<size_t>(n), ScrollingBuffer());
        bars = n;
        if (colormap.empty()) {
            colormap.assign(1024, 0xFFFFFFFFu);
            // Entries 1 to n - 2 take timer colours and the rest stay white: with five timers,
            // entries 1, 2 and 3.
            for (int32_t i = 1; i < n - 1; ++i) colormap[static_cast<size_t>(i)] = timers[static_cast<size_t>(i)].colour;
        }
    }
    t += ImGui::GetIO().DeltaTime;
    float s = 0.0f;
    if (n > 0) buffers[0].AddPoint(t, Seconds(timers[0]));
    for (int32_t i = 1; i < n; ++i) {
        // Timers of 2, 3 and 1 ms are stored as 2, 5 and 6 ms, which stacks the lines.
        s += Seconds(timers[static_cast<size_t>(i)]);
        buffers[static_cast<size_t>(i)].AddPoint(t, s);
    }
    // The logarithm needs a sum above zero. Sums of 1/30 s or more are ignored, or one slow frame
    // would stretch the axis for good.
    if (s > 0.0f && s < 1.0f / 30.0f) {
        // The next power of ten: 0.004 s gives 0.01, and 0.02 s gives 0.1.
        const float m = std::pow(10.0f, std::ceil(std::log10(s)));
        if (m > plotMaximum) plotMaximum = m;
    }
    const float windowWidth = ImGui::GetIO().DisplaySize.x * ImGui::GetIO().DisplayFramebufferScale.x;
    ImGui::SetNextWindowSize(ImVec2(0.8f * windowWidth, -1.0f), ImGuiCond_FirstUseEver);
    // A frame of no length has an infinite rate, which no integer holds.
    const float fps = DebugOverlay_FpsReal();
    // The limit lies just under the largest int32_t, beyond which the conversion is undefined.
    const int32_t shownFps = std::isfinite(fps) && fps < 2.0e9f ? static_cast<int32_t>(fps) : 0;
    char title[256];
    // ImGui identifies a window by what follows ###, so the changing numbers do not make a new
    // window each frame.
    std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s",
                  static_cast<int32_t>(Overlay_FrameTextureBinds()), static_cast<int32_t>(g_BatcherStats.drawCalls),
                  shownFps, name.c_str());
    const bool expanded = ImGui::Begin(title, &open);
    DrawStrip(title);
    if (expanded) DrawHistory();
    RecordCollapsed();
    // ImGui wants End after Begin even when Begin returned false.
    ImGui::End();
}

}  // namespace

QWDebugWindowBase* OverlayWindows_MakeFps() { return new QWFPSWindow(); }
