// The instruction palette right of the delimiter: one card per palette
// entry, scrolled by the palette's scroll position and faded out towards the
// list's ends, each with its group icon, long name, opcode key and an
// information button. A press on the button opens the information box for
// the entry; a press elsewhere on a card that is clearly shown picks the
// entry up, unless the mouse is over a ModR/M editor or over the close
// button of the open information box, which lies over the cards and takes
// that press alone.
#include <algorithm>

#include "game/editor/code_pane_sections.h"
#include "game/editor/pane_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "runner/core/value/conversions.h"

namespace game::pane {

namespace {

constexpr double kCardHeight = 256;
constexpr double kButtonRadius = 32;

Value Shortened(PaneFrame& f, const Value& text, double limit)
{
    Value args[] = {text, Value(limit)};
    return editor::CallRow(f.self, f.other, SCRIPT_STRING_SHORTEN, args, 2);
}

}  // namespace

double Palette_CardAlpha(double y, bool hovered)
{
    if (y > 500 && y < 1900) return 1;
    if (y >= 1900) return std::clamp(1 - (y - 1900) / 300, 0.0, 1.0);
    return (hovered ? 1 : 0.8) * std::clamp(1 - (500 - y) / 300, 0.0, 1.0);
}

void Palette_List(PaneFrame& f)
{
    if (!(5250 - f.delimiterX > 500)) return;
    SetFont(FNT_BLOCKS);
    CInstance* self = f.self;
    const double count = Own(self, row_number_of_blocks);
    const double progress = Own(self, row_scrollbar_progress_2);
    const Value list = OwnValue(self, row_blocks);
    const double x = f.delimiterX + 156;
    const double w = 5250 - (5250 - f.delimiterX) / 10 - x;
    const double h = kCardHeight;
    const int32_t n = Real_TruncateToInt32(count);
    const bool overClose = f.leftPressed && InfoBox_OverClose(f);
    for (int32_t i = 0; i < n; ++i) {
        editor::SetAlpha(1);
        const double y = 600 + i * h - progress * (h + 32) * count;
        const bool hover = editor::InRectangle(self, f.other, f.mx, f.my, x, y, x + w, y + h);
        const double a = Palette_CardAlpha(y, hover);
        editor::SetAlpha(a);
        if (!(a > 0)) continue;

        Value position(static_cast<double>(i)), listValue(list), b;
        qwl::CallBuiltin(self, f.other, b.get(), ref_ds_list_find_value, listValue, position);
        const double secondary = Field(b, row_secondary_color);
        editor::SetColour(Field(b, row_main_color));
        editor::Rectangle(x, y, x + w, y + h, false);
        editor::SetColour(secondary);
        editor::RectangleOutline(self, f.other, x, y, x + w, y + h, 12);
        editor::SetColour(0);
        editor::SetAlpha(a * (hover ? 0.3 : 0.15));
        const double s = std::clamp(w / 400, 0.0, 5.0);
        SpriteExt(self, f.other, SPR_GROUP_ICONS, Field(b, row_group), x + 0.8 * w, y + 0.65 * h, s, s, 0, 0xFFFFFF,
                  a * 0.4);
        const double tx = x + w / 8, ty = w / 6, th = h / 6;
        editor::Triangle(self, f.other, x, y, x + ty, y, x, y + th);
        editor::Triangle(self, f.other, x + w, y, x + w - ty, y, x + w, y + th);
        editor::Triangle(self, f.other, x, y + h, x + ty, y + h, x, y + h - th);
        editor::Triangle(self, f.other, x + w, y + h, x + w - ty, y + h, x + w, y + h - th);

        editor::SetAlpha(a * (hover ? 1 : 0.9));
        const Value name = Shortened(f, qwl::Get(b, row_longname), w * 0.4);
        const Value key = Shortened(f, qwl::Get(b, row_opcode), w * 0.4);
        TextTransformed(self, f.other, tx, y + 0.15 * h, name, 2, 2, 0);
        TextTransformed(self, f.other, tx, y + 0.6 * h, key, 1.3, 1.3, 0);
        editor::SetColour(secondary);
        TextTransformed(self, f.other, tx + 4, y + 0.15 * h - 4, name, 2, 2, 0);
        TextTransformed(self, f.other, tx + 4, y + 0.6 * h - 4, key, 1.3, 1.3, 0);

        const double cx = x + 0.95 * w, cy = y + 0.1 * h;
        const bool over = InCircle(self, f.other, f.mx, f.my, cx, cy, kButtonRadius);
        editor::SetColour(over ? f.colours.light : f.colours.dark2);
        CircleShape(cx, cy, kButtonRadius, false);
        Sprite(self, f.other, SPR_INFO_BUTTON, 0, cx, cy);

        if (!f.leftPressed) continue;
        if (over) {
            Put(self, row_info_box_on, Value(true));
            Put(self, row_info_box_block, b);
            Put(self, row_info_box_block_number, Value(static_cast<double>(i)));
        } else if (hover && a > 0.1 && !GlobalTruth(row_mouse_is_over_modrm) && !overClose) {
            editor::PlaySound(self, f.other, editor::SOUND_PICKED_UP);
            Put(self, row_block_held, b);
            Put(self, row_label_held, Value(editor::kNoInstance));
        }
    }
}

}  // namespace game::pane
