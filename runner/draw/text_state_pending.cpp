// Stands in for the text state until text layout is built: it keeps the
// font and the alignments, with no default font object behind font -1.
#include "runner/draw/draw_state.h"
#include "runner/draw/font_table.h"
#include "runner/draw/text_state.h"

namespace {

struct PendingTextState {
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
};
PendingTextState s_pendingText;

int32_t PendingText_Alignment(int32_t alignment) { return alignment >= 0 && alignment <= 2 ? alignment : 0; }

}  // namespace

void GR_Text_SetFont(int32_t font) { s_pendingText.font = Font_Exists(font) ? font : -1; }
int32_t GR_Text_GetFont() { return s_pendingText.font; }
void GR_Text_SetHalign(int32_t alignment) { s_pendingText.halign = PendingText_Alignment(alignment); }
int32_t GR_Text_GetHalign() { return s_pendingText.halign; }
void GR_Text_SetValign(int32_t alignment) { s_pendingText.valign = PendingText_Alignment(alignment); }
int32_t GR_Text_GetValign() { return s_pendingText.valign; }

void GR_Text_ResetState()
{
    s_pendingText = PendingTextState{};
    GR_Draw_ResetColourAndAlpha();
}
