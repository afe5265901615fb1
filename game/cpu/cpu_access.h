// What the processor's scripts share: reading and writing the machine's
// state held by the controller, the panels, the RAM grid and the System
// pane, the animations they request, and the error guard of an instruction.
#pragma once

#include <cstdint>
#include <string>

#include "game/names/game_assets.h"
#include "game/names/game_strings.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_exception.h"

namespace game::cpu {

using qwl::Value;

inline Value Argument(int32_t argc, RValue** args, int32_t index)
{
    return index < argc && args[index] != nullptr ? Value(*args[index]) : Value();
}

inline Value LiveText(int32_t index) { return Value(GameString(STRINGS_LIVE_SYSTEM, index)); }
// The fetched block's opcode key equals the text of the live_system unit.
bool KeyIs(const Value& key, int32_t text);
// The same for a key text of the code's own: texts equal byte for byte.
bool KeyEquals(const Value& key, const char* text);

// A variable of the controller (self of every instruction script).
inline Value Con(CInstance* self, const OVCVarRow& row) { return Value(*qwl::Member(self, row)); }
inline void SetCon(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }

// target.row and target.row := value, through the runtime's variable access
// (a number names an object index; no instance raises a script error).
inline Value Field(const Value& target, const OVCVarRow& row) { return qwl::Get(target, row); }
inline void SetField(const Value& target, const OVCVarRow& row, const Value& value) { qwl::Set(target, row, value); }
double FieldNumber(const Value& target, const OVCVarRow& row);

inline Value ObjectTarget(GameObject object) { return qwl::Target(static_cast<double>(object)); }

// An instance or struct, as opposed to a number or undefined.
bool IsHolder(const Value& value);
// The runtime's `value = 0` (numbers within the tolerance; anything not comparable is not 0).
bool IsZero(const Value& value);
bool IsNumber(const Value& value, double number);
// An object index as `object_index` reads it (an object reference) or as a
// number, compared with the object's index; anything else is no object.
bool IsObject(const Value& value, GameObject object);

// EIP (con.eip.value).
double Eip(CInstance* self);
void SetEip(CInstance* self, CInstance* other, double eip);  // value, then the panel's bits

// blocks_frame.blocks_array[address]: the index as a 32-bit integer, outside
// the array a script error.
Value BlockAt(double address);
// The same for a cell that must hold a block: an empty one is a script error
// naming the reader and the address.
Value OccupiedBlock(double address, const char* reader);

// show_debug_message(value).
void Debug(CInstance* self, CInstance* other, const Value& value);
// string(value).
Value Text(CInstance* self, CInstance* other, const Value& value);

// program_frame.errorlog_string := text, with running := false.
void StopWithLog(CInstance* self, const Value& text);
// program_frame.errorlog_string += text.
void AppendLog(const Value& text);

// highlight_component(target) and pulse_from_to(origin, endpoint).
void Highlight(CInstance* self, CInstance* other, const Value& target);
void Pulse(CInstance* self, CInstance* other, const Value& origin, const Value& endpoint);
// With the panel as self: update_register_data(value).
void RefreshRegister(CInstance* self, CInstance* other, const Value& panel);

// alu_calculate(a, b, operation, update_flags), update_flags undefined unless given.
Value AluCalculate(CInstance* self, CInstance* other, const Value& a, const Value& b, double operation,
                   const Value& updateFlags = Value());

// The guard of an instruction script: a script error in body ends it and
// goes to the handler with the caught value; other errors pass.
template <typename Body, typename Handler>
void Guarded(Body body, Handler handler)
{
    try {
        body();
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        handler(caught.Get());
    }
}

}  // namespace game::cpu
