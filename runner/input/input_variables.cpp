// The mouse and keyboard rows of the built-in variable table: the state of
// device 0.
#include "runner/input/input_variables.h"

#include "runner/core/string/utf8.h"
#include "runner/core/value/value.h"
#include "runner/input/io_state.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;
using namespace global_variables;

namespace {

// The mouse rows below read and write this device; the keyboard values are not kept per device.
constexpr int32_t kVariablesDevice = 0;

bool GetMouseX(CInstance*, int32_t, RValue* out) { return Real(out, Window_GetDeviceMouseX(kVariablesDevice)); }
bool GetMouseY(CInstance*, int32_t, RValue* out) { return Real(out, Window_GetDeviceMouseY(kVariablesDevice)); }
bool GetMouseButton(CInstance*, int32_t, RValue* out) { return Real(out, IO_GetMouseButton(kVariablesDevice)); }
bool SetMouseButton(CInstance*, int32_t, RValue* value)
{
    // A value that is no real button, 0 included, is dropped by IO_SetMouseButton, and the setter
    // still returns true.
    IO_SetMouseButton(IntegerRule(value), kVariablesDevice);
    return true;
}
bool GetLastButton(CInstance*, int32_t, RValue* out) { return Real(out, IO_GetMouseLastButton(kVariablesDevice)); }
bool SetLastButton(CInstance*, int32_t, RValue* value)
{
    IO_SetMouseLastButton(IntegerRule(value), kVariablesDevice);
    return true;
}
bool GetKey(CInstance*, int32_t, RValue* out) { return Real(out, IO_GetCurrentKey()); }
bool SetKey(CInstance*, int32_t, RValue* value)
{
    // Goes into the current set alone, so the value lasts until the next step copies the pending
    // key over it; a key out of range changes nothing.
    IO_SetCurrentKey(IntegerRule(value));
    return true;
}
bool GetLastKey(CInstance*, int32_t, RValue* out) { return Real(out, IO_GetLastKey()); }
bool SetLastKey(CInstance*, int32_t, RValue* value)
{
    // Unlike keyboard_key this is stored without a range check and in the pending set too, so it
    // outlives the next step's copy.
    IO_SetLastKey(IntegerRule(value));
    return true;
}

bool GetLastChar(CInstance*, int32_t, RValue* out)
{
    // A UTF-8 character takes at most four bytes, so the zeroed rest of the array ends the text.
    char text[8] = {};
    char* cursor = text;
    UTF8_Encode(&cursor, static_cast<uint32_t>(IO_GetLastChar()));
    return String(out, text);
}
// The first character of the text, whatever its length in bytes; an empty
// text gives 0 and other kinds change nothing.
bool SetLastChar(CInstance*, int32_t, RValue* value)
{
    if (RValue_Kind(value) != VALUE_STRING) return true;
    const char* text = RValue_GetStringOrEmpty(value);
    // Decoded as a whole character, not as a byte: the two bytes C3 A9 give 233.
    IO_SetLastChar(*text == '\0' ? 0 : static_cast<int32_t>(UTF8_Decode(text)));
    return true;
}

bool GetTypedText(CInstance*, int32_t, RValue* out) { return String(out, IO_GetKeyboardString()); }
bool SetTypedText(CInstance*, int32_t, RValue* value)
{
    // A value that is not a string passes null and so empties the text, where SetLastChar would
    // leave its value alone.
    IO_SetKeyboardString(RValue_Kind(value) == VALUE_STRING ? RValue_GetStringOrEmpty(value) : nullptr);
    return true;
}

// A null in the third column means there is no setter, as for the mouse position.
constexpr GlobalVariableRow kInputRows[] = {
    {"mouse_x", GetMouseX, nullptr},
    {"mouse_y", GetMouseY, nullptr},
    {"mouse_button", GetMouseButton, SetMouseButton},
    {"mouse_lastbutton", GetLastButton, SetLastButton},
    {"keyboard_key", GetKey, SetKey},
    {"keyboard_lastkey", GetLastKey, SetLastKey},
    {"keyboard_lastchar", GetLastChar, SetLastChar},
    {"keyboard_string", GetTypedText, SetTypedText},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const GlobalVariableRow> Input_GlobalVariableRows() { return kInputRows; }
