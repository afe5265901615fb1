// The cursor sprite (cursor_sprite) drawn at the mouse over the whole
// window, after the GUI pass.
#include "runner/assets/sprite.h"
#include "runner/core/run_flags.h"
#include "runner/draw/room/room_draw_frame.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/matrices.h"
#include "runner/room/variables/global_variables.h"

void Room_DrawCursorSprite(int32_t windowWidth, int32_t windowHeight, int32_t mouseX, int32_t mouseY)
{
    const CSprite* sprite = Sprite_Get(g_CursorSprite);
    if (sprite == nullptr) return;
    float view[16];
    Matrix_Identity(view);
    view[12] = -static_cast<float>(windowWidth) / 2.0f;
    view[13] = -static_cast<float>(windowHeight) / 2.0f;
    view[14] = 16000.0f;
    Graphics::SetMatrix(MATRIX_VIEW, view);
    // The view planes still belong to the last view: the cursor is never culled by them.
    const bool culling = !g_GR_NoCulling;
    g_GR_NoCulling = true;
    Sprite_Draw(sprite, static_cast<float>(g_FrameCounter), static_cast<float>(mouseX), static_cast<float>(mouseY),
                1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    g_GR_NoCulling = !culling;
}
