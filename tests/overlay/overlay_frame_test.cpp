// The overlay's frame: input handed over at a scale, the renderer's batches
// (through a renderer of the test's own), the font texture, fps_real and
// the windows' first frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <imgui.h>
#include <imgui_internal.h>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debugger_link.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_plot.h"
#include "runner/overlay/overlay_windows.h"

namespace overlay_frame_test {

struct Scissor {
    int32_t x, y, width, height;
};

std::vector<VertexTextured> g_vertices;
std::vector<Scissor> g_scissors;
std::vector<Texture*> g_made;
std::vector<Texture*> g_freed;
int32_t g_flushes = 0;
uintptr_t g_nextTexture = 0x1000;
float g_mouseX = 0.0f;
float g_mouseY = 0.0f;
int64_t g_now = 1000;

void Size(int32_t* width, int32_t* height)
{
    *width = 1280;
    *height = 720;
}
void Mouse(float* x, float* y)
{
    *x = g_mouseX;
    *y = g_mouseY;
}
bool NoKey(int32_t) { return false; }
bool g_leftButton = false;
bool Button(int32_t button) { return button == 1 && g_leftButton; }
double Delta() { return 1.0 / 60.0; }

void Save() {}
void Setup(int32_t, int32_t) {}
void Restore(int32_t, int32_t) {}
void Flush() { ++g_flushes; }
void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) { g_scissors.push_back({x, y, width, height}); }
void* Alloc(Texture*, int32_t count)
{
    const size_t start = g_vertices.size();
    g_vertices.resize(start + static_cast<size_t>(count));
    return g_vertices.data() + start;
}
Texture* Make(const uint8_t*, int32_t, int32_t)
{
    g_made.push_back(reinterpret_cast<Texture*>(g_nextTexture += 0x100));
    return g_made.back();
}
void Free(Texture* texture) { g_freed.push_back(texture); }
int64_t Clock() { return g_now; }

constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, Button, Delta};
constexpr OverlayRenderer kRenderer = {Save, Setup, Restore, Flush, SetScissor, Alloc, Make, Free};

class OverlayFrame : public testing::Test {
protected:
    void SetUp() override
    {
        Overlay_SetPlatform(&kPlatform);
        Overlay_SetRenderer(&kRenderer);
        Overlay_InstallHooks();
        DebugOverlay_ResetSwitches();
        DebugOverlay_SetTimerClock(Clock);
        Overlay_DestroyContext();  // a context of the test's own, without settings files
        Overlay_Init();
        g_vertices.clear();
        g_scissors.clear();
        g_flushes = 0;
        g_mouseX = g_mouseY = 0.0f;
        g_leftButton = false;
    }
    void TearDown() override
    {
        // Ends whatever frame is open, so the next test starts one afresh.
        DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
        DebugOverlay_Draw();
        Overlay_DestroyContext();
        g_DebugOverlayHooks = DebugOverlayHooks{};
        DebugOverlay_ResetSwitches();
        DebugOverlay_SetTimerClock(nullptr);
        Overlay_SetPlatform(nullptr);
        Overlay_SetRenderer(nullptr);
    }

    static void Frame()
    {
        DebugOverlay_BeginFrame();
        g_now += 1000;
        DebugOverlay_Draw();
    }
};

TEST_F(OverlayFrame, AtScaleTwoTheInterfaceLaysOutInHalfTheWindow)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
    DebugOverlay_SetScale(2.0f);
    g_mouseX = 100.0f;
    g_mouseY = 50.0f;
    DebugOverlay_BeginFrame();
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.DisplaySize.x, 640.0f);
    EXPECT_EQ(io.DisplaySize.y, 360.0f);
    EXPECT_EQ(io.MousePos.x, 50.0f);
    EXPECT_EQ(io.MousePos.y, 25.0f);
    DebugOverlay_Draw();
    // The menu bar spans the window: the renderer scaled its vertices back.
    ASSERT_FALSE(g_vertices.empty());
    float right = 0.0f;
    for (const VertexTextured& v : g_vertices) right = std::max(right, v.x);
    EXPECT_GE(right, 1280.0f);
    ASSERT_FALSE(g_scissors.empty());
    EXPECT_EQ(g_scissors[0].width, 1280);
    EXPECT_EQ(g_flushes, static_cast<int32_t>(g_scissors.size()));
}

