// The Audio, Texture and DebugView windows.
#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <imgui.h>
#include <vector>

#include "runner/debug/debug_overlay.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/overlay/debug_views.h"
#include "runner/overlay/overlay_audio.h"
#include "runner/overlay/overlay_plot.h"
#include "runner/overlay/overlay_windows.h"

namespace {

// The vertical range of the audio plots, shared by every buffer and channel. AudioSample only
// widens it, so a loud moment keeps the scale wide, and values found in one plot take effect at
// the next OverlayPlot_Begin.
float s_sampleMin = FLT_MAX;
float s_sampleMax = FLT_MIN;
// The getter receives nothing but the buffer, so the channel travels through here and must be set
// before each OverlayPlot_LineGetter call.
int32_t s_channel = 0;

// The mix buffer's sample i of the channel being plotted; widens the range.
double AudioSample(void* data, int32_t i, double* x)
{
    const auto* buffer = static_cast<const OverlayMixBuffer*>(data);
    *x = i;
    // Samples are interleaved by channel. For stereo 16-bit data, i = 10 on channel 1 is byte (10
    // * 2 + 1) * 2 = 42. The sum is done in 64 bits so that it cannot overflow.
    const int64_t offset = (static_cast<int64_t>(i) * buffer->channels + s_channel) * buffer->bytesPerSample;
    float y = 0.0f;
    // totalSamples counts the samples of all channels together; an index past the end plots as 0
    // instead of reading outside the buffer.
    if (offset < static_cast<int64_t>(buffer->bytesPerSample) * buffer->totalSamples) {
        const auto* bytes = static_cast<const uint8_t*>(buffer->samples) + offset;
        // Two-byte samples are signed integers scaled to -1 up to just under 1, so 16384 gives
        // 0.5. Four-byte samples are taken as floats unscaled, and other sizes stay at 0. memcpy
        // avoids any demand on alignment.
        if (buffer->bytesPerSample == 2) {
            int16_t sample;
            std::memcpy(&sample, bytes, sizeof sample);
            y = static_cast<float>(sample) * (1.0f / 32768.0f);
        } else if (buffer->bytesPerSample == 4) {
            std::memcpy(&y, bytes, sizeof y);
        }
    }
    s_sampleMin = std::min(s_sampleMin, y);
    s_sampleMax = std::max(s_sampleMax, y);
    return y;
}

struct QWAudioWindow final : QWDebugWindowBase {
    QWAudioWindow() : QWDebugWindowBase("Audio", OVERLAY_FLAG_AUDIO) {}
    void DrawContent() override;
    std::vector<uint8_t> shown;
    int32_t madeFor = -1;
};

void QWAudioWindow::DrawContent()
{
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
    if (ImGui::Begin("Audio", &open)) {
        ImGui::BeginChild("##Audio");
        // A list held for this draw only; the getters below are given pointers to its elements.
        std::vector<OverlayMixBuffer> buffers = OverlayAudio_MixBuffers();
        if (static_cast<int32_t>(buffers.size()) != madeFor) {
            shown.assign(buffers.size(), 1);
            madeFor = static_cast<int32_t>(buffers.size());
        }
        for (size_t i = 0; i < buffers.size(); ++i) {
            OverlayMixBuffer& buffer = buffers[i];
            // The channel count is a divisor further down, so zero or less must be skipped here.
            if (buffer.samples == nullptr || buffer.channels <= 0) continue;
            char label[32];
            std::snprintf(label, sizeof label, "mix%d", static_cast<int32_t>(i));
            if (!ImGui::CollapsingHeader(label, ImGuiTreeNodeFlags_DefaultOpen)) continue;
            // The library hides the text from ## on and uses it as an id, so the plot carries no
            // visible title and does not clash with its header.
            std::snprintf(label, sizeof label, "##mix%d", static_cast<int32_t>(i));
            // The x axis counts samples per channel: 1024 in total over 2 channels gives 512. When
            // this returns false, OverlayPlot_End must not be called.
            if (!OverlayPlot_Begin(label, -1, 200, 0, buffer.totalSamples / buffer.channels, s_sampleMin, s_sampleMax,
                                   OverlayPlotStyle{}))
                continue;
            for (int32_t c = 0; c < buffer.channels; ++c) {
                s_channel = c;
                char name[16];
                std::snprintf(name, sizeof name, "ch%d", c);
                OverlayPlot_LineGetter(name, AudioSample, &buffer, buffer.totalSamples / buffer.channels,
                                       OverlayPlot_Colour(c));
            }
            OverlayPlot_End();
        }
        if (ImGui::BeginTable("##AudioTable", 8)) {
            static constexpr const char* kHeaders[] = {"source", "buffer", "numProcessed", "numQueued", "gain"};
            for (const char* header : kHeaders) ImGui::TableSetupColumn(header, ImGuiTableColumnFlags_WidthFixed, 50);
            ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("pos", ImGuiTableColumnFlags_WidthFixed, 100);
            ImGui::TableHeadersRow();
            // Indexed by voice state, with entry 0 as filler. In the library's default packing,
            // red is the lowest byte, so the states 1, 2 and 3 show as white, yellow and red.
            static constexpr uint32_t kStateColours[] = {0, 0xFFFFFFFFu, 0xFF00FFFFu, 0xFF0000FFu};
            for (const OverlayVoice& voice : OverlayAudio_Voices()) {
                // Keeps the index inside the colour table. Skipping before PushStyleColor also
                // keeps each push matched with its pop.
                if (voice.state <= 0 || voice.state > 3) continue;
                ImGui::PushStyleColor(ImGuiCol_Text, kStateColours[voice.state]);
                ImGui::TableNextRow();
                // The same order as the first five headers.
                for (int32_t value : {voice.source, voice.buffer, voice.processed, voice.queued, voice.gain}) {
                    ImGui::TableNextColumn();
                    ImGui::Text("%d", value);
                }
                ImGui::TableNextColumn();
                ImGui::Text("%-10s", voice.bufferName.c_str());
                ImGui::TableNextColumn();
                ImGui::Text("%08x", static_cast<uint32_t>(voice.position));
                ImGui::PopStyleColor();
            }
            ImGui::EndTable();
        }
        // Due whatever BeginChild returned, whereas EndTable above belongs to a successful
        // BeginTable only.
        ImGui::EndChild();
    }
    RecordCollapsed();
    ImGui::End();
}

struct QWTextureView final : QWDebugWindowBase {
    QWTextureView() : QWDebugWindowBase("Texture", OVERLAY_FLAG_TEXTURES) {}
    void DrawContent() override;
    int32_t index = 0;
    bool grid = true;
    bool drawAlpha = false;
    bool tooltipZoom = true;
    // The draw list keeps this member's address, and its callbacks run when the list is rendered,
    // after DrawContent has returned. A local variable would be gone by then.
    TextureViewStates states;
    float dark[3] = {0.125f, 0.125f, 0.125f};
    float light[3] = {0.5f, 0.5f, 0.5f};
    int32_t zoom = 1;

