#include "runner/overlay/overlay_plot.h"

#include <cmath>
#include <imgui.h>
#include <string>

namespace {

struct LegendEntry {
    std::string label;
    uint32_t colour;
};

struct Plot {
    ImVec2 min, max;
    double xMin, xMax, yMin, yMax;
    std::vector<LegendEntry> legend;
} s_plot;

// Ten colours that tell lines apart (0xAABBGGRR).
constexpr uint32_t kColours[] = {0xFFB47734u, 0xFF0E7FFFu, 0xFF2CA02Cu, 0xFF2827D6u, 0xFFBD6794u,
                                 0xFF4B568Cu, 0xFFC277E3u, 0xFF7F7F7Fu, 0xFF22BDBCu, 0xFFCFBE17u};

// A line's points as the plot draws them. Those left of the x range are
// left out but for the last, and those right of it but for the first, which
// carry the line to the edges. Within each column two pixels wide only the
// lowest and highest point are kept, in the order they came, so a history
// of more points than the plot is wide costs no more than one as wide while
// its peaks still show; and the middle points of a level run go, so a run
// is one segment.
struct LinePoints {
    std::vector<ImVec2> kept;
    bool pending = false;  // a column is open
    float column = 0.0f;
    ImVec2 low, high;
    bool lowFirst = true;
    bool before = false;  // a point left of the range waits
    ImVec2 waiting;
    bool done = false;  // past the right edge

    void Start()
    {
        kept.clear();
        pending = before = done = false;
    }
    void Keep(ImVec2 p)
    {
        const size_t n = kept.size();
        if (n >= 2 && kept[n - 1].y == p.y && kept[n - 2].y == p.y) {
            kept[n - 1] = p;
            return;
        }
        kept.push_back(p);
    }
    void CloseColumn()
    {
        if (!pending) return;
        pending = false;
        if (low.x == high.x && low.y == high.y) {
            Keep(low);
            return;
        }
        Keep(lowFirst ? low : high);
        Keep(lowFirst ? high : low);
    }
    void Add(ImVec2 p, float left, float right)
    {
        if (done || std::isnan(p.x) || std::isnan(p.y)) return;
        if (p.x < left) {
            before = true;
            waiting = p;
            return;
        }
        if (before) {
            before = false;
            Keep(waiting);
        }
        const float c = std::floor(p.x * 0.5f);
        if (pending && c == column) {
            // Screen y grows downwards: the lowest value is the largest y.
            if (p.y > low.y) {
                low = p;
                lowFirst = false;
            }
            if (p.y < high.y) {
                high = p;
                lowFirst = true;
            }
        } else {
            CloseColumn();
            pending = true;
            column = c;
            low = high = p;
            lowFirst = true;
        }
        if (p.x > right) {
            CloseColumn();
            done = true;
        }
    }
    void Draw(ImDrawList* draw, uint32_t colour)
    {
        CloseColumn();
        for (size_t i = 1; i < kept.size(); ++i) draw->AddLine(kept[i - 1], kept[i], colour);
    }
} s_line;

ImVec2 ToScreen(double x, double y)
{
    const double xs = s_plot.xMax != s_plot.xMin ? (x - s_plot.xMin) / (s_plot.xMax - s_plot.xMin) : 0.0;
    const double ys = s_plot.yMax != s_plot.yMin ? (y - s_plot.yMin) / (s_plot.yMax - s_plot.yMin) : 0.0;
    return ImVec2(s_plot.min.x + static_cast<float>(xs) * (s_plot.max.x - s_plot.min.x),
                  s_plot.max.y - static_cast<float>(ys) * (s_plot.max.y - s_plot.min.y));
}

constexpr uint32_t kLabelColour = 0xFFFFFFFFu;

// The text turned a quarter to the left, centred on (x, y): its glyphs are
// drawn level where they cannot be clipped away, then their corners turned
// about the middle of the text and moved there. Whole pixels keep the
// glyphs sharp.
void AddUpwardText(ImDrawList* draw, ImVec2 level, float x, float y, const char* text)
{
    const ImVec2 size = ImGui::CalcTextSize(text);
    const float middleX = std::floor(level.x + size.x * 0.5f);
    const float middleY = std::floor(level.y + size.y * 0.5f);
    const int32_t first = draw->VtxBuffer.Size;
    draw->AddText(level, kLabelColour, text);
    for (int32_t i = first; i < draw->VtxBuffer.Size; ++i) {
        ImVec2& p = draw->VtxBuffer[i].pos;
        const float dx = p.x - middleX;
        const float dy = p.y - middleY;
        p = ImVec2(std::floor(x) + dy, std::floor(y) - dx);
    }
}

}  // namespace

