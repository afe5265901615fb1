// What the dialog's parts share in drawing: its colours, the built-in font
// with the game's text state put back, and the shapes and text it draws with.
#pragma once

#include <cstdint>
#include <string>

#include "runner/dialog/dialog_view.h"
#include "runner/draw/shape/shapes.h"
#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/draw_state.h"

namespace dialog_view {

// Script colours (blue in the high byte).
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kFrame = 0x707070;
constexpr uint32_t kCaptionBar = 0x99592B;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kButton = 0xE1E1E1;
constexpr uint32_t kButtonHeld = 0xF7E4CC;
constexpr uint32_t kButtonEdge = 0xADADAD;
constexpr uint32_t kAccent = 0xD77800;
constexpr uint32_t kEditEdge = 0x7A7A7A;

// Text in the built-in font, top-left aligned; the game's text and colour
// state is put back afterwards.
class BuiltInFontScope {
public:
    BuiltInFontScope()
        : m_font(GR_Text_GetFont()),
          m_halign(GR_Text_GetHalign()),
          m_valign(GR_Text_GetValign()),
          m_colour(g_DrawState.colour),
          m_alpha(GR_Draw_GetAlpha())
    {
        GR_Text_SetFont(-1);
        GR_Text_SetHalign(0);
        GR_Text_SetValign(0);
    }
    ~BuiltInFontScope()
    {
        GR_Text_SetFont(m_font);
        GR_Text_SetHalign(m_halign);
        GR_Text_SetValign(m_valign);
        GR_Draw_SetAlpha(m_alpha);
        g_DrawState.colour = m_colour;
    }
    BuiltInFontScope(const BuiltInFontScope&) = delete;
    BuiltInFontScope& operator=(const BuiltInFontScope&) = delete;

private:
    int32_t m_font, m_halign, m_valign;
    uint32_t m_colour;
    float m_alpha;
};

inline int32_t LineHeight() { return GR_Text_StringHeight("W", -1, -1); }
inline int32_t WrappedHeight(const char* text, int32_t width) { return GR_Text_StringHeight(text, -1, width); }

inline void Fill(const DialogRect& r, uint32_t colour)
{
    GR_Draw_SetColour(colour);
    GR_Draw_Rectangle(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width - 1),
                      static_cast<float>(r.y + r.height - 1), false);
}

inline void Outline(const DialogRect& r, uint32_t colour)
{
    GR_Draw_SetColour(colour);
    GR_Draw_Rectangle(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width - 1),
                      static_cast<float>(r.y + r.height - 1), true);
}

inline void Text(float x, float y, const std::string& text, uint32_t colour, int32_t wrapWidth = -1)
{
    GR_Draw_SetColour(colour);
    GR_Text_Draw(x, y, text.c_str(), -1, wrapWidth);
}

inline bool IsEdit(const DialogView::Control& control)
{
    return control.kind == DIALOG_EDIT || control.kind == DIALOG_PASSWORD;
}
inline bool Focusable(const DialogView::Control& control) { return control.kind != DIALOG_STATIC; }

}  // namespace dialog_view