    // The page (or a part of it) over size at p, point-sampled, on a grid of
    // cells of the given side when the grid is on, its alpha shown over white
    // when that is on; the render states put back after.
    void DrawPage(ImDrawList* draw, Texture* texture, ImVec2 p, ImVec2 size, int32_t cell, ImVec2 uv0, ImVec2 uv1);
};

uint32_t GridColour(const float rgb[3])
{
    // Packs an opaque colour with red in the lowest byte. Components are expected within 0 to 1
    // and are truncated: 0.5 becomes 127, so the default light grey is 0xFF7F7F7F.
    return 0xFF000000u | static_cast<uint32_t>(rgb[2] * 255.0f) << 16 | static_cast<uint32_t>(rgb[1] * 255.0f) << 8 |
           static_cast<uint32_t>(rgb[0] * 255.0f);
}

// Lets the compiler check the arguments against the format, as it does for printf.
void Row(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Row(const char* name, const char* format, ...)
{
    // Moves on by two columns in total, so rows stay aligned only in a two-column layout.
    ImGui::TextUnformatted(name);
    ImGui::NextColumn();
    va_list args;
    va_start(args, format);
    ImGui::TextV(format, args);
    va_end(args);
    ImGui::NextColumn();
}

void QWTextureView::DrawPage(ImDrawList* draw, Texture* texture, ImVec2 p, ImVec2 size, int32_t cell, ImVec2 uv0,
                             ImVec2 uv1)
{
    // Nothing is drawn yet: shapes and callbacks are queued and run in this order at render time.
    // A state change therefore has to be queued as a callback between the shapes it should affect;
    // a direct call here would come too early.
    draw->AddCallback(TextureView_SaveSampler, &states);
    draw->AddCallback(TextureView_SaveBlend, &states);
    if (grid) {
        const uint32_t colours[2] = {GridColour(light), GridColour(dark)};
        const float side = static_cast<float>(cell);
        // Cells on the right and bottom edges are cut to fit: with side 32 and height 48, the
        // second row is 16 high. The parity of column plus row picks the colour, so (0,0) and
        // (1,1) are light and (1,0) is dark.
        for (float y = 0; y < size.y; y += side)
            for (float x = 0; x < size.x; x += side)
                draw->AddRectFilled(ImVec2(p.x + x, p.y + y),
                                    ImVec2(p.x + std::min(x + side, size.x), p.y + std::min(y + side, size.y)),
                                    colours[static_cast<int32_t>(x / side + y / side) & 1]);
    }
    if (drawAlpha) {
        // Covers the grid completely, so with both options on the page is seen against white.
        draw->AddRectFilled(p, ImVec2(p.x + size.x, p.y + size.y), 0xFFFFFFFFu);
        draw->AddCallback(TextureView_AlphaBlend, &states);
    }
    if (texture != nullptr) draw->AddImage(static_cast<ImTextureID>(texture), p, ImVec2(p.x + size.x, p.y + size.y), uv0, uv1);
    // Restored in the reverse order of the saves, and queued even without a texture, so that
    // whatever the list draws next finds its former state.
    draw->AddCallback(TextureView_RestoreBlend, &states);
    draw->AddCallback(TextureView_RestoreSampler, &states);
}

void QWTextureView::DrawContent()
{
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
    if (ImGui::Begin("Textures", &open)) {
        ImGui::Columns(2);
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        ImGui::SliderInt("##1", &index, 0, OverlayTexture_LastIndex(), "%d");
        ImGui::NextColumn();
        // A null page is an ordinary case here: it gets a message, and the column layout is still
        // set back to one.
        const TexturePage* page = GR_Texture_GetPage(index);
        if (page == nullptr) {
            ImGui::TextUnformatted("texture is NULL");
            ImGui::Columns(1);
        } else {
            Row("width", "%d", page->width);
            Row("height", "%d", page->height);
            Row("group", "%s", OverlayTexture_GroupName(page->group));
            Row("index in group", "%d", static_cast<int32_t>(page->fileNumber));
            Row("num mips", "%d", static_cast<int32_t>(page->mipLimit));
            ImGui::Columns(1);
            ImGui::Checkbox("Grid Enable", &grid);
            ImGui::SameLine();
            ImGui::ColorEdit3("dark", dark, ImGuiColorEditFlags_NoInputs);
            ImGui::SameLine();
            ImGui::ColorEdit3("light", light, ImGuiColorEditFlags_NoInputs);
            ImGui::SameLine();
            ImGui::Checkbox("Draw Alpha Enable", &drawAlpha);
            ImGui::SameLine();
            ImGui::Checkbox("Tooltip Zoom Enable", &tooltipZoom);
            ImGui::TextUnformatted("zoom");
            ImGui::SameLine();
            ImGui::SliderInt("##2", &zoom, 1, 5, "%d");
            const int32_t W = static_cast<int32_t>(ImGui::GetContentRegionMax().x - ImGui::GetWindowContentRegionMin().x);
            // The largest power of two below the available width, never equal to it: 500 gives
            // 256, and 256 gives 128. A very narrow window leaves it at 1.
            int32_t w = 1;
            while (w * 2 < W) w *= 2;
            // Keeps the page's proportions: 512 by 256 shown 256 wide is 128 high. A page without
            // width gets height 0 instead of a division by zero.
            const float h = page->width > 0 ? static_cast<float>(page->height) * static_cast<float>(w) / page->width : 0.0f;
            // Taken before drawing, in screen coordinates, which both the draw list and the mouse
            // position use.
            const ImVec2 p = ImGui::GetCursorScreenPos();
            const float wf = static_cast<float>(w);
            DrawPage(ImGui::GetWindowDrawList(), page->texture, p, ImVec2(wf, h), 32, ImVec2(0, 0), ImVec2(1, 1));
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            // The right and lower edges are excluded, so the pointer has to be over the image
            // itself.
            if (tooltipZoom && mouse.x >= p.x && mouse.y >= p.y && mouse.x < p.x + wf && mouse.y < p.y + h) {
                const TextureZoomRegion region = OverlayTexture_ZoomRegion(p.x, p.y, wf, h, mouse.x, mouse.y, zoom);
                ImGui::BeginTooltip();
                // The tooltip is a window with its own draw list and cursor, so both are asked for
                // again here. The region supplies the part of the page to show, on a finer grid of
                // 16.
                DrawPage(ImGui::GetWindowDrawList(), page->texture, ImGui::GetCursorScreenPos(),
                         ImVec2(region.side, region.side), 16, ImVec2(region.u0, region.v0), ImVec2(region.u1, region.v1));
                // Shapes added to a draw list take up no layout space; without this the tooltip
                // would not grow to the size of the image.
                ImGui::Dummy(ImVec2(region.side, region.side));
                ImGui::EndTooltip();
            }
            // Reserves the image's area in the window for the same reason, so that scrolling takes
            // it into account.
            ImGui::Dummy(ImVec2(static_cast<float>(w), h));
        }
    }
    RecordCollapsed();
    ImGui::End();
}

// Makes no window of its own in DrawContent: its open state only decides whether the views are
// drawn.
struct QWDebugViewControl final : QWDebugWindowBase {
    QWDebugViewControl() : QWDebugWindowBase("DebugView", OVERLAY_FLAG_DEBUG_VIEW) {}
    // Each view opens its own window.
    void DrawContent() override { DebugView_DrawAll(); }
};

}  // namespace

// Never negative: with no pages the slider runs from 0 to 0.
int32_t OverlayTexture_LastIndex() { return std::max(0, g_TexturePageCount - 1); }

const char* OverlayTexture_GroupName(int32_t group)
{
    // The range is tested before the lookup, so a page with a negative or outdated group number
    // shows "<unknown>", as does a group without a name.
    const TextureGroup* record = group >= 0 && group < TextureGroup_Count() ? TextureGroup_Get(group) : nullptr;
    return record != nullptr && record->name != nullptr ? record->name : "<unknown>";
}

QWDebugWindowBase* OverlayWindows_MakeAudio() { return new QWAudioWindow(); }
QWDebugWindowBase* OverlayWindows_MakeTexture() { return new QWTextureView(); }
QWDebugWindowBase* OverlayWindows_MakeDebugView() { return new QWDebugViewControl(); }
