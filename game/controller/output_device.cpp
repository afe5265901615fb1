// The colour monitor's Create, its poll of the display buffer, its Step (tick
// counter and the editor's open/close click) and its face in the room: the
// screen, the power button and the captions.
#include "game/controller/output_device.h"

#include <cmath>

#include "game/controller/device_editor.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/gfx/draw_colour.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/script_methods.h"

namespace game {

using namespace panel;

namespace {

// Colours keep red in the lowest byte and green in the next, so pure green is 255 * 256 = 65280.
constexpr double kRed = 255;
constexpr double kGreen = 65280;

Value MonitorText(int32_t index) { return Value(GameString(STRINGS_OUTPUT_DEVICE, index)); }

// Creates a list whose sole entry sits at index 0, the mode Create sets. The return value is a
// list handle, which stays valid until the list is destroyed explicitly.
Value OneEntryList(CInstance* self, CInstance* other, int32_t text)
{
    Value list, entry = MonitorText(text), ignored;
    qwl::CallBuiltin(self, other, list.get(), ref_ds_list_create);
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_list_add, list, entry);
    return list;
}

// hex_to_dec(text, 8, false): the unsigned value of a byte text, 0 for one
// that is not hexadecimal (the "/r" of an instruction block).
double ByteValue(CInstance* self, CInstance* other, const RValue* text)
{
    Value byte(*text), bits(8.0), isSigned(false), value;
    RValue* args[] = {byte.get(), bits.get(), isSigned.get()};
    qwl_Script_hex_to_dec(self, other, value.get(), 3, args);
    return Number(value);
}

// Anything but an array counts as length 0, so the bound checks in Poll refuse to index it.
int32_t Length(const RValue* array) { return RValue_HoldsArrayRecord(array) ? RefArray_Length(array->arr) : 0; }

// A fresh display copy of 400 zeros.
void NewData(CInstance* self, CInstance* other)
{
    Value size(static_cast<double>(kDisplayBytes)), data;
    qwl::CallBuiltin(self, other, data.get(), ref_array_create, size);
    qwl::StoreMember(self, row_data, data);
}

// The poll proper: the cells from end_of_stackandheap + 1 on, one byte text
// a cell. A block's texts fill as many entries as they are; texts that would
// pass the last entry are dropped, and no cell past the end of the display
// buffer (nor of the memory array) is read. A copy that lost its 400
// entries starts again from 400 zeros.
void Poll(CInstance* self, CInstance* other)
{
    if (Length(qwl::Member(self, row_data)) != kDisplayBytes) NewData(self, other);
    const Value os = ObjectTarget(OBJ_V_OPERATING_SYSTEM);
    const double last = Number(qwl::Get(os, row_end_of_displaybuffer));
    Value cells = qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_blocks_array);
    double address = Number(qwl::Get(os, row_end_of_stackandheap)) + 1;
    int32_t i = 0;
    while (i < kDisplayBytes) {
        // The address is a double and is checked against the buffer's inclusive end and the
        // array's length before it becomes an index; a failing address yields 0 in place of a
        // cell.
        const RValue* cell = address <= last && address >= 0 && address < Length(cells.get())
                                 ? RValue_ArrayElement(cells.get(), static_cast<int32_t>(address))
                                 : nullptr;
        const Value entry = cell != nullptr ? Value(*cell) : Value(0.0);
        if (!BlockPresent(self, other, entry)) {
            // An empty cell is written as 0 rather than skipped, so a pixel whose block has gone
            // does not keep its former value.
            qwl::StoreMemberElement(self, row_data, i, Value(0.0));
            ++i;
            ++address;
            continue;
        }
        Value opcode = qwl::Get(entry, row_opcode);
        if (RValue_Kind(opcode.get()) != VALUE_STRING)
            opcode = editor::Text(STRINGS_OUTPUT_DEVICE, str_output_device::t0);
        Value blank = MonitorText(str_output_device::space), texts;
        qwl::CallBuiltin(self, other, texts.get(), ref_string_split, opcode, blank);
        // At least 1, so the walk advances even when the split gives nothing. An opcode of three
        // texts fills entries i to i + 2 and moves the address on by 3, since each text stands for
        // one cell.
        const int32_t k = Length(texts.get()) > 0 ? Length(texts.get()) : 1;
        for (int32_t b = 0; b < k; ++b) {
            // With i at 398 and four texts, entries 398 and 399 are written and the other two are
            // dropped.
            if (i + b >= kDisplayBytes) break;
            const RValue* text = RValue_ArrayElement(texts.get(), b);
            const double byte = text != nullptr ? ByteValue(self, other, text) : 0;
            qwl::StoreMemberElement(self, row_data, i + b, Value(byte));
        }
        i += k;
        address += k;
    }
}

