// The 2-D debug mode, the debug font's text and filled rectangles.
#include "runner/gfx/debug2d/debug_2d.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"

namespace {

constexpr int32_t kFontImage = 15;
constexpr float kFontWidth = 256.0f;
constexpr float kFontHeight = 128.0f;
// SaveState and RestoreState walk this list by index, and entry i pairs with s_debug2DKept[i]. A
// change in its length must also change that array and the bound of 4 in both loops.
constexpr int32_t kDebug2DKeptStates[] = {RS_ZTESTENABLE, RS_CULLMODE, RS_LIGHTING, RS_FOGENABLE};

Texture* s_debugFontTexture = nullptr;
uint32_t s_debug2DKept[4] = {};
// There is one slot for each matrix, so a second SaveState before the matching RestoreState would
// overwrite the values kept by the first.
float s_debug2DView[16];
float s_debug2DProjection[16];

void* Debug2DBatcherAlloc(int32_t kind, Texture* texture, int32_t format, int32_t count)
{
    return Graphics::AllocVerts(kind, texture, format, count);
}

constexpr Debug2DVertexSource kDebug2DBatcher = {Debug2DBatcherAlloc, Graphics::UnallocVerts};
// Debug2D_SetVertexSource turns null into the batcher, so this pointer is never null and the
// drawing routines call through it without a check.
const Debug2DVertexSource* s_debug2DSource = &kDebug2DBatcher;

}  // namespace

constinit Debug2DDisplays g_Debug2DDisplays;

void Debug2D_SetVertexSource(const Debug2DVertexSource* source) { s_debug2DSource = source != nullptr ? source : &kDebug2DBatcher; }

void DebugOverlay_LoadFontTexture()
{
    // A load that yields null leaves the pointer null, so a later call tries again.
    if (s_debugFontTexture == nullptr) s_debugFontTexture = RunnerResources_LoadImage(kFontImage);
}

Texture* DebugOverlay_FontTexture() { return s_debugFontTexture; }

void DebugOverlay_ReleaseFontTexture()
{
    if (s_debugFontTexture != nullptr) Graphics::FreeTexture(s_debugFontTexture);
    s_debugFontTexture = nullptr;
}

void DebugOverlay_SaveState()
{
    // The push comes before the reads, and RestoreState undoes things in reverse: it writes the
    // kept values back first and pops last.
    g_RenderStateManager.PushStates();
    for (int32_t i = 0; i < 4; ++i) s_debug2DKept[i] = g_RenderStateManager.GetRenderState(kDebug2DKeptStates[i]);
    Graphics::GetMatrix(MATRIX_VIEW, s_debug2DView);
    Graphics::GetMatrix(MATRIX_PROJECTION, s_debug2DProjection);
}

void DebugOverlay_SetupPixelState(int32_t width, int32_t height)
{
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    float world[16];
    Matrix_Identity(world);
    float view[16];
    Matrix_Identity(view);
    // Puts pixel 0 at minus half the window, using integer halves, then shifts it by 1/W. A width
    // of 1280 gives -640 - 0.00078. The zero test avoids a division by zero for an empty window.
    view[12] = -static_cast<float>(width / 2) - (width != 0 ? 1.0f / W : 0.0f);
    view[13] = -static_cast<float>(height / 2) + (height != 0 ? 1.0f / H : 0.0f);
    // Vertices drawn at z 0 or 0.7 land near depth 16000, well inside the 1 to 32000 range of the
    // projection below.
    view[14] = 16000.0f;
    float projection[16];
    // The negated height turns the vertical axis over, which makes y grow downwards.
    Matrix_BuildOrtho(projection, W, -H, 1.0f, 32000.0f);
    Graphics::SetMatrices(world, view, projection);
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_LIGHTING, 0);
    g_RenderStateManager.SetRenderState(RS_FOGENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
}

void DebugOverlay_RestoreState()
{
    for (int32_t i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kDebug2DKeptStates[i], s_debug2DKept[i]);
    // Blending is not among the four kept states, so it is set to on here rather than to a saved
    // value.
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
    // The world matrix is passed as null because SaveState keeps just the view and the projection.
    Graphics::SetMatrices(nullptr, s_debug2DView, s_debug2DProjection);
    g_RenderStateManager.PopStates(true);
}

void DebugOverlay_Begin2D()
{
    // Must come first: the steps below replace the very matrices and states that it records.
    DebugOverlay_SaveState();
    // The projection record follows the orthographic projection set below.
    g_View.zNear = 1.0f;
    g_View.zFar = 32000.0f;
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    DebugOverlay_SetupPixelState(width, height);
    Graphics::SetTexture(0, s_debugFontTexture);
}

void DebugOverlay_End2D()
{
    Graphics::SetTexture(0, nullptr);
    DebugOverlay_RestoreState();
}

