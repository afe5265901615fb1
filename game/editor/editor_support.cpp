/*
 * Connects the editor's C++ code with the script world: it finds the editor's objects, reads and
 * writes the cells of the code pane's block array, and wraps built-ins and scripts as typed calls.
 * Arguments are put into Value locals, pointers to them go to the runner, and the answer is
 * converted back to a bool, a number or a Value. Nothing is cached here, so objects and globals
 * are looked up again at each call.
 */
#include "game/editor/editor_support.h"

#include <cmath>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/script/builtin_table.h"

namespace game::editor {

Value CodePane() { return qwl::Target(static_cast<double>(OBJ_BLOCKS_FRAME)); }
Value Controller() { return qwl::Target(static_cast<double>(OBJ_CON)); }
Value ConPanel(const OVCVarRow& row) { return qwl::Get(Controller(), row); }

namespace {

// Turns a script number into an array index. 12.9 gives 12 and -0.5 gives 0; 1e12 is held at 2e9,
// which still fits an int32_t, and NaN or an infinity gives -1.
int32_t CellIndex(double address)
{
    return std::isfinite(address) ? static_cast<int32_t>(std::trunc(std::fmax(std::fmin(address, 2e9), -2e9))) : -1;
}

}  // namespace

// Makes no bounds check of its own; destroy_block, for one, tests the address against the array's
// length before it calls this.
Value Cell(double address)
{
    Value pane = CodePane();
    Value cell;
    Variable_GetOnValue(pane.get(), row_blocks_array.id, CellIndex(address), cell.get(), false, false);
    return cell;
}

void SetCell(double address, const Value& value)
{
    Value pane = CodePane();
    Value stored(value);
    Variable_SetOnValue(pane.get(), row_blocks_array.id, CellIndex(address), stored.get());
}

// A cell holds either a block's instance or the number 0, which is what destroy_block writes to
// empty one.
bool IsEmpty(const Value& cell)
{
    const Value zero(0.0);
    return RValue_Equals(cell.get(), zero.get());
}

// Tests against the fixed memory size, not the array's length, so a cell the array has grown by
// past the end of memory is outside. NaN fails both comparisons.
bool InMemory(double address) { return address >= 0 && address <= kMemoryCells - 1; }

double Number(const Value& value) { return RValue_AsReal(value.get()); }
bool Truth(const Value& value) { return RValue_ToBool(value.get()); }

bool SameText(const Value& value, GameStringUnit unit, int32_t text)
{
    // The kind is tested first, so a number or undefined is simply a mismatch and is not compared
    // with the text.
    return RValue_Kind(value.get()) == VALUE_STRING && RValue_Equals(value.get(), &GameString(unit, text));
}

Value Text(GameStringUnit unit, int32_t text) { return Value(GameString(unit, text)); }

// Keeps the number as an integer: as a double, 9007199254740993 would be rounded to
// 9007199254740992.
Value Int64(int64_t number)
{
    Value value;
    RValue_AssignInt64(value.get(), number);
    return value;
}

// For built-ins called by name instead of through a link row. The table is searched at each call,
// and a name it does not hold is reported through Error_Show.
RValue* CallNamed(CInstance* self, CInstance* other, RValue* result, const char* name, int32_t argc, RValue** args)
{
    int32_t index = -1;
    if (!Builtin_Find(name, &index)) Error_Show("%s is not a built-in function", name);
    return Builtin_Call(self, other, result, argc, index, args);
}

// Does not touch the cell that held the instance, so the caller must empty it, as destroy_block
// does with SetCell right afterwards.
void DestroyInstance(CInstance* self, CInstance* other, const Value& instance)
{
    Value target(instance), ignored;
    RValue* args[] = {target.get()};
    CallNamed(self, other, ignored.get(), "instance_destroy", 1, args);
}

void PlaySound(CInstance* self, CInstance* other, EditorSound sound)
{
    // The enum's value is the sound's index. The gain comes from the global vol at the moment of
    // the call, so a changed volume applies from the next sound on.
    Value index(static_cast<double>(sound)), priority(1.0), loop(false), gain = qwl::Global(row_vol), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_audio_play_sound, index, priority, loop, gain);
}

Value String(CInstance* self, CInstance* other, const Value& value)
{
    Value argument(value), text;
    qwl::CallBuiltin(self, other, text.get(), ref_string, argument);
    return text;
}

Value NewArray(CInstance* self, CInstance* other, Value* elements, int32_t count)
{
    // Room for 16 elements: count must not exceed that. The elements stay the caller's and need to
    // live only until the call returns.
    RValue* pointers[16];
    for (int32_t i = 0; i < count; ++i) pointers[i] = elements[i].get();
    Value array;
    Builtin_CallRow(self, other, array.get(), count, &ref_NewQWLArray, pointers);
    return array;
}

// Device 0 is the mouse. The position is in GUI coordinates, the same ones the Draw GUI events
// draw in, so it can be tested directly against drawn shapes.
void MouseGui(CInstance* self, CInstance* other, double* x, double* y)
{
    Value device(0.0), gx, gy;
    qwl::CallBuiltin(self, other, gx.get(), ref_device_mouse_x_to_gui, device);
    qwl::CallBuiltin(self, other, gy.get(), ref_device_mouse_y_to_gui, device);
    *x = Number(gx);
    *y = Number(gy);
}

// True only in the frame where the button goes down, whereas MouseHeld is true for as long as it
// is down. Drags start on the first and end when the second turns false. Button 1 is the left one.
bool MousePressed(CInstance* self, CInstance* other, double button)
{
    Value which(button), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_mouse_check_button_pressed, which);
    return Truth(pressed);
}

bool MouseHeld(CInstance* self, CInstance* other, double button)
{
    Value which(button), held;
    qwl::CallBuiltin(self, other, held.get(), ref_mouse_check_button, which);
    return Truth(held);
}

bool InRectangle(CInstance* self, CInstance* other, double px, double py, double x1, double y1, double x2, double y2)
{
    Value a(px), b(py), c(x1), d(y1), e(x2), f(y2), inside;
    qwl::CallBuiltin(self, other, inside.get(), ref_point_in_rectangle, a, b, c, d, e, f);
    return Truth(inside);
}

bool InTriangle(CInstance* self, CInstance* other, double px, double py, double x1, double y1, double x2, double y2,
                double x3, double y3)
{
    Value a(px), b(py), c(x1), d(y1), e(x2), f(y2), g(x3), h(y3), inside;
    qwl::CallBuiltin(self, other, inside.get(), ref_point_in_triangle, a, b, c, d, e, f, g, h);
    return Truth(inside);
}

// Calls a script's routine directly by its row, with at most 8 arguments; unused pointers stay
// null. An exception from the script is not caught here and reaches the caller, which
// destroy_block relies on to turn errors into a 0.
Value CallRow(CInstance* self, CInstance* other, int32_t row, Value* args, int32_t argc)
{
    RValue* pointers[8] = {};
    for (int32_t i = 0; i < argc; ++i) pointers[i] = args[i].get();
    Value result;
    ScriptRow_Routine(row)(self, other, result.get(), argc, pointers);
    return result;
}

}  // namespace game::editor