TEST_F(OverlayFrame, DrawListsPastSixteenBitIndicesKeepTheirVertices)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
    DebugOverlay_BeginFrame();
    // 17000 quads: 68000 vertices, more than 16-bit indices reach.
    constexpr int32_t kQuads = 17000;
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    for (int32_t i = 0; i < kQuads; ++i) {
        const float x = static_cast<float>(i % 500);
        const float y = static_cast<float>(i / 500);
        draw->AddRectFilled(ImVec2(x, y), ImVec2(x + 1, y + 1), 0xFF000000u | static_cast<uint32_t>(i));
    }
    DebugOverlay_Draw();
    std::vector<int32_t> seen(kQuads, 0);
    for (const VertexTextured& v : g_vertices) {
        const uint32_t i = v.colour & 0xFFFFFFu;
        if ((v.colour >> 24) != 0xFF || i >= static_cast<uint32_t>(kQuads)) continue;
        const float x = static_cast<float>(i % 500);
        const float y = static_cast<float>(i / 500);
        if ((v.x == x || v.x == x + 1) && (v.y == y || v.y == y + 1)) ++seen[i];
    }
    int32_t wrong = 0;
    for (int32_t count : seen) wrong += count == 6 ? 0 : 1;
    EXPECT_EQ(wrong, 0);
}

int32_t VerticesOfColour(uint32_t colour)
{
    return static_cast<int32_t>(std::count_if(g_vertices.begin(), g_vertices.end(),
                                              [colour](const VertexTextured& v) { return v.colour == colour; }));
}

// A window under another: what the one on top covers with its opaque
// background never reaches the renderer, whole windows or the triangles
// inside the cover; anything it does not wholly cover, or covers with a
// see-through background, still does.
TEST_F(OverlayFrame, WhatAnOpaqueWindowOnTopCoversIsLeftOut)
{
    constexpr uint32_t kTopText = IM_COL32(1, 2, 3, 255);
    constexpr uint32_t kBottomText = IM_COL32(4, 5, 6, 255);
    constexpr uint32_t kUnderBg = IM_COL32(7, 8, 9, 255);
    struct Case {
        const char* name;
        ImVec2 pos, size;
        uint8_t alpha;
        bool background, topText, bottomText;
    };
    const Case cases[] = {
        {"the same rectangle", {100, 100}, {300, 300}, 255, false, false, false},
        {"a larger one round it", {90, 90}, {320, 320}, 255, false, false, false},
        {"the same rectangle see-through", {100, 100}, {300, 300}, 254, true, true, true},
        {"the lower half", {100, 200}, {300, 200}, 255, true, true, false},
        {"the right part", {250, 100}, {300, 300}, 255, true, true, true},
    };
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugOverlay_BeginFrame();
        g_vertices.clear();
        ImGui::SetNextWindowPos(ImVec2(100, 100), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(300, 300), ImGuiCond_Always);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, kUnderBg);
        ImGui::Begin("Under");
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kTopText), "top");
        ImGui::SetCursorPos(ImVec2(8, 250));
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kBottomText), "bottom");
        ImGui::End();
        ImGui::SetNextWindowPos(c.pos, ImGuiCond_Always);
        ImGui::SetNextWindowSize(c.size, ImGuiCond_Always);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(10, 11, 12, c.alpha));
        ImGui::Begin("Over");
        ImGui::End();
        ImGui::PopStyleColor(2);
        DebugOverlay_Draw();
        EXPECT_EQ(VerticesOfColour(kUnderBg) > 0, c.background);
        EXPECT_EQ(VerticesOfColour(kTopText) > 0, c.topText);
        EXPECT_EQ(VerticesOfColour(kBottomText) > 0, c.bottomText);
        EXPECT_GT(VerticesOfColour(IM_COL32(10, 11, 12, c.alpha)), 0);
    }
}

