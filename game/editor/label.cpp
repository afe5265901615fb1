// Labels: coloured markers pinned to a memory address of the code pane's
// grid. A label draws its tag over its cell, with a menu above it to rename
// it ("Edit", through the modal text query), cycle its colour through the
// seven label colours ("Change Color") or delete it ("Delete", which moves
// the other labels' arrow slots down by one). The query's answer becomes the
// text, the empty one of a cancel too. While its address is scrolled out of
// the grid it draws an arrow above or below the grid.
#include <algorithm>
#include <cmath>

#include "game/editor/editor_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/events/event_functions.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/script_methods.h"

namespace game {

namespace {

using editor::Value;

constexpr double kRightEdge = kRoomWidth;
// GUI y of the top edge of the grid's first row; a label's row offset is added to it.
constexpr double kGridTop = 556;
constexpr double kWhite = 0xFFFFFF;
constexpr double kEnterKey = 13;

double Get(CInstance* self, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(self, row)); }
double Pane(const OVCVarRow& row) { return editor::Number(qwl::Get(editor::CodePane(), row)); }
void Put(CInstance* self, const OVCVarRow& row, Value value) { qwl::StoreMember(self, row, value); }
Value LabelText(int32_t index) { return editor::Text(STRINGS_LABEL, index); }

// True only in the frame the key goes down, so holding Enter does not keep closing menus.
bool EnterPressed(CInstance* self, CInstance* other)
{
    Value key(kEnterKey), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_keyboard_check_pressed, key);
    return editor::Truth(pressed);
}

// The off-screen arrow of slot n: tip up above the grid, tip down below it.
void Arrow(CInstance* self, CInstance* other, double lx, double n, bool up)
{
    // Slots are 48 apart and an arrow is 32 wide, which leaves a gap of 16 between neighbours:
    // slot 2 is centred on lx + 234 and spans lx + 218 to lx + 250.
    const double x = lx + 138 + 48 * n;
    if (up)
        editor::Triangle(self, other, x, 470, x - 16, 502, x + 16, 502);
    else
        editor::Triangle(self, other, x, 2702, x - 16, 2670, x + 16, 2670);
}

// Deletes the label: one label fewer, every label's slot one lower.
void Delete(CInstance* self, CInstance* other)
{
    const Value pane = editor::CodePane();
    qwl::Set(pane, row_labelnum, Value(editor::Number(qwl::Get(pane, row_labelnum)) - 1));
    // The loop gets its own copies of the scope, so that self and other still name the deleted
    // label when it ends.
    CInstance* scope = self;
    CInstance* scopeOther = other;
    const Value labels = qwl::Target(static_cast<double>(OBJ_LABEL));
    qwl::WithLoop with(scope, scopeOther, *labels.get());
    if (with.Runs()) do {
            Put(scope, row_number, Value(Get(scope, row_number) - 1));
        } while (with.Next());
    Value ignored;
    // Called without arguments, instance_destroy removes the instance it runs as, hence self here
    // and not scope. Menu still reads the label's fields after this returns.
    editor::CallNamed(self, other, ignored.get(), "instance_destroy", 0, nullptr);
}

