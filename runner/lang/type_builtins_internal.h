// What the type built-in files share.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

namespace type_builtins {

// Argument i, or undefined when the call passed fewer: calls pass exactly the
// arguments given, whatever the row declares.
const RValue* ArgumentOr(int32_t argc, const RValue* args, int32_t i);

// The caller of a built-in has left the result undefined.
inline void SetBool(RValue& result, bool flag) { RValue_InitBool(&result, flag); }

// The object an object value holds, or null for any other value.
inline OVObjectBase* HeldObject(const RValue* value)
{
    return RValue_Kind(value) == VALUE_OBJECT ? value->obj : nullptr;
}

// A script reference holds a script index, or a whole function id when its
// index is 100000 or more, as the script built-ins read one; a reference of
// type script never names a built-in.
int32_t ScriptReferenceId(const RValue* reference);

// 0 to the built-in count - 1, or 100000 + i with script i existing.
bool FunctionId_IsValid(int32_t id);

}  // namespace type_builtins