// One frame of a window holding a 200 x 100 plot over x 0..1000 and y 0..1
// with one line of the given points; the vertices of the line's colour.
int32_t PlotLineVertices(const std::vector<float>& xy, float* top, float* left, float* right)
{
    constexpr uint32_t kLine = IM_COL32(200, 100, 50, 255);
    DebugOverlay_BeginFrame();
    g_vertices.clear();
    ImGui::SetNextWindowPos(ImVec2(100, 100), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(400, 300), ImGuiCond_Always);
    ImGui::Begin("Plot");
    if (OverlayPlot_Begin("line", 200, 100, 0, 1000, 0, 1, OverlayPlotStyle{})) {
        OverlayPlot_Line("line", xy.data(), static_cast<int32_t>(xy.size() / 2), 0, kLine);
        OverlayPlot_End();
    }
    ImGui::End();
    DebugOverlay_Draw();
    *top = *left = INFINITY;
    *right = -INFINITY;
    for (const VertexTextured& v : g_vertices) {
        if (v.colour != kLine) continue;
        *top = std::min(*top, v.y);
        *left = std::min(*left, v.x);
        *right = std::max(*right, v.x);
    }
    return VerticesOfColour(kLine);
}

// A plot draws at most about a point for each pixel of its width, whatever
// the points it is given; the line still reaches its peaks and both edges,
// and a level run is one segment.
TEST_F(OverlayFrame, PlotLinesDrawNoMorePointsThanThePlotHasPixels)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
    float top = 0.0f, left = 0.0f, right = 0.0f;
    // The vertices of one segment and of the legend's swatch.
    const int32_t one = PlotLineVertices({0, 0.5f, 1000, 0.5f}, &top, &left, &right);
    const int32_t two = PlotLineVertices({0, 0.5f, 500, 0.25f, 1000, 0.5f}, &top, &left, &right);
    const int32_t segment = two - one;
    ASSERT_GT(segment, 0);
    const int32_t legend = one - segment;
    // A level line at the top from edge to edge: how high and wide a line reaches.
    float plotTop = 0.0f, plotLeft = 0.0f, plotRight = 0.0f;
    PlotLineVertices({0, 1, 1000, 1}, &plotTop, &plotLeft, &plotRight);
    const auto segments = [&](const std::vector<float>& xy) {
        return (PlotLineVertices(xy, &top, &left, &right) - legend) / segment;
    };

    // 20,000 points from x -4999.5 to 15000.5, none on the edges: level but
    // for one spike at 500.5.
    std::vector<float> level;
    for (int32_t i = 0; i < 20000; ++i) {
        const float x = static_cast<float>(i) - 4999.5f;
        level.push_back(x);
        level.push_back(i == 5500 ? 1.0f : 0.0f);
    }
    EXPECT_LE(segments(level), 4);
    EXPECT_NEAR(top, plotTop, 1.5f);
    EXPECT_LE(left, plotLeft);
    EXPECT_GE(right, plotRight);

    // Noise of 10,000 points in range: a low and a high for each column.
    std::vector<float> noise;
    for (int32_t i = 0; i < 10000; ++i) {
        noise.push_back(static_cast<float>(i) * 0.1f);
        noise.push_back(static_cast<float>(i % 2));
    }
    const int32_t noisy = segments(noise);
    EXPECT_GE(noisy, 96);
    EXPECT_LE(noisy, 200);
    EXPECT_NEAR(top, plotTop, 1.5f);
}

TEST_F(OverlayFrame, MergedGlyphsReplaceTheFontTextureAndFreeTheOldOne)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
    Frame();
    Texture* before = Overlay_FontTexture();
    ASSERT_NE(before, nullptr);
    std::FILE* file = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    auto* data = new uint8_t[static_cast<size_t>(size)];
    ASSERT_EQ(std::fread(data, 1, static_cast<size_t>(size), file), static_cast<size_t>(size));
    std::fclose(file);
    g_freed.clear();
    DebugOverlay_QueueFontGlyphs(data, static_cast<uint32_t>(size), 13, 5);
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
    Frame();
    EXPECT_NE(Overlay_FontTexture(), before);
    ASSERT_EQ(g_freed.size(), 1u);
    EXPECT_EQ(g_freed[0], before);
    EXPECT_TRUE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(0x0416) != nullptr);  // Cyrillic
}

