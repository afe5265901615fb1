/*
 * Gives the instruction scripts their common access to the machine: registers, memory blocks, the
 * error log, and the highlight and pulse effects. An instruction typically finds its operand with
 * Eip and BlockAt, computes through AluCalculate, stores the result in a panel and then calls
 * RefreshRegister. The state lives in game instances: registers hang off the controller passed as
 * `self`, the cells belong to the blocks frame and the log to the program frame.
 */
#include "game/cpu/cpu_access.h"

#include <cstring>
#include <string>

#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/core/value/value_operators.h"

namespace game::cpu {

namespace {

// The routine is looked up by its script row on each call, and its result is discarded.
void CallRow(CInstance* self, CInstance* other, int32_t row, int32_t argc, RValue** args)
{
    Value ignored;
    ScriptRow_Routine(row)(self, other, ignored.get(), argc, args);
}

}  // namespace

bool KeyIs(const Value& key, int32_t text) { return RValue_Equals(key.get(), &GameString(STRINGS_LIVE_SYSTEM, text)); }

// The kind is tested first, so a key that is not a string never matches, not even an empty text.
bool KeyEquals(const Value& key, const char* text)
{
    return RValue_Kind(key.get()) == VALUE_STRING && std::strcmp(RValue_GetStringOrEmpty(key.get()), text) == 0;
}

double FieldNumber(const Value& target, const OVCVarRow& row)
{
    const Value field = Field(target, row);
    return RValue_ToReal(field.get());
}

// This looks at the value's kind only, not at whether the thing referred to still exists.
bool IsHolder(const Value& value)
{
    const uint32_t kind = RValue_Kind(value.get());
    return kind == VALUE_OBJECT || kind == VALUE_REF;
}

bool IsZero(const Value& value) { return IsNumber(value, 0); }

// Strings, undefined values and references are ruled out by kind before the comparison, so an
// instance reference is never mistaken for a marker such as 0 or -4.
bool IsNumber(const Value& value, double number)
{
    const uint32_t kind = RValue_Kind(value.get());
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) return false;
    const Value constant(number);
    return RValue_Equals(value.get(), constant.get());
}

// An object may arrive as a typed reference or as its plain index; both forms are accepted, but a
// reference of another type is not.
bool IsObject(const Value& value, GameObject object)
{
    const RValue* raw = value.get();
    if (RValue_Kind(raw) == VALUE_REF)
        return RValue_RefType(raw) == REFTYPE_OBJECT && RValue_RefIndex(raw) == static_cast<int32_t>(object);
    return IsNumber(value, static_cast<double>(object));
}

double Eip(CInstance* self) { return FieldNumber(Con(self, row_eip), row_value); }

// The field must be set before the refresh, which reads the value back from the panel.
void SetEip(CInstance* self, CInstance* other, double eip)
{
    const Value panel = Con(self, row_eip);
    SetField(panel, row_value, Value(eip));
    RefreshRegister(self, other, panel);
}

// The address is converted to a 32-bit index. If the array has no such element, the caller gets a
// default Value instead of an error.
Value BlockAt(double address)
{
    const Value index(address);
    const int32_t cell = RValue_ToInt32(index.get());
    Value cells = Field(ObjectTarget(OBJ_BLOCKS_FRAME), row_blocks_array);
    const RValue* element = RValue_ArrayElement(cells.get(), cell);
    return element != nullptr ? Value(*element) : Value();
}

// For readers that cannot go on without a block: a cell holding anything but an object or
// reference throws, naming the reader and the address.
Value OccupiedBlock(double address, const char* reader)
{
    Value block = BlockAt(address);
    if (!IsHolder(block)) {
        const std::string text =
            std::string(reader) + ": no block at address " + std::to_string(Real_TruncateToInt64(address)) + ".";
        qwl::Throw(Value(text.c_str()));
    }
    return block;
}

void Debug(CInstance* self, CInstance* other, const Value& value)
{
    Value ignored, shown(value);
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, shown);
}

Value Text(CInstance* self, CInstance* other, const Value& value)
{
    Value text, argument(value);
    qwl::CallBuiltin(self, other, text.get(), ref_string, argument);
    return text;
}

// Clears the running flag and replaces the whole log text, whereas AppendLog keeps what is there.
void StopWithLog(CInstance* self, const Value& text)
{
    SetCon(self, row_running, Value(false));
    SetField(ObjectTarget(OBJ_PROGRAM_FRAME), row_errorlog_string, text);
}

// The text is extended in a local Value, so the log changes only when it is stored back.
void AppendLog(const Value& text)
{
    const Value pane = ObjectTarget(OBJ_PROGRAM_FRAME);
    Value log = Field(pane, row_errorlog_string);
    Value added(text);
    RValue_AddAssign(log.get(), added.get());
    SetField(pane, row_errorlog_string, log);
}

void Highlight(CInstance* self, CInstance* other, const Value& target)
{
    Value argument(target);
    RValue* args[] = {argument.get()};
    CallRow(self, other, SCRIPT_HIGHLIGHT_COMPONENT, 1, args);
}

void Pulse(CInstance* self, CInstance* other, const Value& origin, const Value& endpoint)
{
    Value from(origin), to(endpoint);
    RValue* args[] = {from.get(), to.get()};
    CallRow(self, other, SCRIPT_PULSE_FROM_TO, 2, args);
}

// Inside the loop `self` is the panel, so `value` is read from the panel and the update script
// runs on it. If the target matches no instance, nothing happens.
void RefreshRegister(CInstance* self, CInstance* other, const Value& panel)
{
    qwl::WithLoop with(self, other, *panel.get());
    if (with.Runs()) do {
            Value current(*qwl::Member(self, row_value));
            RValue* args[] = {current.get()};
            CallRow(self, other, SCRIPT_UPDATE_REGISTER_DATA, 1, args);
        } while (with.Next());
}

// The flags argument is always passed on, and an undefined one counts as true. The result can
// exceed 32 bits, is 0 after an operand error and is undefined for an unknown operation code.
Value AluCalculate(CInstance* self, CInstance* other, const Value& a, const Value& b, double operation,
                   const Value& updateFlags)
{
    Value first(a), second(b), code(operation), flags(updateFlags), result;
    RValue* args[] = {first.get(), second.get(), code.get(), flags.get()};
    qwl_Script_alu_calculate(self, other, result.get(), 4, args);
    return result;
}

}  // namespace game::cpu
