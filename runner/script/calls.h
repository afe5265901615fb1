// Calls from compiled code: built-ins by table index and method values.
#pragma once

#include <cstdint>

class CInstance;
struct OVCVarRow;
struct RValue;

// Calls row `index` of the built-in table. The arguments are copied bit for
// bit into one contiguous array; the result is released first. An index that
// names no row (a name the link step could not find) is reported, not called.
RValue* Builtin_Call(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t index, RValue** args);
// The same through the link row, so a missing function is reported by name.
RValue* Builtin_CallRow(CInstance* self, CInstance* other, RValue* result, int32_t argc, const OVCVarRow* row,
                        RValue** args);

// The function id a script reference names: its index is the id itself, a
// built-in below 100000 and script i at 100000 + i (as method_get_index
// makes it).
int32_t ScriptRef_FunctionId(const RValue* reference);

// Calls a method, or a function id (a number or a script reference).
RValue* Method_Call(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue* callee, RValue** args);