TEST_F(OverlayFrame, ATotalBarOfNoLengthGivesAnInfiniteRate)
{
    DebugOverlay_BeginFrame();
    DebugOverlay_Draw();
    EXPECT_TRUE(std::isinf(DebugOverlay_FpsReal()));
    DebugOverlay_BeginFrame();
    g_now += 20000;
    DebugOverlay_Draw();
    EXPECT_EQ(DebugOverlay_FpsReal(), 50.0f);
}

TEST_F(OverlayFrame, WindowsKeepTheirFirstFramesAndHistories)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS | OVERLAY_FLAG_MEMORY);
    for (int32_t i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(ImGui::FindWindowByName("###FPS"), nullptr);
    Frame();
    EXPECT_NE(ImGui::FindWindowByName("###FPS"), nullptr);

    for (int32_t i = 0; i < 1000; ++i) Frame();
    EXPECT_EQ(OverlayMemory_SampleCount(OverlayWindows_Find(OVERLAY_FLAG_MEMORY)), 999);
}

// One frame whose phases are the given bars, a millisecond each, inside "Total".
void BarFrame(const std::vector<std::pair<uint32_t, const char*>>& bars)
{
    DebugOverlay_BeginFrame();
    for (const auto& [colour, name] : bars) {
        DebugOverlay_BeginTimer(colour, name);
        g_now += 1000;
        DebugOverlay_EndTimer();
    }
    DebugOverlay_Draw();
}

// The FPS plot's legend swatches (8 x 8 squares of the lines' colours) from
// left to right, which is the order the lines were drawn in.
std::vector<uint32_t> FpsLegend()
{
    std::vector<std::pair<float, uint32_t>> swatches;
    const ImGuiWindow* window = ImGui::FindWindowByName("###FPS");
    if (window == nullptr) return {};
    const ImVector<ImDrawVert>& v = window->DrawList->VtxBuffer;
    for (int32_t i = 0; i + 3 < v.Size; ++i) {
        const ImVec2 a = v[i].pos;
        const bool square = v[i + 1].pos.x == a.x + 8 && v[i + 1].pos.y == a.y && v[i + 2].pos.x == a.x + 8 &&
                            v[i + 2].pos.y == a.y + 8 && v[i + 3].pos.x == a.x && v[i + 3].pos.y == a.y + 8;
        const uint32_t colour = v[i].col;
        if (square && (colour >> 24) == 0xFF && v[i + 1].col == colour && v[i + 3].col == colour)
            swatches.emplace_back(a.x, colour);
    }
    std::sort(swatches.begin(), swatches.end());
    std::vector<uint32_t> colours;
    for (const auto& swatch : swatches) colours.push_back(swatch.second);
    return colours;
}

// Stacked, the FPS plot's lines take the "FPS" colour map's entries in the
// order they first appear: the first white, each next the colour of the bar
// before it. The map is made once, with the first bars, and the places stay
// when the bars change.
TEST_F(OverlayFrame, StackedFpsLinesTakeTheColourMapInTheOrderTheyAppear)
{
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    const std::vector<std::pair<uint32_t, const char*>> three = {
        {OVERLAY_TIMER_UPDATE, "Update"}, {OVERLAY_TIMER_DRAW, "Draw"}, {OVERLAY_TIMER_GC, "Garbage Collector"}};
    std::vector<std::pair<uint32_t, const char*>> four = three;
    four.emplace_back(OVERLAY_TIMER_INPUT, "IO&Orva");
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS);
    for (int32_t i = 0; i < 6; ++i) BarFrame(three);
    const ImGuiWindow* window = ImGui::FindWindowByName("###FPS");
    ASSERT_NE(window, nullptr);
    BarFrame(three);  // the window's first frame only laid it out
    EXPECT_EQ(FpsLegend(), std::vector<uint32_t>{kWhite}) << "only the frame time before Stacked is ticked";

    // Tick "Stacked", the window's first item.
    g_mouseX = window->DC.CursorStartPos.x + 6.0f;
    g_mouseY = window->DC.CursorStartPos.y + 6.0f;
    g_leftButton = true;
    BarFrame(three);
    g_leftButton = false;
    BarFrame(three);
    BarFrame(three);
    EXPECT_EQ(FpsLegend(), (std::vector<uint32_t>{kWhite, OVERLAY_TIMER_UPDATE, OVERLAY_TIMER_DRAW, kWhite}));

    // A fourth phase: the map is not made again, and the new line takes the
    // next place, white like every entry past the first bars.
    BarFrame(four);
    EXPECT_EQ(FpsLegend(), (std::vector<uint32_t>{kWhite, OVERLAY_TIMER_UPDATE, OVERLAY_TIMER_DRAW, kWhite, kWhite}));
}

