// Drawing the visible virtual keys once a frame, as white rectangles over the
// part of the window the application surface fills, in a screen-space
// bracket of their own: an orthographic projection over the window's pixels,
// the previous matrices put back afterwards.
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/texture/texture.h"
#include "runner/input/io_state.h"
#include "runner/input/virtual_keys.h"
#include "runner/room/room_draw.h"

namespace {

class ScreenSpaceBracket {
public:
    ScreenSpaceBracket(int32_t width, int32_t height)
    {
        Graphics::GetMatrix(MATRIX_WORLD, m_world);
        Graphics::GetMatrix(MATRIX_VIEW, m_view);
        Graphics::GetMatrix(MATRIX_PROJECTION, m_projection);
        float world[16];
        Matrix_Identity(world);
        float view[16];
        Matrix_Identity(view);
        view[12] = -0.5f * static_cast<float>(width);
        view[13] = -0.5f * static_cast<float>(height);
        float projection[16];
        Matrix_BuildOrtho(projection, static_cast<float>(width), -static_cast<float>(height), 0.0f, 1.0f);
        Graphics::SetMatrices(world, view, projection);
    }
    ~ScreenSpaceBracket() { Graphics::SetMatrices(m_world, m_view, m_projection); }
    ScreenSpaceBracket(const ScreenSpaceBracket&) = delete;
    ScreenSpaceBracket& operator=(const ScreenSpaceBracket&) = delete;

private:
    float m_world[16];
    float m_view[16];
    float m_projection[16];
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;

VertexTextured Corner(float x, float y) { return {0.0f, 0.0f, kWhite, x, y, 0.5f}; }

}  // namespace

void VirtualKeys_Draw()
{
    const VirtualKeyRecord* keys = VirtualKey_Table();
    const int32_t count = VirtualKey_Count();
    int32_t visible = 0;
    for (int32_t i = 0; i < count; ++i)
        if ((keys[i].flags & VIRTUAL_KEY_IN_USE) != 0 && (keys[i].flags & VIRTUAL_KEY_VISIBLE) != 0) ++visible;
    if (visible == 0) return;

    int32_t W = 0;
    int32_t H = 0;
    GR_GetScreenSize(&W, &H);
    if (W <= 0 || H <= 0) return;
    int32_t x0 = 0, y0 = 0, right = 0, bottom = 0;
    AppSurface_GetDrawRect(&x0, &y0, &right, &bottom);
    const auto guiW = static_cast<float>(g_RoomDraw.guiWidth > 0 ? g_RoomDraw.guiWidth : W);
    const auto guiH = static_cast<float>(g_RoomDraw.guiHeight > 0 ? g_RoomDraw.guiHeight : H);
    const auto spanX = static_cast<float>(W - 2 * x0);
    const auto spanY = static_cast<float>(H - 2 * y0);

    ScreenSpaceBracket bracket(W, H);
    auto* v = static_cast<VertexTextured*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, Graphics::GetWhiteTexture(),
                                                                 VERTEX_FORMAT_TEXTURED, 6 * visible));
    if (v == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const VirtualKeyRecord& key = keys[i];
        if ((key.flags & VIRTUAL_KEY_IN_USE) == 0 || (key.flags & VIRTUAL_KEY_VISIBLE) == 0) continue;
        const float X1 = static_cast<float>(key.left) / guiW * spanX + static_cast<float>(x0);
        const float X2 = static_cast<float>(key.right) / guiW * spanX + static_cast<float>(x0);
        const float Y1 = static_cast<float>(key.top) / guiH * spanY + static_cast<float>(y0);
        const float Y2 = static_cast<float>(key.bottom) / guiH * spanY + static_cast<float>(y0);
        *v++ = Corner(X1, Y1);
        *v++ = Corner(X2, Y1);
        *v++ = Corner(X2, Y2);
        *v++ = Corner(X2, Y2);
        *v++ = Corner(X1, Y2);
        *v++ = Corner(X1, Y1);
    }
}
