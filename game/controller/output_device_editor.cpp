// The colour monitor's editor in the GUI layer: the device's name, the
// mode's title and driver text, and the buttons "Clear Disp. Buffer" and
// "Toggle Power".
#include "game/controller/device_editor.h"
#include "game/controller/output_device.h"
#include "game/editor/editor_support.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

namespace {

constexpr double kDriverBox = 0x404040;

Value MonitorText(int32_t index) { return Value(GameString(STRINGS_OUTPUT_DEVICE, index)); }

// Entry `mode` of one of the monitor's lists.
Value ModeEntry(CInstance* self, CInstance* other, const OVCVarRow& list)
{
    // The mode is the index into the list. Create gives each list one entry, so mode 0 is the one
    // that finds a text.
    Value map(*qwl::Member(self, list)), mode(*qwl::Member(self, row_mode)), entry;
    qwl::CallBuiltin(self, other, entry.get(), ref_ds_list_find_value, map, mode);
    return entry;
}

void TextExt(CInstance* self, CInstance* other, double x, double y, const Value& text, double wrap)
{
    Value a(x), b(y), t(text), separation(-1.0), width(wrap), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_ext, a, b, t, separation, width);
}

}  // namespace

void OutputDevice_ClearDisplayBuffer(CInstance* self, CInstance* other)
{
    const Value os = ObjectTarget(OBJ_V_OPERATING_SYSTEM);
    // The buffer starts one past the stack and heap and includes its end: ends of 999 and 1399
    // give 400 cells, addresses 1000 to 1399.
    const double count = Number(qwl::Get(os, row_end_of_displaybuffer)) - Number(qwl::Get(os, row_end_of_stackandheap));
    for (double i = 0; i < count; ++i) {
        const double address = Number(qwl::Get(os, row_end_of_stackandheap)) + i + 1;
        if (!editor::InMemory(address)) continue;
        // The block is taken out before the cell is zeroed, since the cell no longer leads to it
        // afterwards. The cell is emptied even when its block is no longer present; only the
        // destruction depends on that.
        const Value block = editor::Cell(address);
        if (editor::IsEmpty(block)) continue;
        editor::SetCell(address, Value(0.0));
        if (BlockPresent(self, other, block)) editor::DestroyInstance(self, other, block);
    }
}

// Drawing and clicks share this event, so the hover flags that colour the buttons also decide what
// a press does. Everything is placed from the box's left edge and so follows the code pane.
void qwl_Object_output_device_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_output_device_Draw_64");
    if (!OwnTruth(self, row_editor_open)) return;
    double gx = 0, gy = 0;
    MouseGui(self, other, &gx, &gy);
    const device_editor::Box box = device_editor::Place();
    const double l = box.left;

    Value label(*qwl::Member(self, row_component_label)), name;
    qwl::CallBuiltin(self, other, name.get(), ref_string, label);
    device_editor::DrawFrame(self, other, box, name);
    SetColour(kWhite);
    TextExt(self, other, l + 14, 1000, ModeEntry(self, other, row_mode_to_title), device_editor::kWrap);
    Value x1(l + 14), y1(1090.0), x2(l + 700), y2(1090.0), width(8.0), black(0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_line_width_color, x1, y1, x2, y2, width, black, black);
    SetColour(kDriverBox);
    Rect(l + 14, 1140, l + 700, 2140);
    SetColour(kWhite);
    TextExt(self, other, l + 20, 1150, ModeEntry(self, other, row_mode_to_driver), 650);

    // Both buttons lie inside the box, so pressing them does not count as a press outside that
    // would close the editor. The 20 units between them keep both flags from being true together.
    const bool overClear = InRectangle(gx, gy, l + 14, 2200, l + 650, 2300);
    const bool overToggle = InRectangle(gx, gy, l + 14, 2320, l + 650, 2420);
    const double light = GlobalNumber(row_intelLight), dark = GlobalNumber(row_intelDark);
    SetColour(overClear ? light : dark);
    Rect(l + 14, 2200, l + 650, 2300);
    SetColour(overToggle ? light : dark);
    Rect(l + 14, 2320, l + 650, 2420);
    SetColour(kWhite);
    Rect(l + 14, 2200, l + 650, 2300, true);
    Rect(l + 14, 2320, l + 650, 2420, true);
    Text(self, other, l + 24, 2210, MonitorText(str_output_device::Clear_Disp_Buffer));
    Text(self, other, l + 24, 2330, MonitorText(str_output_device::Toggle_Power));
    SetFont(FNT_TEXT);

    Value left(1.0), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_mouse_check_button_pressed, left);
    if (!Truth(pressed)) return;
    // This changes the memory cells, not the monitor's own copy; the picture follows at the next
    // poll, which needs the power on.
    if (overClear) OutputDevice_ClearDisplayBuffer(self, other);
    if (overToggle) SetOwnBool(self, row_on, !OwnTruth(self, row_on));
}

}  // namespace game
