// The overlay's renderer back end: the library's indexed draw lists become
// plain triangle lists in the runner's batcher, one batch a command, each
// behind its scissor rectangle.
#include <imgui.h>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture.h"
#include "runner/overlay/overlay.h"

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
    for (int32_t n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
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
            const float x1 = (command.ClipRect.x - origin.x) * scale.x;
            const float y1 = (command.ClipRect.y - origin.y) * scale.y;
            const float x2 = (command.ClipRect.z - origin.x) * scale.x;
            const float y2 = (command.ClipRect.w - origin.y) * scale.y;
            if (x1 >= x2 || y1 >= y2 || command.ElemCount == 0) continue;
            s_renderer->flush();
            s_renderer->setScissor(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2 - x1),
                                   static_cast<int32_t>(y2 - y1));
            auto* out = static_cast<VertexTextured*>(s_renderer->allocVerts(
                static_cast<Texture*>(command.GetTexID()), static_cast<int32_t>(command.ElemCount)));
            if (out == nullptr) continue;
            const ImDrawIdx* indices = list->IdxBuffer.Data + command.IdxOffset;
            const ImDrawVert* vertices = list->VtxBuffer.Data + command.VtxOffset;
            for (uint32_t i = 0; i < command.ElemCount; ++i) {
                const ImDrawVert& v = vertices[indices[i]];
                *out++ = {v.uv.x, v.uv.y, v.col, v.pos.x * scale.x, v.pos.y * scale.y, 0.0f};
            }
        }
    }
    s_renderer->restoreState(W, H);
}
