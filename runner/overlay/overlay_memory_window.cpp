// The Memory window: the allocator's and the collector's figures, and their
// histories of the last 999 frames it was open.
#include <algorithm>
#include <cstdio>
#include <imgui.h>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debugger_link.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_plot.h"
#include "runner/overlay/overlay_windows.h"

namespace {

// Push keeps one entry fewer than this, so the reserved vectors never reallocate.
constexpr size_t kCapacity = 1000;

template <typename T>
void Push(std::vector<T>& history, T value)
{
    // At 999 entries the oldest goes before the new one is added, so the size settles at 999. Each
    // later call shifts the remaining 998 down.
    if (history.size() >= kCapacity - 1) history.erase(history.begin());
    history.push_back(value);
}

struct Series {
    const void* data;
    // Has to match the element type behind data, int32_t when true and double when false:
    // SeriesPoint casts by this flag alone.
    bool integers;
    // The x value of element 0. Once old samples are dropped, the vector's index no longer equals
    // the frame number.
    int32_t start;
};

// Called for one point at a time: returns y and stores x through the pointer.
double SeriesPoint(void* data, int32_t index, double* x)
{
    const auto* series = static_cast<const Series*>(data);
    *x = static_cast<double>(series->start + index);
    return series->integers ? static_cast<const int32_t*>(series->data)[index]
                            : static_cast<const double*>(series->data)[index];
}

// Each draw takes one sample and appends one value to all four histories, so they have the same
// length at all times and one start serves every series.
struct QWMemoryView final : QWDebugWindowBase {
    QWMemoryView() : QWDebugWindowBase("Memory", OVERLAY_FLAG_MEMORY)
    {
        allocatedMB.reserve(kCapacity);
        freeMB.reserve(kCapacity);
        touched.reserve(kCapacity);
        collected.reserve(kCapacity);
    }
    void DrawContent() override;
    void Sample();