// Draws the menu and handles its presses in one pass. x and y are the top left corner of the
// label's cell; the menu is 500 wide and 200 high and ends 32 above the cell, so a press on the
// cell cannot also hit a button.
void Menu(CInstance* self, CInstance* other, double x, double y, double mx, double my, bool pressed, bool tagHover)
{
    const bool overMenu = editor::InRectangle(self, other, mx, my, x, y - 232, x + 500, y - 32);
    const bool overEdit = editor::InRectangle(self, other, mx, my, x + 4, y - 66, x + 100, y - 33);
    const bool overDelete = editor::InRectangle(self, other, mx, my, x + 350, y - 66, x + 500, y - 33);
    const bool overColour = editor::InRectangle(self, other, mx, my, x + 4, y - 180, x + 210, y - 142);

    editor::SetColour(0x808080);
    editor::Rectangle(x, y - 232, x + 500, y - 32, false);
    editor::SetColour(kWhite);
    editor::DrawText(self, other, x + 4, y - 228, Value(*qwl::Member(self, row_text)));
    editor::DrawText(self, other, x + 4, y - 188, LabelText(str_label::Change_Color));
    // Read before the press is handled, so a colour change reaches the button fills on the next
    // frame, while the outline below reads the field again and changes at once.
    const double colour = Get(self, row_color);
    editor::SetColour(overEdit ? colour : kWhite);
    editor::Rectangle(x + 4, y - 66, x + 100, y - 33, false);
    editor::SetColour(overDelete ? colour : kWhite);
    editor::Rectangle(x + 350, y - 66, x + 500, y - 33, false);

    if (pressed) {
        if (overEdit) {
            Value prompt = LabelText(str_label::Set_Label_Text), initial = LabelText(str_label::Label), answer;
            // A cancelled query answers the empty text, which the label then shows.
            qwl::CallBuiltin(self, other, answer.get(), ref_get_string, prompt, initial);
            Put(self, row_text, answer);
        }
        if (overColour) {
            const Value colours = qwl::Global(row_labelcolors);
            // Without an array in the global the count is 0, and the label then keeps its colour.
            const double count = RValue_HoldsArrayRecord(colours.get()) ? RefArray_Length(colours.get()->arr) : 0;
            double index = Get(self, row_colorindex) + 1;
            // Wraps after the last entry: with seven colours, index 6 becomes 7 and then 0. An
            // index of -1, meaning the colour was not in the list, also moves on to 0.
            if (index == count) index = 0;
            Put(self, row_colorindex, Value(index));
            // Keeps the element read inside the array, also when the list is empty and index 0
            // does not exist.
            if (index >= 0 && index < count)
                Put(self, row_color, Value(*RefArray_Element(colours.get()->arr, static_cast<int32_t>(index))));
        }
        if (overDelete) Delete(self, other);
    }

    editor::SetColour(Get(self, row_color));
    editor::Rectangle(x, y - 232, x + 500, y - 32, true);
    editor::SetColour(0);
    // The captions come after the button fills, which would otherwise cover them.
    editor::DrawText(self, other, x + 8, y - 76, LabelText(str_label::Edit));
    editor::DrawText(self, other, x + 350, y - 76, LabelText(str_label::Delete));
    // The cell is excluded because the press that opens the menu arrives here in the same frame
    // and would close it again.
    if (EnterPressed(self, other) || (pressed && !overMenu && !tagHover)) Put(self, row_editor_open, Value(false));
}

}  // namespace

void qwl_Object_label_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_label_PreCreate_0");
    Event_PerformInherited(self, other);
    // Wider than a positive 32-bit integer, so it is stored as a 64-bit one. In the runner's
    // blue-green-red order the low three bytes are pure red.
    Put(self, row_color, editor::Int64(0xFF0000FF));
    Put(self, row_text, LabelText(str_label::empty));
    Put(self, row_location, Value(0.0));
    Put(self, row_number, Value(0.0));
}

void qwl_Object_label_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_label_Create_0");
    // A new label starts with its menu open.
    Put(self, row_editor_open, Value(true));
    Put(self, row_is_up, Value(false));
    Put(self, row_is_down, Value(false));
    Value colours = qwl::Global(row_labelcolors), predicate, index;
    // Bound to this label, so that the predicate's self is the label whose colour is sought.
    RValue_SetNewMethod(predicate.get(), qwl_Script_anon_at_68_at_qwl_Object_label_Create_0,
                        reinterpret_cast<OVObjectBase*>(self));
    // Gives -1 when no entry matches; the first "Change Color" then picks entry 0.
    qwl::CallBuiltin(self, other, index.get(), ref_array_find_index, colours, predicate);
    Put(self, row_colorindex, index);
    // Lower depths are drawn in front.
    Value depth(-10.0);
    BuiltinVar_Set(self, row_depth.id, ARRAY_INDEX_NO_INDEX, depth.get());
}

