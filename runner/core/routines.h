// The shapes of native code the runner calls through pointers.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// A built-in function. The caller has released the result and set it to
// undefined; the routine writes its answer there and neither frees nor keeps
// the arguments.
using BuiltinRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// A compiled script or function: arguments are an array of pointers; returns the result pointer.
using CompiledScriptRoutine = RValue* (*)(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                           RValue** args);

// A compiled event.
using CompiledEventRoutine = void (*)(CInstance* self, CInstance* other);
