// The plain register panel `register`: a value, a narrower panel and the
// title box every register panel shows.
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

// Sets up a register panel and paints its title over a band half as wide as the panel. The
// inherited event runs first in each handler, so the value and width set here replace what it
// left, and the title lands on top of its drawing. Draw reads back the width stored by Create.
void qwl_Object_register_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_register_PreCreate_0");
    Inherited(self, other);
    SetOwn(self, row_value, 0);
}

void qwl_Object_register_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_register_Create_0");
    Inherited(self, other);
    SetOwn(self, row_width, 450);
}

void qwl_Object_register_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_register_Draw_0");
    Inherited(self, other);
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    const double w = Own(self, row_width);
    SetColour(GlobalNumber(row_intelDark4));
    // At width 450 the band spans x + 112.5 to x + 337.5.
    Rect(x + w / 2 - w / 4, y + 8, x + w / 2 + w / 4,
         y + 8 + StringHeight(self, other, editor::Text(STRINGS_REGISTER, str_register::E)));
    SetColour(GlobalNumber(row_intelLight));
    SetHalign(1);
    Text(self, other, x + w / 2, y + 5, Value(*qwl::Member(self, row_title)));
    // Alignment outlasts this call, so later text would be shifted.
    SetHalign(0);
}

}  // namespace game
