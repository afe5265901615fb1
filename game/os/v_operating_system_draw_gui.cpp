// The operating system's Draw GUI event: the OS pane's frame, the page that
// pane_open chooses with its title and close icon, then the page itself.
#include <cmath>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/file_browser.h"
#include "game/os/os_panes.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

namespace {

using namespace panel;

// The pages and their titles, pane_open 1 to 4.
constexpr int32_t kPageTitles[] = {str_v_operating_system::Files, str_v_operating_system::Macro_Maker,
                                   str_v_operating_system::My_Macros, str_v_operating_system::An_Update_is_Available};
// Must match the number of titles above: Page returns at most kPages and Header indexes the titles
// with page - 1, so a larger count would read past the array.
constexpr int32_t kPages = 4;

// 1 to 4 for a page, 0 for none (other values show the frame alone).
int32_t Page(double paneOpen)
{
    // pane_open is a double, so it is compared within the epsilon rather than exactly. A value of
    // 2 gives page 2, while 7 matches nothing and falls through to 0.
    for (int32_t page = 1; page <= kPages; ++page)
        if (std::fabs(paneOpen - page) <= g_MathEpsilon) return page;
    return 0;
}

void Frame(CInstance* self, CInstance* other, const OsPaneArea& area)
{
    const double x = area.x, y = area.y, w = area.w, h = area.h;
    SetAlpha(0.9);
    SetColour(GlobalNumber(row_intelDark2));
    Rect(x, y, x + w, y + h);
    SetColour(GlobalNumber(row_intelDark4));
    // The gradient is laid thinly over the nearly opaque base, so alpha drops for this one call
    // and is raised again for the outline.
    SetAlpha(0.2);
    RectColour(x, y, x + w, y + h, GlobalNumber(row_intelLight), GlobalNumber(row_intelDark),
               GlobalNumber(row_intelDark2), GlobalNumber(row_intelDark2));
    SetAlpha(0.9);
    RectangleOutline(self, other, x, y, x + w, y + h, 16);
    SetColour(GlobalNumber(row_intelLight));
    SetFont(FNT_TEXT);
    SetAlpha(1);
}

void Header(CInstance* self, CInstance* other, const OsPaneArea& area, int32_t page)
{
    const double x = area.x, y = area.y, w = area.w;
    TextTransformed(self, other, x + 16, y + 16, Value(GameString(STRINGS_V_OPERATING_SYSTEM, kPageTitles[page - 1])),
                    2, 2, 0);
    // The hit area is the 64 by 64 square in the top right corner, and the icon is placed at its
    // middle. With x 400 and w 2000 it spans 2336 to 2400, with the icon at 2368.
    const bool overClose = InRectangle(area.mouseX, area.mouseY, x + w - 64, y, x + w, y + 64);
    SpriteExt(self, other, SPR_CLOSE_MARK, 0, x + w - 32, y + 32, 2, 2, 0,
              overClose ? kWhite : GlobalNumber(row_intelLight), 1);
    // The caller has already read pane_open, so the current page is still drawn this time and the
    // pane disappears at the next draw.
    if (area.pressed && overClose) SetOwn(self, row_pane_open, 0);
}

}  // namespace

void qwl_Object_v_operating_system_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_v_operating_system_Draw_64");
    const double paneOpen = Own(self, row_pane_open);
    const int32_t page = Page(paneOpen);
    if (std::fabs(paneOpen) <= g_MathEpsilon) return;

    OsPaneArea area{};
    MouseGui(self, other, &area.mouseX, &area.mouseY);
    const Mouse mouse = ReadMouse(self, other);
    area.pressed = mouse.pressed;
    const double frameX = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
    area.x = Own(self, row_filebrowser_x);
    area.y = Own(self, row_filebrowser_y);
    // The width follows the code pane's frame: frame_x 3000 and x 400 give 3000 - 600 - 400 =
    // 2000. It is stored in the member, not just kept locally, because the panels' workspace test
    // reads it to ignore the pointer over the open pane.
    SetOwn(self, row_filebrowser_width, frameX - 600 - area.x);
    area.w = Own(self, row_filebrowser_width);
    area.h = Own(self, row_filebrowser_height);

    Frame(self, other, area);
    if (page == 0) return;
    Header(self, other, area, page);
    switch (page) {
    case 1: OsPane_FileBrowser(self, other, area); break;
    case 2: OsPane_MacroMaker(self, other, area); break;
    case 3: OsPane_MyMacros(self, other, area); break;
    // This is page 4: Page returns only 0 to 4, and 0 has already left above.
    default: OsPane_UpdateNotice(self, other, area); break;
    }
}

}  // namespace game