// Goes through the stored method when there is one, which tests the power and shows the highlight
// and pulse; without it the bare Poll still refreshes the copy.
void CallPoll(CInstance* self, CInstance* other)
{
    Value method(*qwl::Member(self, row_update_output_device));
    if (RValue_Kind(method.get()) == VALUE_OBJECT)
        qwl::CallMethod(self, other, *method.get());
    else
        Poll(self, other);
}

// A display byte for the screen; a missing or non-numeric entry is a script
// error, which the Draw event catches.
double DisplayByte(CInstance* self, int32_t index)
{
    const RValue* byte = RValue_ArrayElement(const_cast<RValue*>(qwl::Member(self, row_data)), index);
    const uint32_t kind = byte != nullptr ? RValue_Kind(byte) : VALUE_UNDEFINED;
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL)
        qwl::Throw(editor::Text(STRINGS_OUTPUT_DEVICE, str_output_device::No_display_number));
    return Number(byte);
}

uint32_t Channel(double value)
{
    // A double outside the int32 range cannot be cast with a defined result, so non-finite values
    // become 0 and the rest are clamped first. 300.7 becomes 300, and a negative value wraps to a
    // large unsigned one.
    if (!std::isfinite(value)) return 0;
    return static_cast<uint32_t>(
        static_cast<int32_t>(std::trunc(std::fmax(std::fmin(value, 2147483647.0), -2147483648.0))));
}

// Entry n is drawn at row n / 10, column n % 10 from bytes 4n to 4n + 3: n = 37 uses bytes 148 to
// 151 and lands in row 3, column 7. The alpha of the last pixel drawn stays set, so the caller has
// to restore it.
void DrawScreen(CInstance* self, double x, double y, double w, double h)
{
    SetColour(0);
    Rect(x + 32, y + 32, x + w - 32, y + h - 32);
    const double pw = (w - 64) / 10, ph = (h - 64) / 10;
    for (int32_t n = 0; n < kDisplayBytes / 4; ++n) {
        const double brightness = DisplayByte(self, 4 * n + 3);
        // A dark pixel leaves the black background as it is, and its three colour bytes are not
        // checked at all.
        if (std::fabs(brightness) <= g_MathEpsilon) continue;
        const double red = DisplayByte(self, 4 * n), green = DisplayByte(self, 4 * n + 1);
        const double blue = DisplayByte(self, 4 * n + 2);
        SetAlpha(brightness / 255);
        SetColour(GR_MakeColourRGB(Channel(red), Channel(green), Channel(blue)));
        const int32_t row = n / 10, column = n % 10;
        Rect(x + 32 + column * pw, y + 32 + row * ph, x + 32 + (column + 1) * pw, y + 32 + (row + 1) * ph);
    }
}

}  // namespace

void qwl_Object_output_device_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_output_device_Create_0");
    SetOwnBool(self, row_on, false);
    SetOwn(self, row_mode, 0);
    SetOwn(self, row_tick, 0);
    NewData(self, other);
    SetOwnBool(self, row_editor_open, false);
    qwl::StoreMember(self, row_mode_to_title, OneEntryList(self, other, str_output_device::Monitor_RGBA_10x10px));
    qwl::StoreMember(self, row_mode_to_driver,
                     OneEntryList(self, other, str_output_device::Device_Driver_The_RGBA_monitor));
    Inherited(self, other);
    Value method;
    // Binds the poll routine to this instance; CallPoll later finds it through the member.
    RValue_SetNewMethod(method.get(), qwl_Script_update_output_device_at_qwl_Object_output_device_Create_0,
                        reinterpret_cast<OVObjectBase*>(self));
    qwl::StoreMember(self, row_update_output_device, method);
}

