// The controller's Draw GUI event: the top bar, the "Computer" tab, the glow,
// the status line and its texts; then the buttons, the file name, the frame
// rate, the load warning, the volume slider and the heat level.
#include <cmath>

#include "game/controller/top_bar.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

namespace {

using namespace panel;

constexpr double kBlack = 0;
constexpr double kGrey = 0x404040;
// Right edge shared by the bar, both glow rectangles and the status line, so they all end at the
// same x.
constexpr double kBarRight = 5464;
constexpr double kBarHeight = 144;
constexpr double kScreenHeight = 3072;
// GameMaker's `noone`, the value `selected_component` is compared with.
constexpr double kNoInstance = -4;

Value ConText(int32_t index) { return Value(GameString(STRINGS_CON, index)); }

// The argument order is fixed by the draw-label script: position, text, scale, colour, shadow
// colour. `args` owns the six values and `pointers` only refers to them, so both have to last
// until the call returns.
void DrawLabel(CInstance* self, CInstance* other, double x, double y, int32_t text, double scale, double colour,
               double shadow)
{
    Value args[] = {Value(x), Value(y), ConText(text), Value(scale), Value(colour), Value(shadow)};
    RValue* pointers[6];
    for (int32_t i = 0; i < 6; ++i) pointers[i] = args[i].get();
    Value ignored;
    ScriptRow_Routine(SCRIPT_DRAW_LABEL)(self, other, ignored.get(), 6, pointers);
}

// The mode stays in force for later drawing, so a caller that sets 1 (additive) must go back to 0
// (normal).
void BlendMode(CInstance* self, CInstance* other, double mode)
{
    Value value(mode), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_gpu_set_blendmode, value);
}

// "Selected Component: " and the panel's full name, or what stands for none or many.
Value SelectionText(CInstance* self, CInstance* other)
{
    // The count is tested first, so with two or more panels selected `selected_component` is not
    // consulted.
    if (GlobalNumber(row_components_selected) > 1 + g_MathEpsilon)
        return ConText(str_con::Multiple_components_selected);
    Value selected = qwl::Global(row_selected_component);
    Value none(kNoInstance), exists;
    if (RValue_Equals(selected.get(), none.get())) return ConText(str_con::No_component_selected);
    // An id can outlast its instance, so existence is checked before the label is read; a
    // destroyed panel reads as no selection.
    qwl::CallBuiltin(self, other, exists.get(), ref_instance_exists, selected);
    if (!Truth(exists)) return ConText(str_con::No_component_selected);
    Value label = qwl::Get(selected, row_component_label), labelText, text;
    qwl::CallBuiltin(self, other, labelText.get(), ref_string, label);
    Value prefix = ConText(str_con::Selected_Component);
    qwl::CallBuiltin(self, other, text.get(), ref_string_concat, prefix, labelText);
    return text;
}

}  // namespace

// Returns whether the mouse is over the "Computer" tab, which the Draw GUI event hands on to
// `ConGui_Buttons` to act on a press. It also leaves FNT_TEXT as the font for the drawing that
// follows.
bool ConGui_TopBar(CInstance* self, CInstance* other, double mx, double my)
{
    const bool overBar = InRectangle(mx, my, 0, 0, kBarRight, kBarHeight);
    SetAlpha(1);
    SetColour(overBar ? kBlack : GlobalNumber(row_superdark));
    Triangle(0, 0, 0, kBarHeight, 32, kBarHeight);
    SetColour(kBlack);
    LineWidth(0, 0, kBarRight, 0, 6);
    SetColour(kWhite);
    SetAlpha(overBar ? 0.5 : 0.3);
    Rect(0, 0, kBarRight, kBarHeight);
    // Overlaps the top 32 units of the rectangle before it, so the translucent white is laid down
    // twice there.
    Rect(0, 0, kBarRight, 32);
    SetAlpha(1);
    LineWidth(0, kBarHeight, kBarRight, kBarHeight, 3);
    SetFont(FNT_TEXT);

    // The hit area uses the same coordinates as the rectangle and triangle drawn below, with the
    // tip at (344, 191). A change to one must be made to the other.
    const bool overTab =
        InRectangle(mx, my, 0, 146, 300, 236) || InTriangle(self, other, mx, my, 300, 146, 300, 236, 344, 191);
    SetColour(overTab ? GlobalNumber(row_intelDark2) : kBlack);
    Rect(0, 146, 300, 236);
    Triangle(300, 146, 300, 236, 344, 191);
    SetColour(kWhite);
    Text(self, other, 32, 165, ConText(str_con::Computer));

    DrawLabel(self, other, 64, 16, str_con::Corvellan, 2, GlobalNumber(row_intelLight), GlobalNumber(row_intelDark2));
    DrawLabel(self, other, 600, 16, str_con::x86, 1, GlobalNumber(row_intelDark2), GlobalNumber(row_intelLight));

    // Under additive blending black adds nothing, so each rectangle glows only towards its one
    // grey corner. Mode 0 must return afterwards, or the status line and buttons would be added to
    // the picture instead of covering it.
    BlendMode(self, other, 1);
    RectColour(0, 0, kBarRight, kBarHeight, kGrey, kBlack, kBlack, kBlack);
    RectColour(0, 0, kBarRight, kScreenHeight, kBlack, kBlack, kBlack, kGrey);
    BlendMode(self, other, 0);
    return overTab;
}

void ConGui_StatusTexts(CInstance* self, CInstance* other)
{
    // `frame_x` splits the status line: the left part stops 32 units before it and the right part
    // starts at it, so the split moves with the frame.
    const double frameX = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
    SetColour(GlobalNumber(row_intelDark4));
    Rect(0, 3000, frameX - 32, kScreenHeight);
    SetColour(GlobalNumber(row_intelDark2));
    Rect(frameX, 3000, kBarRight, kScreenHeight);

    SetColour(GlobalNumber(row_intelLight));
    SetFont(FNT_TEXT);
    Value format = ConText(str_con::t0_1);
    // Uses the room's mouse position, not the GUI one, in cells of 16, the pitch of the dotted
    // ground. A mouse x of 100 gives floor(6.25) = 6; floor also keeps -1 in column -1 rather than
    // 0.
    Value column(std::floor(BuiltinNumber(self, row_mouse_x) / 16));
    Value row(std::floor(BuiltinNumber(self, row_mouse_y) / 16));
    Value cell;
    qwl::CallBuiltin(self, other, cell.get(), ref_string, format, column, row);
    Text(self, other, 5, 3012, cell);
    Text(self, other, 362, 3012, SelectionText(self, other));
}

// The mouse is read once and shared by the parts. Order matters: the status line is painted before
// the volume slider, which lies on top of it, and the top bar before its buttons, which also need
// its `overTab`.
void qwl_Object_con_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_con_Draw_64");
    double mx = 0, my = 0;
    MouseGui(self, other, &mx, &my);
    const bool overTab = ConGui_TopBar(self, other, mx, my);
    ConGui_StatusTexts(self, other);
    ConGui_Buttons(self, other, mx, my, overTab);
    ConGui_VolumeAndHeat(self, other, mx, my);
}

// The "More" pane of the code pane's tabs is empty: the event draws nothing.
void qwl_Object_outgoing_links_Draw_64(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_outgoing_links_Draw_64");
}

}  // namespace game
