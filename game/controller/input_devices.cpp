// The input device ports panel `input_devices`: a tall panel in the room
// with its caption turned along the long side, and in the GUI layer the
// port editor listing each port with its device's name and live value.
#include "game/controller/device_editor.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

namespace {

constexpr double kRowHeight = 120;

Value PortsText(int32_t index) { return Value(GameString(STRINGS_INPUT_DEVICES, index)); }

Value Concat(CInstance* self, CInstance* other, const Value& a, const Value& b)
{
    Value first(a), second(b), joined;
    qwl::CallBuiltin(self, other, joined.get(), ref_string_concat, first, second);
    return joined;
}

Value AsText(CInstance* self, CInstance* other, const Value& value)
{
    Value shown(value), text;
    qwl::CallBuiltin(self, other, text.get(), ref_string, shown);
    return text;
}

}  // namespace

void qwl_Object_input_devices_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_input_devices_PreCreate_0");
    Inherited(self, other);
    SetOwn(self, row_max_width, 2048);
    SetOwn(self, row_max_height, 4000);
}

void qwl_Object_input_devices_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_input_devices_Create_0");
    SetOwnBool(self, row_editor_open, false);
    // A literal: the editor lists port 0 then port 1 whatever order the map keeps.
    Value zero(0.0), one(1.0), ports;
    qwl::CallBuiltin(self, other, ports.get(), ref_NewQWLArray, zero, one);
    qwl::StoreMember(self, row_in_ports, ports);
    Inherited(self, other);
    SetOwn(self, row_width, 400);
    SetOwn(self, row_height, 2000);
}

// The click test does not ask whether the pointer is over the code pane.
void qwl_Object_input_devices_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_input_devices_Step_0");
    Inherited(self, other);
    device_editor::OpenOrClose(self, other, false, editor::Text(STRINGS_INPUT_DEVICES, str_input_devices::empty));
}

void qwl_Object_input_devices_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_input_devices_Draw_0");
    Inherited(self, other);
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    const double w = Own(self, row_width), h = Own(self, row_height);
    SetColour(0);
    Rect(x + 8, y + h / 3, x + w / 3 + 8, y + h);
    SetColour(GlobalNumber(row_intelLight));
    SetFont(FNT_TEXT);
    TextTransformed(self, other, x + 8, y + 0.9 * h, PortsText(str_input_devices::Input_Device_Ports), 2 * h / 2000,
                    2 * w / 400, 90);
}

// Sets no font nor alignment: the texts take those in force.
void qwl_Object_input_devices_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_input_devices_Draw_64");
    if (!OwnTruth(self, row_editor_open)) return;
    const device_editor::Box box = device_editor::Place();
    const double l = box.left;
    device_editor::DrawFrame(self, other, box, AsText(self, other, Value(*qwl::Member(self, row_component_label))));

    Value ports(*qwl::Member(self, row_in_ports));
    const int32_t count = RValue_HoldsArrayRecord(ports.get()) ? RefArray_Length(ports->arr) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Value port(*RValue_ArrayElement(ports.get(), i));
        Value map = qwl::Global(row_port_to_in_devices), key(port), record;
        qwl::CallBuiltin(self, other, record.get(), ref_ds_map_find_value, map, key);
        const double top = 1086 + kRowHeight * i;
        SetColour(GlobalNumber(row_intelLight));
        Text(self, other, l + 54, top,
             Concat(self, other, PortsText(str_input_devices::Port), AsText(self, other, port)));
        // A port without a device record shows no device line.
        if (RValue_Kind(record.get()) != VALUE_OBJECT) continue;
        SetColour(kWhite);
        const Value name = qwl::Get(record, row_name);
        const Value value = AsText(self, other, qwl::Get(record, row_value));
        Text(self, other, l + 20, top + 60,
             Concat(self, other, Concat(self, other, name, PortsText(str_input_devices::colon_space)), value));
    }
}

}  // namespace game