    std::vector<double> allocatedMB, freeMB;
    std::vector<int32_t> touched, collected;
    int32_t framesDrawn = 0;
    int64_t allocated = 0;
    int64_t available = 0;
};

void QWMemoryView::Sample()
{
    // The platform's own heap figures are preferred when it supplies a function for them;
    // otherwise the debugger's memory statistics are used, whose peak is not shown.
    if (const OverlayPlatform& platform = Overlay_Platform(); platform.heap != nullptr) {
        platform.heap(&allocated, &available);
    } else {
        uint64_t used = 0, pooled = 0, peak = 0;
        Debug_GetMemoryStats(&used, &pooled, &peak);
        allocated = static_cast<int64_t>(used);
        available = static_cast<int64_t>(pooled);
    }
    // Bytes to units of 1024 * 1024: 3145728 becomes 3.0.
    Push(allocatedMB, static_cast<double>(allocated) / 1048576.0);
    Push(freeMB, static_cast<double>(available) / 1048576.0);
    GCStats stats{};
    const bool valid = g_GCLastGeneration <= 4 && g_GCStatsValid;
    if (valid) GC_GetStats(&stats);
    // Zeros are pushed when there are no valid figures, because skipping the push would put these
    // histories out of step with the memory ones.
    Push(touched, valid ? stats.objectsTouched : 0);
    Push(collected, valid ? stats.objectsCollected : 0);
}

// Fills one row of a two-column layout, which the caller must have set up. 1048576 prints as
// "1048576 (0x00100000) bytes 1.00MB".
void Figure(const char* name, int64_t bytes)
{
    ImGui::TextUnformatted(name);
    ImGui::NextColumn();
    ImGui::Text("%lld (0x%08llx) bytes %.2fMB", static_cast<long long>(bytes), static_cast<unsigned long long>(bytes),
                static_cast<double>(bytes) / 1048576.0);
    ImGui::NextColumn();
}

void QWMemoryView::DrawContent()
{
    // Runs before Begin, so a collapsed window goes on sampling, and the histories hold at least
    // one value when max_element is dereferenced below.
    Sample();
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
    if (ImGui::Begin("Memory", &open)) {
        // The axis is 1000 frames wide and starts to move once framesDrawn passes 1000: at 1500 it
        // runs from 500 to 1500, and the 999 samples sit at 500 to 1498.
        const int32_t start = std::max(0, framesDrawn - 1000);
        OverlayPlotStyle style;
        ImGui::Columns(1);
        if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::Columns(2);
            Figure("Allocated memory", allocated);
            Figure("Free memory", available);
            ImGui::Columns(1);
            const double top = std::max(*std::max_element(allocatedMB.begin(), allocatedMB.end()),
                                        *std::max_element(freeMB.begin(), freeMB.end()));
            // A tenth of headroom keeps the highest line off the upper edge; the tiny addend keeps
            // the range from being empty when every sample is 0.
            if (OverlayPlot_Begin("Memory Graph", -1, 200, start, start + 1000, 0.0, top * 1.1 + 1e-9, style,
                                  {"frames", "MB"})) {
                // Points straight into the vector, so it is built anew each draw and must not
                // outlast a Push.
                Series a{allocatedMB.data(), false, start};
                Series f{freeMB.data(), false, start};
                OverlayPlot_LineGetter("alloc", SeriesPoint, &a, static_cast<int32_t>(allocatedMB.size()),
                                       OverlayPlot_Colour(0));
                OverlayPlot_LineGetter("free", SeriesPoint, &f, static_cast<int32_t>(freeMB.size()),
                                       OverlayPlot_Colour(1));
                OverlayPlot_End();
            }
        }
        if (ImGui::CollapsingHeader("Garbage Collector##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            if (ImGui::Button("Force Collection")) {
                // Only the request and its generation are recorded; no collection runs in the
                // middle of drawing.
                g_GCRequested = true;
                g_GCNextGeneration = 4;
            }
            ImGui::SameLine();
            if (ImGui::Button("Toggle GC")) g_GCAutomatic = !g_GCAutomatic;
            // Every figure is read each frame; only the traversal time needs a
            // completed collection behind it.
            GCStats stats{};
            GC_GetStats(&stats);
            const int32_t last = g_GCLastGeneration;
            // Stays null while the last generation is outside the array, and the rows that depend
            // on it then show 0.
            const GCGeneration* record = last >= 0 && last < GC_NUM_GENERATIONS ? &g_GCGenerations[last] : nullptr;
            ImGui::Columns(2);
            ImGui::TextUnformatted("GC Enabled");
            ImGui::NextColumn();
            ImGui::TextUnformatted(g_GCAutomatic ? "true" : "false");
            ImGui::NextColumn();
            // Gathered as long long so that one format serves fields of different widths.
            const struct {
                const char* name;
                long long value;
            } rows[] = {{"Objects Touched", record != nullptr ? record->m_marked : 0},
                        {"Objects Collected", record != nullptr ? record->m_collected : 0},
                        {"Traversal Time", g_GCStatsValid && record != nullptr ? record->m_time : 0},
                        {"Collection Time", stats.collectionTime},
                        {"GC Frame", stats.frame},
                        {"Generation Collected", stats.generationCollected}};
            for (const auto& row : rows) {
                ImGui::TextUnformatted(row.name);
                ImGui::NextColumn();
                ImGui::Text("%lld", row.value);
                ImGui::NextColumn();
            }
            // Two limits: the number of generations the collector has, and at most five rows.
            for (int32_t g = 0; g < GC_NUM_GENERATIONS && g <= 4; ++g) {
                ImGui::Text("Generation %d", g);
                ImGui::NextColumn();
                ImGui::Text("%d", stats.objectsInGeneration[g]);
                ImGui::NextColumn();
            }
            ImGui::Columns(1);
            // At least 1, so the axis still has a height (0 to 1.1) when nothing was ever touched.
            const int32_t top = std::max(*std::max_element(touched.begin(), touched.end()), 1);
            if (OverlayPlot_Begin("GC graph", -1, 200, start, start + 1000, 0.0, top * 1.1, style,
                                  {"frames", "num objects"})) {
                // These histories hold int32_t, hence true for the integers flag.
                Series t{touched.data(), true, start};
                Series c{collected.data(), true, start};
                OverlayPlot_LineGetter("touched", SeriesPoint, &t, static_cast<int32_t>(touched.size()),
                                       OverlayPlot_Colour(0));
                OverlayPlot_LineGetter("collected", SeriesPoint, &c, static_cast<int32_t>(collected.size()),
                                       OverlayPlot_Colour(1));
                OverlayPlot_End();
            }
        }
    }
    RecordCollapsed();
    ImGui::End();
    // Counts collapsed draws too, in step with Sample, which has already added their values.
    ++framesDrawn;
}

}  // namespace

QWDebugWindowBase* OverlayWindows_MakeMemory() { return new QWMemoryView(); }

void OverlayMemory_LastFigures(const QWDebugWindowBase* memory, int64_t* allocated, int64_t* available)
{
    // The cast is unchecked: memory must be the window that OverlayWindows_MakeMemory returned.
    // Both figures are 0 until its first draw.
    const auto* view = static_cast<const QWMemoryView*>(memory);
    *allocated = view->allocated;
    *available = view->available;
}

int32_t OverlayMemory_SampleCount(const QWDebugWindowBase* memory)
{
    // One history stands for all four. The count rises by one per draw and stops at 999.
    return static_cast<int32_t>(static_cast<const QWMemoryView*>(memory)->allocatedMB.size());
}
