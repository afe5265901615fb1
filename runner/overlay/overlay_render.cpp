// The overlay's renderer back end: the library's indexed draw lists become
// plain triangle lists in the runner's batcher, one batch a command, each
// behind its scissor rectangle. What a window on top covers with its opaque
// background is left out, a list, a command or a triangle at a time; the
// callbacks of a list left out still run, as they set and put back render
// states.
#include <imgui.h>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_cover.h"

namespace {

Texture* s_fontTexture = nullptr;
// The texture goes back to the renderer that made it.
void (*s_fontTextureFree)(Texture*) = nullptr;

void RunnerSave() { DebugOverlay_SaveState(); }
void RunnerRestore(int32_t width, int32_t height)
{
    DebugOverlay_RestoreState();
    Graphics::Flush();
    Graphics::SetScissor(0, 0, width, height);
}
void* RunnerAlloc(Texture* texture, int32_t count)
{
    return Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, count);
}
Texture* RunnerCreateTexture(const uint8_t* pixels, int32_t width, int32_t height)
{
    constexpr uint32_t kFormatRGBA8 = 6;
    return Graphics::CreateTextureRaw(pixels, width * height * 4, width, height, nullptr, kFormatRGBA8);
}

constexpr OverlayRenderer kRunnerRenderer = {RunnerSave,      DebugOverlay_SetupPixelState, RunnerRestore,
                                             Graphics::Flush, Graphics::SetScissor,         RunnerAlloc,
                                             RunnerCreateTexture, Graphics::FreeTexture};
const OverlayRenderer* s_renderer = &kRunnerRenderer;

// Room for the lists' hidden flags and bounds; it grows to the most lists a
// frame has had and stays.
// Room for the lists' covers and bounds; it grows to the most lists a frame
// has had and stays.
ImVector<OverlayPixels> s_covers;
ImVector<OverlayPixels> s_touched;
constexpr int32_t kCoversAbove = 16;

void Copy(const ImDrawList& list, const ImDrawCmd& command, ImVec2 scale, VertexTextured* out)
{
    const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
    const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
    for (uint32_t i = 0; i < command.ElemCount; ++i) {
        const ImDrawVert& v = vertices[indices[i]];
        *out++ = {v.uv.x, v.uv.y, v.col, v.pos.x * scale.x, v.pos.y * scale.y, 0.0f};
    }
}

// The command's triangles that are not wholly covered: counted, then copied.
void CopyUncovered(const ImDrawList& list, const ImDrawCmd& command, const OverlayPixels& scissor, ImVec2 scale,
                   const OverlayPixels* above, int32_t covers)
{
    const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
    const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
    const uint32_t count = command.ElemCount - command.ElemCount % 3;
    const auto shown = [&](uint32_t i) {
        return !OverlayCover_TriangleHidden(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]],
                                            scissor, scale, above, covers);
    };
    int32_t kept = 0;
    for (uint32_t i = 0; i < count; i += 3) kept += shown(i) ? 3 : 0;
    if (kept == 0) return;
    auto* out = static_cast<VertexTextured*>(s_renderer->allocVerts(static_cast<Texture*>(command.GetTexID()), kept));
    if (out == nullptr) return;
    for (uint32_t i = 0; i < count; i += 3) {
        if (!shown(i)) continue;
        for (uint32_t k = i; k < i + 3; ++k) {
            const ImDrawVert& v = vertices[indices[k]];
            *out++ = {v.uv.x, v.uv.y, v.col, v.pos.x * scale.x, v.pos.y * scale.y, 0.0f};
        }
    }
}

}  // namespace

void Overlay_SetRenderer(const OverlayRenderer* renderer)
{
    s_renderer = renderer != nullptr ? renderer : &kRunnerRenderer;
}

Texture* Overlay_FontTexture() { return s_fontTexture; }

void Overlay_ReleaseFontTexture()
{
    if (s_fontTexture != nullptr) s_fontTextureFree(s_fontTexture);
    s_fontTexture = nullptr;
}

bool DebugOverlay_CreateFontsTexture()
{
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // A rebuilt atlas replaces the texture: the old one goes with it.
    Overlay_ReleaseFontTexture();
    s_fontTexture = s_renderer->createTexture(pixels, width, height);
    s_fontTextureFree = s_renderer->freeTexture;
    io.Fonts->SetTexID(static_cast<ImTextureID>(s_fontTexture));
    return true;
}

void DebugOverlay_RenderDrawData(ImDrawData* data)
{
    const int32_t fbWidth = static_cast<int32_t>(data->DisplaySize.x * data->FramebufferScale.x);
    const int32_t fbHeight = static_cast<int32_t>(data->DisplaySize.y * data->FramebufferScale.y);
    if (fbWidth <= 0 || fbHeight <= 0) return;
    int32_t W = 0;
    int32_t H = 0;
    GR_GetScreenSize(&W, &H);
    s_renderer->saveState();
    s_renderer->setupState(W, H);
    const ImVec2 origin = data->DisplayPos;
    const ImVec2 scale = data->FramebufferScale;
    if (s_covers.Size < data->CmdListsCount) {
        s_covers.resize(data->CmdListsCount);
        s_touched.resize(data->CmdListsCount);
    }
    OverlayCover_Find(data, s_covers.Data, s_touched.Data);
    OverlayPixels above[kCoversAbove];
    for (int32_t n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const int32_t covers =
            OverlayCover_Above(s_covers.Data, data->CmdListsCount, n, s_touched[n], above, kCoversAbove);
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.UserCallback != nullptr) {
                if (command.UserCallback == ImDrawCallback_ResetRenderState) {
                    s_renderer->setupState(W, H);
                } else {
                    // What was drawn before the callback keeps the states it was drawn with.
                    s_renderer->flush();
                    command.UserCallback(list, &command);
                }
                continue;
            }
            const OverlayPixels scissor = OverlayCover_Scissor(command, origin, scale);
            if (covers < 0 || scissor.x1 > scissor.x2 || scissor.y1 > scissor.y2 || command.ElemCount == 0) continue;
            const OverlayCoverage coverage =
                covers == 0 ? OverlayCoverage::Clear
                            : OverlayCover_Test(OverlayCover_Touched(*list, command, origin, scale), above, covers);
            if (coverage == OverlayCoverage::Hidden) continue;
            s_renderer->flush();
            s_renderer->setScissor(scissor.x1, scissor.y1, scissor.x2 - scissor.x1 + 1, scissor.y2 - scissor.y1 + 1);
            if (coverage == OverlayCoverage::Partly) {
                CopyUncovered(*list, command, scissor, scale, above, covers);
                continue;
            }
            auto* out = static_cast<VertexTextured*>(s_renderer->allocVerts(
                static_cast<Texture*>(command.GetTexID()), static_cast<int32_t>(command.ElemCount)));
            if (out != nullptr) Copy(*list, command, scale, out);
        }
    }
    s_renderer->restoreState(W, H);
}
