// The OS pane's two macro panes. The Macro-Maker asks for a macro name and a
// first and last address and writes the macro on "Generate Macro"; My Macros
// lists the macro files, 16 a page (the mouse wheel over the pane turns the
// pages, the last being the one floor(count / 16) names, so a full last page
// is followed by an empty one), and imports the one pressed.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/macro_file.h"
#include "game/os/macro_support.h"
#include "game/os/os_panes.h"
#include "game/os/program_records.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/shape/shapes.h"
#include "runner/gfx/draw_state.h"

namespace game {

namespace {

using macro::OsText;
using qwl::Value;
namespace os = str_v_operating_system;

constexpr double kWhite = 0xFFFFFF;
constexpr double kGrey = 0x808080;
constexpr int32_t kRowsPerPage = 16;

// The edges count as inside, and the corners must be given in order, x1 <= x2 and y1 <= y2, or
// Holds is false for every point.
struct Area {
    double x1, y1, x2, y2;
    bool Holds(double px, double py) const { return px >= x1 && px <= x2 && py >= y1 && py <= y2; }
};

// The number is cut to a whole one and only its low 24 bits are kept, so 0x1FFFFFF draws as
// 0xFFFFFF.
void SetColour(double colour) { GR_Draw_SetColour(static_cast<uint32_t>(Real_TruncateToInt64(colour) & 0xFFFFFF)); }
double GlobalColour(const OVCVarRow& row) { return RValue_AsReal(qwl::Global(row).get()); }

void Rectangle(const Area& area, bool outline)
{
    GR_Draw_Rectangle(static_cast<float>(area.x1), static_cast<float>(area.y1), static_cast<float>(area.x2),
                      static_cast<float>(area.y2), outline);
}

void DrawText(CInstance* self, CInstance* other, double x, double y, const Value& text)
{
    Value px(x), py(y), shown(text), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text, px, py, shown);
}

void DrawTextDouble(CInstance* self, CInstance* other, double x, double y, const Value& text)
{
    Value px(x), py(y), shown(text), scale(2.0), angle(0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_transformed, px, py, shown, scale, scale, angle);
}

Value String(CInstance* self, CInstance* other, const Value& value)
{
    Value argument(value), text;
    qwl::CallBuiltin(self, other, text.get(), ref_string, argument);
    return text;
}

// TextOf gives an empty text for anything but a string, so a number has to pass through String
// first or it vanishes from the joined text.
Value Join(const Value& a, const Value& b) { return Value((macro::TextOf(a) + macro::TextOf(b)).c_str()); }

std::string Ask(CInstance* self, CInstance* other, const Value& prompt, const Value& initial)
{
    Value question(prompt), answer(initial), typed;
    qwl::CallBuiltin(self, other, typed.get(), ref_get_string, question, answer);
    return macro::TextOf(typed);
}

// A typed address: the leading number of the entry, 0 for one that holds
// none (a cancelled or empty entry among them). generate_macro judges the
// range.
double AskAddress(CInstance* self, CInstance* other, int32_t prompt)
{
    const std::string typed = Ask(self, other, OsText(prompt), OsText(os::empty_2));
    double address = 0;
    return String_ToReal(typed.c_str(), &address) ? address : 0;
}

// A member that holds a string reads as NaN. The page number is tested for that and reset; in the
// Macro-Maker the NaN carries on into the stored length.
double Number(CInstance* self, const OVCVarRow& row)
{
    const RValue* value = qwl::Member(self, row);
    return RValue_Kind(value) == VALUE_STRING ? std::nan("") : RValue_AsReal(value);
}

}  // namespace

