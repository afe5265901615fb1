// The display toggles at the bottom of the pane: "Show [reg]" (the register
// tags over the grid) and "Show jmps" (the jump arrows). Their presses are
// handled with the tools' at the end of the event.
#include "game/editor/code_pane_sections.h"
#include "game/editor/pane_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"

namespace game::pane {

namespace {

constexpr double kWhite = 0xFFFFFF;

struct Toggle {
    const OVCVarRow* flag;
    bool Hovers::*hover;
    int32_t text;
    double dx;
};

}  // namespace

void Toggles_Draw(PaneFrame& f)
{
    const Colours& c = f.colours;
    const Toggle toggles[] = {{&row_show_pointers, &Hovers::showRegisters, str_blocks_frame::Show_reg, 0},
                              {&row_show_jumps, &Hovers::showJumps, str_blocks_frame::Show_jmps, 320}};
    const double b = f.frameX + 0.02 * f.frameWidth;
    SetFont(FNT_TEXT);
    for (const Toggle& t : toggles) {
        const bool on = editor::Truth(OwnValue(f.self, *t.flag));
        editor::SetColour(on ? c.dark2 : c.dark3);
        editor::SetAlpha(0.3);
        editor::Rectangle(b + t.dx, 2900, b + t.dx + 290, 2980, false);
    }
    editor::SetAlpha(1);
    for (const Toggle& t : toggles) {
        const bool on = editor::Truth(OwnValue(f.self, *t.flag));
        const bool over = editor::InRectangle(f.self, f.other, f.mx, f.my, b + t.dx, 2900, b + t.dx + 290, 2980);
        f.hovers.*t.hover = over;
        editor::SetColour(over ? (on ? kWhite : c.dark) : (on ? c.light : c.dark3));
        editor::Rectangle(b + t.dx, 2900, b + t.dx + 290, 2980, true);
        editor::DrawText(f.self, f.other, b + t.dx + 6, 2906, editor::Text(STRINGS_BLOCKS_FRAME, t.text));
    }
}

}  // namespace game::pane