// Reserves six vertices per character up front, writes quads just for characters that show, and
// hands the surplus back at the end. "A B" reserves 18, writes 12 and returns 6. The quads are
// written without gaps, so the surplus lies at the tail of the block.
int32_t DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                              int32_t maxChars)
{
    if (text == nullptr) return 0;
    size_t length = std::strlen(text);
    if (maxChars >= 0 && static_cast<size_t>(maxChars) < length) length = static_cast<size_t>(maxChars);
    // With no characters the pen never leaves trunc(x), so this is the closing formula with
    // nothing drawn: x 10.7 gives -0.7, which truncates to 0. Leaving here also avoids asking for
    // zero vertices.
    if (length == 0) return static_cast<int32_t>(std::trunc(std::trunc(x) - x));
    auto* v = static_cast<VertexTextured*>(
        s_debug2DSource->alloc(PRIMITIVE_TRIANGLE_LIST, s_debugFontTexture, VERTEX_FORMAT_TEXTURED, static_cast<int32_t>(6 * length)));
    float penX = std::trunc(x);
    const float penY = std::trunc(y);
    int32_t unused = 0;
    for (size_t i = 0; i < length; ++i) {
        // The cast keeps bytes from 128 up from turning negative where char is signed. Codes 128
        // to 136 have glyphs; a byte such as 200 has none and advances as a space.
        const int32_t code = static_cast<uint8_t>(text[i]);
        const DebugGlyph* glyph = DebugFont_Glyph(code);
        // Tested before the missing-glyph case, because a tab has no glyph and would otherwise
        // advance as a space. Stops count from the window's left edge, not from x, and ignore
        // xScale: a pen at 10 gives 73/64, so it moves to 64, while a pen already at 64 stays
        // there.
        if (code == '\t') {
            penX = std::trunc((penX + 63.0f) / 64.0f) * 64.0f;
            ++unused;
            continue;
        }
        if (glyph == nullptr || code == ' ') {
            // Codes without a glyph advance as a space.
            penX += static_cast<float>(DebugFont_Glyph(' ')->width) * xScale;
            ++unused;
            continue;
        }
        const float x0 = penX;
        // The right edge of this quad becomes the next pen position. "A" is 11 wide, so at pen 10
        // and scale 2 it spans 10 to 32; its texture span, 14/256 to 25/256, does not depend on
        // the scale.
        const float x1 = x0 + static_cast<float>(glyph->width) * xScale;
        const float y0 = penY;
        const float y1 = y0 + static_cast<float>(glyph->height) * yScale;
        const float s0 = static_cast<float>(glyph->x) / kFontWidth;
        const float t0 = static_cast<float>(glyph->y) / kFontHeight;
        const float s1 = s0 + static_cast<float>(glyph->width) / kFontWidth;
        const float t1 = t0 + static_cast<float>(glyph->height) / kFontHeight;
        *v++ = {s0, t0, colour, x0, y0, 0.7f};
        *v++ = {s1, t0, colour, x1, y0, 0.7f};
        *v++ = {s1, t1, colour, x1, y1, 0.7f};
        *v++ = {s1, t1, colour, x1, y1, 0.7f};
        *v++ = {s0, t1, colour, x0, y1, 0.7f};
        *v++ = {s0, t0, colour, x0, y0, 0.7f};
        penX = x1;
    }
    if (unused > 0) s_debug2DSource->unalloc(6 * unused);
    // Subtracts x as it was passed, not the truncated pen start: x 10.7 with one "A" ends at 21,
    // and 10.3 is returned as 10.
    return static_cast<int32_t>(std::trunc(penX - x));
}

int32_t DebugOverlay_DrawOutlinedText(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    if (format == nullptr) return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    constexpr float kOffsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The outline copies go first so that the text covers them. With the depth test off in this
    // mode, drawing order alone decides what ends up on top.
    for (const auto& offset : kOffsets) DebugOverlay_DrawText(x + offset[0], y + offset[1], 1, 1, outline, text, -1);
    // The 2 counts the outline's pixel on the left and on the right, so an empty string still
    // returns 2.
    return DebugOverlay_DrawText(x, y, 1, 1, colour, text, -1) + 2;
}

uint32_t DebugOverlay_TextWidth(const char* text, int32_t maxChars)
{
    if (text == nullptr) return 0;
    uint32_t width = 0;
    for (int32_t i = 0; text[i] != '\0' && (maxChars < 0 || i < maxChars); ++i) {
        const DebugGlyph* glyph = DebugFont_Glyph(static_cast<uint8_t>(text[i]));
        // Code 32 has a table entry, so the fallback needs no null check of its own. A tab takes
        // this path and counts 7, which can differ from the distance DrawText moves for it.
        width += glyph != nullptr ? glyph->width : DebugFont_Glyph(' ')->width;
    }
    return width;
}

void DebugOverlay_DrawFilledRect(float x, float y, float width, float height, uint32_t colour)
{
    auto* v = static_cast<VertexColour*>(s_debug2DSource->alloc(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    // Strip order is bottom-left, top-left, bottom-right, top-right, so the two triangles share
    // the diagonal from top-left to bottom-right. Swapping the middle two would leave a different
    // shape.
    v[0] = {x, y + height, 0, colour};
    v[1] = {x, y, 0, colour};
    v[2] = {x + width, y + height, 0, colour};
    v[3] = {x + width, y, 0, colour};
}