// One call both draws the pane and handles the press, in that order. What a dialog changes is
// therefore drawn, and counted in the length, on the next call.
void OsPane_MacroMaker(CInstance* self, CInstance* other, const OsPaneArea& pane)
{
    const double x = pane.x, y = pane.y, w = pane.w;
    const double left = x + 32 + 0.1 * w;
    // The order must match the enum below, which indexes both areas and inside. With x = 0 and w =
    // 1000, left is 132, the name box ends at 782 and the address boxes at 432; the button ends at
    // 750, as its right edge leaves out the 32.
    const Area areas[] = {{left, y + 200, x + 32 + 0.75 * w, y + 300},
                          {left, y + 500, x + 32 + 0.4 * w, y + 650},
                          {left, y + 800, x + 32 + 0.4 * w, y + 950},
                          {left, y + 1350, x + 0.75 * w, y + 1450}};
    enum { NAME, FIRST, LAST, GENERATE };
    bool inside[4];
    // The hits are taken once, so the box drawn highlighted is the same one the press acts on.
    for (int32_t i = 0; i < 4; ++i) inside[i] = areas[i].Holds(pane.mouseX, pane.mouseY);

    const double light = GlobalColour(row_intelLight);
    for (int32_t i = 0; i < 4; ++i) {
        SetColour(inside[i] ? GlobalColour(row_intelDark) : kGrey);
        Rectangle(areas[i], false);
    }
    SetColour(light);
    for (const Area& area : areas) Rectangle(area, true);
    DrawText(self, other, left, y + 440, OsText(os::First_Address_Included));
    DrawText(self, other, left, y + 740, OsText(os::Last_Address_Included));

    // Stored anew on every call, so the member follows the two addresses. It may go below 0: first
    // 20 and last 5 give -15.
    const double length = Number(self, row_macromaker_lastaddress) - Number(self, row_macromaker_firstaddress);
    qwl::StoreMember(self, row_macromaker_macrolength, Value(length));
    DrawText(self, other, left, y + 970, Join(OsText(os::Total_Length), String(self, other, Value(length))));

    SetColour(kWhite);
    DrawTextDouble(self, other, x + 40 + 0.1 * w, y + 510,
                   String(self, other, Value(*qwl::Member(self, row_macromaker_firstaddress))));
    DrawTextDouble(self, other, x + 40 + 0.1 * w, y + 810,
                   String(self, other, Value(*qwl::Member(self, row_macromaker_lastaddress))));
    DrawText(self, other, x + 0.2 * w, y + 1375, OsText(os::Generate_Macro));
    DrawText(self, other, x + 0.2 * w, y + 215,
             Join(Value(*qwl::Member(self, row_macromaker_macroname)), OsText(os::cvlm)));

    // Drawing has to happen on every call, so it all stands above this return; the dialogs below
    // open only on a press. The boxes share no y range, so at most one of the four branches runs.
    if (!pane.pressed) return;
    if (inside[NAME]) {
        // A cancelled answer empties the name (the file ".cvlm"); one that
        // would lead out of the macro folder is refused and the name kept.
        const std::string name = Ask(self, other, OsText(os::Enter_Macro_Name), OsText(os::mymacro));
        // The name is tested before it is stored, so a refused one never reaches the member.
        // Message clears the selection itself, but the accepted path does not, which is why
        // ClearSelection follows both.
        if (program_records::NameAcceptable(name))
            qwl::StoreMember(self, row_macromaker_macroname, Value(name.c_str()));
        else
            macro::Message(self, other, macro::TextOf(macro::FileText(str_saving_loading::Name_refused)));
        // As after the address dialogs: the press's release went to the dialog.
        macro::ClearSelection();
    }
    if (inside[FIRST]) {
        qwl::StoreMember(self, row_macromaker_firstaddress, Value(AskAddress(self, other, os::Enter_First_Address)));
        macro::ClearSelection();
    }
    if (inside[LAST]) {
        qwl::StoreMember(self, row_macromaker_lastaddress, Value(AskAddress(self, other, os::Enter_Last_Address)));
        macro::ClearSelection();
    }
    if (inside[GENERATE]) {
        Value ignored;
        // The script gets no arguments; it runs on the same self whose name and address members
        // the dialogs above fill.
        qwl_Script_generate_macro(self, other, ignored.get(), 0, nullptr);
    }
}

void OsPane_MyMacros(CInstance* self, CInstance* other, const OsPaneArea& pane)
{
    const double x = pane.x, y = pane.y;
    Value list(*qwl::Member(self, row_macros_array)), size;
    qwl::CallBuiltin(self, other, size.get(), ref_ds_list_size, list);
    // Held at 0 or more so that lastPage cannot fall below 0, which the clamp further down needs
    // for its upper bound. 40 files give floor(2.5) = 2: pages 0 to 2, the last with 8 rows.
    const double count = std::max(0.0, RValue_AsReal(size.get()));
    const double lastPage = std::floor(count / kRowsPerPage);

    double page = Number(self, row_macrogetter_page);
    // NaN would pass through floor and clamp unchanged, and the loop's end test would then never
    // be true.
    if (!std::isfinite(page)) page = 0;
    if (Area{x, y, x + pane.w, y + pane.h}.Holds(pane.mouseX, pane.mouseY)) {
        Value down, up;
        qwl::CallBuiltin(self, other, down.get(), ref_mouse_wheel_down);
        qwl::CallBuiltin(self, other, up.get(), ref_mouse_wheel_up);
        // Both wheel directions in one call cancel out.
        page += (RValue_ToBool(down.get()) ? 1 : 0) - (RValue_ToBool(up.get()) ? 1 : 0);
    }
    // Clamped on every call and not only after a wheel turn, so a list that has become shorter
    // pulls the page back into range.
    page = std::clamp(std::floor(page), 0.0, lastPage);
    qwl::StoreMember(self, row_macrogetter_page, Value(page));

    SetColour(kWhite);
    for (int32_t row = 0; row < kRowsPerPage; ++row) {
        const double index = page * kRowsPerPage + row;
        // Ends a partly filled page; with no files, index 0 is already greater than -1 and nothing
        // is drawn.
        if (index > count - 1) break;
        Value at(index), name;
        qwl::CallBuiltin(self, other, name.get(), ref_ds_list_find_value, list, at);
        Value width;
        qwl::CallBuiltin(self, other, width.get(), ref_string_width, name);
        const double top = y + 150 + 64 * row;
        // Only the text itself can be pressed: the area is as wide as the name measures and 46
        // high, while rows stand 64 apart. With y = 0, row 1 spans 214 to 260 and row 2 starts at
        // 278, so one press meets at most one name.
        const Area hit{x + 64, top, x + 64 + RValue_AsReal(width.get()), top + 46};
        const bool over = hit.Holds(pane.mouseX, pane.mouseY);
        // Set for each row, because the row before may have left the highlight colour on.
        SetColour(over ? GlobalColour(row_intelLight) : kWhite);
        DrawText(self, other, x + 64, top, name);
        if (over && pane.pressed) {
            // The member holds a method value, called with the name exactly as the list gives it.
            Value method(*qwl::Member(self, row_import_macro));
            qwl::CallMethod(self, other, *method.get(), name);
        }
    }
}

}  // namespace game