// The text lines a window drew, read back from its glyph quads through the
// font's glyph table: the glyphs of one line left to right, a gap of at
// least half a space's advance read as one blank.
std::vector<std::string> WindowTextLines(const char* name)
{
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    if (window == nullptr) return {};
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    std::map<std::pair<float, float>, const ImFontGlyph*> byCorner;
    for (const ImFontGlyph& glyph : font->Glyphs)
        if (glyph.Visible != 0) byCorner[{glyph.U0, glyph.V0}] = &glyph;
    const float blank = font->FindGlyph(' ')->AdvanceX * 0.5f;
    std::map<float, std::vector<std::pair<float, const ImFontGlyph*>>> lines;  // by baseline
    const ImVector<ImDrawVert>& v = window->DrawList->VtxBuffer;
    for (int32_t i = 0; i + 3 < v.Size; ++i) {
        const auto found = byCorner.find({v[i].uv.x, v[i].uv.y});
        if (found == byCorner.end() || v[i + 2].uv.x != found->second->U1 || v[i + 2].uv.y != found->second->V1)
            continue;
        lines[std::round(v[i].pos.y - found->second->Y0)].emplace_back(v[i].pos.x - found->second->X0, found->second);
        i += 3;
    }
    std::vector<std::string> text;
    for (auto& [baseline, glyphs] : lines) {
        std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string line;
        float pen = glyphs.front().first;
        for (const auto& [x, glyph] : glyphs) {
            if (x - pen >= blank && !line.empty()) line += ' ';
            line += static_cast<char>(glyph->Codepoint);
            pen = x + glyph->AdvanceX;
        }
        text.push_back(line);
    }
    return text;
}

// Without a completed collection, or with the collector switched off, the
// Memory window still shows the last generation's figures, the collector's
// frame and the registered objects by generation: only the traversal time
// needs a completed collection.
TEST_F(OverlayFrame, MemoryWindowCountsTheCollectorsFiguresInEveryFrame)
{
    const bool savedValid = g_GCStatsValid;
    const bool savedAutomatic = g_GCAutomatic;
    const int32_t savedLast = g_GCLastGeneration;
    const int32_t savedCycle = g_GCCycle;
    GCGeneration& record = g_GCGenerations[2];
    const int32_t savedMarked = record.m_marked;
    const int32_t savedCollected = record.m_collected;
    const int64_t savedTime = record.m_time;
    g_GCLastGeneration = 2;
    g_GCCycle = 42;
    record.m_marked = 17;
    record.m_collected = 5;
    record.m_time = 999;
    // Registered objects, counted by their generation.
    RValue held[3];
    for (RValue& value : held) RValue_SetNewStruct(&value);
    GCStats stats{};
    GC_GetStats(&stats);
    ASSERT_GE(stats.objectsInGeneration[0], 3);
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_MEMORY);
    Frame();
    ImGui::SetWindowPos("Memory", ImVec2(0, 20));
    ImGui::SetWindowSize("Memory", ImVec2(600, 700));  // tall enough for every row
    for (const bool valid : {false, true}) {
        for (const bool automatic : {true, false}) {
            SCOPED_TRACE(std::string(valid ? "valid" : "no statistics") + (automatic ? ", on" : ", off"));
            g_GCStatsValid = valid;
            g_GCAutomatic = automatic;
            DebugOverlay_BeginFrame();
            g_now += 1000;
            DebugOverlay_Draw();
            const std::vector<std::string> lines = WindowTextLines("Memory");
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            for (const std::string& row :
                 {std::string("Objects Touched 17"), std::string("Objects Collected 5"),
                  std::string("Traversal Time ") + (valid ? "999" : "0"), std::string("GC Frame 42"),
                  std::string("Generation Collected 2"), "Generation 0 " + std::to_string(stats.objectsInGeneration[0]),
                  "Generation 4 " + std::to_string(stats.objectsInGeneration[4])})
                EXPECT_NE(text.find(row + "\n"), std::string::npos) << row << " in\n" << text;
        }
    }
    g_GCStatsValid = savedValid;
    g_GCAutomatic = savedAutomatic;
    g_GCLastGeneration = savedLast;
    g_GCCycle = savedCycle;
    record.m_marked = savedMarked;
    record.m_collected = savedCollected;
    record.m_time = savedTime;
    for (RValue& value : held) OVObjectBase_Free(value.obj, false);  // unregistered at once
}