RValue* qwl_Script_update_output_device_at_qwl_Object_output_device_Create_0(CInstance* self, CInstance* other,
                                                                             RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_update_output_device@qwl_Object_output_device_Create_0");
    RValue_InitUndefined(result);
    // Switched off, the monitor keeps the bytes of its last poll and shows neither highlight nor
    // pulse.
    if (!OwnTruth(self, row_on)) return result;
    Value monitor;
    BuiltinVar_Get(self, row_id.id, ARRAY_INDEX_NO_INDEX, monitor.get());
    HighlightComponent(self, other, monitor);
    Value ram = qwl::Get(ObjectTarget(OBJ_CON), row_ram), origin(monitor), ignored;
    RValue* args[] = {origin.get(), ram.get()};
    ScriptRow_Routine(SCRIPT_PULSE_FROM_TO)(self, other, ignored.get(), 2, args);
    Poll(self, other);
    return result;
}

void qwl_Object_output_device_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_output_device_Step_0");
    Inherited(self, other);
    if (OwnTruth(self, row_on)) {
        // The counter advances only while the power is on and holds its value otherwise. Polls
        // fall on 60, 120 and so on to 960; at 999 it returns to 0 after the poll test, so the
        // next poll comes 39 + 60 = 99 ticks after the one at 960.
        SetOwn(self, row_tick, Own(self, row_tick) + 1);
        if (std::fabs(std::fmod(Own(self, row_tick), kPollTicks)) <= g_MathEpsilon) CallPoll(self, other);
        if (std::fabs(Own(self, row_tick) - kTickWrap) <= g_MathEpsilon) SetOwn(self, row_tick, 0);
    }
    device_editor::OpenOrClose(self, other, true, editor::Text(STRINGS_OUTPUT_DEVICE, str_output_device::empty));
}

void qwl_Object_output_device_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_output_device_Draw_0");
    Inherited(self, other);
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    const double w = Own(self, row_width), h = Own(self, row_height);
    const Mouse mouse = ReadMouse(self, other);
    const bool overButton = InRectangle(mouse.x, mouse.y, x, y + h - 64, x + 96, y + h - 20);
    const bool on = OwnTruth(self, row_on);

    if (on && std::fabs(Own(self, row_mode)) <= g_MathEpsilon) {
        // A bad entry in the copy ends the drawing partway. The handler logs the error and polls
        // at once, which rewrites the copy for the next frame to draw.
        try {
            DrawScreen(self, x, y, w, h);
        } catch (OVQWLException& exception) {
            qwl::Caught caught(exception);
            Value error(caught.Get()), ignored;
            qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, error);
            CallPoll(self, other);
        }
    }
    SetFont(FNT_TEXT);
    // DrawScreen may leave the alpha of its last pixel, also when it was cut short; the button and
    // captions need full opacity.
    SetAlpha(1);
    // The button names the action, not the state: red with Off while the monitor runs, green with
    // On while it is dark.
    SetColour(on ? kRed : kGreen);
    Rect(x, y + h - 64, x + 96, y + h - 20);
    SetColour(0);
    Text(self, other, x + 4, y + h - 63, MonitorText(on ? str_output_device::Off : str_output_device::On));
    SetColour(kWhite);
    if (!on) Text(self, other, x + w / 3, y + h / 2, MonitorText(str_output_device::Off));
    Text(self, other, x + w / 3, y + 6, MonitorText(str_output_device::Output_Device));
    // Toggled after the drawing, so this frame still shows the state read at the top throughout.
    if (mouse.pressed && overButton) SetOwnBool(self, row_on, !on);
}

}  // namespace game
