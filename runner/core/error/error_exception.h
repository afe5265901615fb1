// The script exception's value, and the end of the game when nobody caught it.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CInstance;
struct OVQWLException;

// The function given to exception_unhandled_handler; undefined when none.
extern RValue g_UnhandledExceptionHandler;

// Builds the exception struct into result (raw storage): class
// "OVQWLException", a prototype of its own, and the members "message",
// "longMessage", "script", "line" and "stacktrace" (the stack texts, innermost
// first). The stack texts are freed and their slots nulled. self and other
// are the code's instances, which the struct does not keep.
void OVQWLException_Create(RValue* result, CInstance* self, CInstance* other, const char* message,
                           const char* longMessage, const char* script, int32_t line, char** stackTexts, int32_t count);

// The "message" member of a caught exception; "" when it has none.
const char* OVQWLException_GetMessage(const OVQWLException& exception);
// A member of an exception struct by name, or null.
RValue* OVQWLException_Member(const RValue* value, const char* name);

// Reports an exception nobody caught and ends the process: with the game's
// handler's result when one is set, else with 1 after showing the
// '#'-framed long message and the call stack.
[[noreturn]] void VM_UncaughtException(RValue* value);

// How that end leaves the process: std::exit, unless a host that runs
// whole games in one process (the fuzz targets) ends the run otherwise. It
// must not return.
extern void (*g_UncaughtExceptionExit)(int code);
