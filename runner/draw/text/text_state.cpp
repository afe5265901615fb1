// The text state: the current font and the two alignments, and the font
// object that every text operation measures and draws with.
#include "runner/draw/text/text_state.h"

#include "runner/draw/font/font.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/text/text.h"
#include "runner/gfx/draw_state.h"

namespace {

struct TextState {
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
};
TextState s_textState;

int32_t TextState_Alignment(int32_t alignment) { return alignment >= 0 && alignment <= 2 ? alignment : 0; }

}  // namespace

void GR_Text_SetFont(int32_t font)
{
    if (Font_Exists(font)) {
        s_textState.font = font;
        return;
    }
    Font_GetBuiltin();
    s_textState.font = -1;
}

int32_t GR_Text_GetFont() { return s_textState.font; }
void GR_Text_SetHalign(int32_t alignment) { s_textState.halign = TextState_Alignment(alignment); }
int32_t GR_Text_GetHalign() { return s_textState.halign; }
void GR_Text_SetValign(int32_t alignment) { s_textState.valign = TextState_Alignment(alignment); }
int32_t GR_Text_GetValign() { return s_textState.valign; }

void GR_Text_ResetState()
{
    s_textState = TextState{};
    GR_Draw_ResetColourAndAlpha();
}

void GR_Text_Shutdown()
{
    Font_FreeBuiltin();
    GR_Text_ResetState();
}

CFontQW* GR_Text_GetFontObject()
{
    // A font deleted at run time leaves the index as it was; text falls back until it is set again.
    CFontQW* font = Font_Get(s_textState.font);
    return font != nullptr ? font : Font_GetBuiltin();
}

// Shut-down: the built-in font goes too.
void Draw_ResetState() { GR_Text_Shutdown(); }
