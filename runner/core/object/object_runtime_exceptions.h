// Script exceptions of the object runtime: the value being thrown, the
// search for a handler, and error structs.
//
// A thrown value is handed to the bytecode machine's innermost `try` when one
// exists. Otherwise a runtime-error struct (class "OVQWLException") goes on as
// the native exception OVQWLException, which compiled code's try/catch and
// the runner's top level catch; any other value is reported as having no
// handler. Compiled code throws and catches through qwl::Throw and
// qwl::Caught (compiled_code.h).
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;

// The value being thrown: a counted copy, kept until the next throw. Objects
// and arrays it holds stay reachable for the collector meanwhile.
const RValue* JS_ThrownValue();
// Set by a throw, cleared when a catch finishes.
bool JS_ExceptionInFlight();
// Set while a bytecode handler has taken an exception and its machine must
// resume there. The machine asks after every instruction, so the flag is read
// inline.
extern bool g_JSExceptionPending;
inline bool JS_ExceptionPending() { return g_JSExceptionPending; }
void JS_SetExceptionPending(bool pending);
// What `@@finish_catch@@` does: clears in flight and the handler target.
void JS_FinishCatch();

// Stores the value as the thrown value and sets in flight; the old one is released.
void JS_SetThrownValue(const RValue* value);
// Throws the thrown value. Returns only when a bytecode handler took it, or
// when the report of a value without handler returned (errors suppressed).
void JS_Throw();
// JS_SetThrownValue, then JS_Throw.
void JS_ThrowValue(const RValue* value);
// Builds a "ReferenceError" with the message and throws it.
void JS_ThrowReferenceError(const char* message);

// result (raw storage) becomes an error struct of class "Error" with the
// prototype, "message" (argument 0 as text, or empty), "name" and "callstack"
// (the script call stack, innermost first, one frame a line).
void JS_CreateError(const char* name, OVObjectBase* prototype, RValue* result, CInstance* self, CInstance* other,
                    int32_t argc, RValue* args);
// The prototype of ReferenceErrors, made on first use and rooted.
OVObjectBase* JS_GetReferenceErrorPrototype();