// The Memory window shows the runner's memory figures: the heap in use less
// the free bytes of the runner's pools, and those free bytes.
TEST_F(OverlayFrame, MemoryWindowShowsTheRunnersMemoryFigures)
{
    // Freed small blocks stay in the pools as free memory.
    MemoryManager::Init();
    std::vector<void*> blocks;
    for (int32_t i = 0; i < 4096; ++i) blocks.push_back(MM_Alloc(64));
    for (void* block : blocks) MemoryManager::Free(block);
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_MEMORY);
    Frame();
    int64_t allocated = 0;
    int64_t available = 0;
    OverlayMemory_LastFigures(OverlayWindows_Find(OVERLAY_FLAG_MEMORY), &allocated, &available);
    uint64_t used = 0, pooled = 0, peak = 0;
    Debug_GetMemoryStats(&used, &pooled, &peak);
    ASSERT_GE(pooled, 4096u * 64u);
    EXPECT_NEAR(static_cast<double>(available), static_cast<double>(pooled), 16384.0);
    EXPECT_NEAR(static_cast<double>(allocated), static_cast<double>(used), 65536.0);
}

TEST_F(OverlayFrame, OpenFlagsGoBackIntoTheFlagsWordAfterTheFrame)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_LOG | OVERLAY_FLAG_FPS);
    Frame();
    EXPECT_EQ(DebugOverlay_GetFlags(), OVERLAY_FLAG_OPEN | OVERLAY_FLAG_LOG | OVERLAY_FLAG_FPS);
    // A window closed during the frame (its close button, the menu) loses its bit only.
    QWDebugWindowBase* log = OverlayWindows_Find(OVERLAY_FLAG_LOG);
    log->ReadOpenFlag();
    log->open = false;
    log->WriteOpenFlag();
    EXPECT_EQ(DebugOverlay_GetFlags(), OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS);

    EXPECT_EQ(OverlayTexture_GroupName(-1), std::string("<unknown>"));
    EXPECT_EQ(OverlayTexture_GroupName(1 << 20), std::string("<unknown>"));
}

}  // namespace overlay_frame_test

namespace overlay_frame_test {

std::vector<uint8_t> ReadFile(const char* path)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return bytes;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    std::fclose(file);
    return bytes;
}

void Queue(const std::vector<uint8_t>& bytes, int32_t kind)
{
    auto* data = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    DebugOverlay_QueueFontGlyphs(data, static_cast<uint32_t>(bytes.size()), 13, kind);
}

// The atlas reads every merged file again at each rebuild: a second request
// must find the first one's data still there, and data that is no font
// (cut short, or not one at all) is refused before it reaches the rasteriser.
TEST_F(OverlayFrame, GlyphRequestsKeepTheirDataAndRefuseWhatIsNoFont)
{
    DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN);
    const std::vector<uint8_t> font = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_GT(font.size(), 1000u);
    Queue(font, 5);
    Frame();
    Queue(font, 0);
    Frame();
    EXPECT_TRUE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(0x03A9) != nullptr);  // Greek
    Texture* before = Overlay_FontTexture();
    Queue(std::vector<uint8_t>(font.begin(), font.begin() + 200), 5);
    Queue(std::vector<uint8_t>(64, 0x41), 5);
    Frame();
    EXPECT_EQ(Overlay_FontTexture(), before);
}

}  // namespace overlay_frame_test