uint32_t OverlayPlot_Colour(int32_t index)
{
    return kColours[static_cast<size_t>(index) % (sizeof kColours / sizeof kColours[0])];
}

bool OverlayPlot_Begin(const char* id, float width, float height, double xMin, double xMax, double yMin, double yMax,
                       const OverlayPlotStyle& style, const OverlayPlotAxes& axes)
{
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImVec2 size(width < 0 ? available.x : width, height < 0 ? available.y : height);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushID(id);
    ImGui::Dummy(size);
    ImGui::PopID();
    if (!ImGui::IsItemVisible() || size.x <= 8.0f || size.y <= 8.0f) return false;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), style.frameBg);
    // A label takes a line of text and a gap beside the plot.
    const float line = ImGui::GetTextLineHeight();
    s_plot.min = ImVec2(at.x + 4.0f + (axes.y != nullptr ? line + 2.0f : 0.0f), at.y + 4.0f);
    s_plot.max = ImVec2(at.x + size.x - 4.0f, at.y + size.y - 4.0f - (axes.x != nullptr ? line + 2.0f : 0.0f));
    if (s_plot.max.x - s_plot.min.x <= 8.0f || s_plot.max.y - s_plot.min.y <= 8.0f) return false;
    if (axes.x != nullptr) {
        const float textWidth = ImGui::CalcTextSize(axes.x).x;
        draw->AddText(ImVec2(std::floor((s_plot.min.x + s_plot.max.x - textWidth) * 0.5f), s_plot.max.y + 2.0f),
                      kLabelColour, axes.x);
    }
    if (axes.y != nullptr)
        AddUpwardText(draw, s_plot.min, at.x + 4.0f + line * 0.5f, (s_plot.min.y + s_plot.max.y) * 0.5f, axes.y);
    // An opaque frame of the plot's own colour already fills it.
    if (style.plotBg != style.frameBg || (style.frameBg >> IM_COL32_A_SHIFT & 0xFFu) != 0xFFu)
        draw->AddRectFilled(s_plot.min, s_plot.max, style.plotBg);
    s_plot.xMin = xMin;
    s_plot.xMax = xMax;
    s_plot.yMin = yMin;
    s_plot.yMax = yMax;
    s_plot.legend.clear();
    // Four grid lines each way.
    for (int32_t i = 1; i < 4; ++i) {
        const float fx = s_plot.min.x + (s_plot.max.x - s_plot.min.x) * static_cast<float>(i) / 4.0f;
        const float fy = s_plot.min.y + (s_plot.max.y - s_plot.min.y) * static_cast<float>(i) / 4.0f;
        draw->AddLine(ImVec2(fx, s_plot.min.y), ImVec2(fx, s_plot.max.y), 0x40FFFFFFu);
        draw->AddLine(ImVec2(s_plot.min.x, fy), ImVec2(s_plot.max.x, fy), 0x40FFFFFFu);
    }
    draw->PushClipRect(s_plot.min, s_plot.max, true);
    return true;
}

void OverlayPlot_Line(const char* label, const float* xy, int32_t count, int32_t offset, uint32_t colour)
{
    s_line.Start();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = (offset + i) % count;
        s_line.Add(ToScreen(xy[2 * a], xy[2 * a + 1]), s_plot.min.x, s_plot.max.x);
    }
    s_line.Draw(ImGui::GetWindowDrawList(), colour);
    s_plot.legend.push_back({label, colour});
}

void OverlayPlot_LineGetter(const char* label, double (*getter)(void* data, int32_t index, double* x), void* data,
                            int32_t count, uint32_t colour)
{
    s_line.Start();
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        const double y = getter(data, i, &x);
        s_line.Add(ToScreen(x, y), s_plot.min.x, s_plot.max.x);
    }
    s_line.Draw(ImGui::GetWindowDrawList(), colour);
    s_plot.legend.push_back({label, colour});
}

void OverlayPlot_End()
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PopClipRect();
    // The legend: north-east, one row.
    float x = s_plot.max.x - 4.0f;
    const float y = s_plot.min.y + 4.0f;
    for (auto entry = s_plot.legend.rbegin(); entry != s_plot.legend.rend(); ++entry) {
        const float textWidth = ImGui::CalcTextSize(entry->label.c_str()).x;
        x -= textWidth;
        draw->AddText(ImVec2(x, y), 0xFFFFFFFFu, entry->label.c_str());
        x -= 12.0f;
        draw->AddRectFilled(ImVec2(x, y + 3.0f), ImVec2(x + 8.0f, y + 11.0f), entry->colour);
        x -= 10.0f;
    }
}