// The colour-list predicate: whether the entry equals the label's colour.
RValue* qwl_Script_anon_at_68_at_qwl_Object_label_Create_0(CInstance* self, CInstance*, RValue* result, int32_t argc,
                                                           RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_anon@68@qwl_Object_label_Create_0");
    const Value entry = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
    RValue_InitBool(result, RValue_Equals(entry.get(), qwl::Member(self, row_color)));
    return result;
}

// Compares the label's address with the pane's current range, so the flags follow scrolling; the
// Draw GUI event chooses between arrow and cell by them.
void qwl_Object_label_Step_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_label_Step_0");
    const Value location(*qwl::Member(self, row_location));
    const Value first(Pane(row_first_address)), last(Pane(row_first_address) + Pane(row_cellcount));
    Put(self, row_is_down, Value(RValue_Greater(location.get(), last.get())));
    Put(self, row_is_up, Value(RValue_Less(location.get(), first.get())));
}

void qwl_Object_label_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_label_Draw_64");
    double mx = 0, my = 0;
    editor::MouseGui(self, other, &mx, &my);
    const Value rightpane = qwl::Global(row_rightpane);
    // Leaving here also skips the press handling, so a hidden label cannot be opened.
    if (Pane(row_grid_mode) == 0 || RValue_AsReal(rightpane.get()) != 0) return;

    const double frameX = Pane(row_frame_x), frameWidth = Pane(row_frame_width);
    const double delimiterPosition = Pane(row_delimiter_position), columns = Pane(row_columns);
    // Alpha is shared draw state and may still hold what an earlier draw set.
    editor::SetAlpha(1);
    const double lx = frameX + (1 - delimiterPosition) * 0.1 * frameWidth;
    editor::SetColour(Get(self, row_color));
    const bool up = RValue_ToBool(qwl::Member(self, row_is_up));
    if (up || RValue_ToBool(qwl::Member(self, row_is_down))) {
        Arrow(self, other, lx, Get(self, row_number), up);
        // No hit test runs for an arrow. editor_open is left as it was, so an open menu shows
        // again once the cell scrolls back.
        return;
    }

    // The divider's x: the right edge at position 0, the frame's left edge at 1.
    const double dx = kRightEdge - (kRightEdge - frameX) * delimiterPosition;
    // Cell size from the width left of the divider less 250, shared among the columns: 4250 wide
    // with 16 columns gives (4250 - 250) / 16 = 250.
    const double side = std::clamp((dx - frameX - 250) / columns, 100.0, 1000.0);
    const double k = Get(self, row_location) - Pane(row_first_address);
    // The remainder of k gives the column and the quotient the row. With k = 35, 16 columns and
    // side 250 that is column 3, row 2: 750 right of the grid's left edge, and y = 556 + 500 =
    // 1056.
    const double x = frameX + std::floor(0.075 * (dx - lx)) + side * std::fmod(k, columns);
    const double y = kGridTop + side * std::floor(k / columns);
    BuiltinVar_Set(self, row_x.id, ARRAY_INDEX_NO_INDEX, Value(x).get());
    BuiltinVar_Set(self, row_y.id, ARRAY_INDEX_NO_INDEX, Value(y).get());

    editor::RectangleOutline(self, other, x + 4, y + 2, x + side - 2, y + side - 2, 12);
    editor::Triangle(self, other, x + 4, y + side - 2, x + side - 2, y + side - 2, x + side / 2, y + side - 32);
    const bool tagHover = editor::InRectangle(self, other, mx, my, x + 4, y + 2, x + side - 2, y + side - 2);
    const bool pressed = editor::MousePressed(self, other, 1);
    // Set before the check below, so the menu appears in the frame of the press.
    if (pressed && tagHover) Put(self, row_editor_open, Value(true));
    if (!RValue_ToBool(qwl::Member(self, row_editor_open))) return;
    Menu(self, other, x, y, mx, my, pressed, tagHover);
}

}  // namespace game
