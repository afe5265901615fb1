// Watch and condition expressions the debugger sends: compiled bytecode with
// fix-ups for variable ids, callable indexes and return instructions, and a
// string table of its own. They run in the stopped frame (or on a scratch
// instance when no code runs) with errors suppressed: an error never reaches
// the game, it only marks the result as failed.
//
// The compiled expression, little-endian: string name; u32 code size and the
// bytecode; u32 variable count, per variable a string name, u32 use count and
// per use u32 scope, u32 offset (the low 27 bits of the word at offset + 4
// receive the variable's id); u32 function count, per function a string name,
// u32 use count and u32 offsets (the word at offset + 4 receives the callable
// index); u32 string count and the strings; u32 return count and u32 offsets
// (the word at offset - 4 becomes a return of the value on top). A string is
// u32 length with its terminator, then the text and its zero byte.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// The text a watch answers when its evaluation raised an error.
constexpr const char* kWatchFailedText = "Unable to evaluate";

// Reads one compiled expression at *cursor (advanced past it, also when it
// fails), applies its fix-ups and runs it. `failed` is set when the bytes do
// not hold a whole expression, a fix-up falls outside its code or names
// nothing, or the run raised an error; the result is then left unset. Returns
// false only when the bytes ran out, so that nothing after them can be read.
bool Debug_EvaluateExpressionAt(const uint8_t** cursor, const uint8_t* end, RValue* result, bool* failed);
// The same over a buffer holding one expression (a breakpoint's condition).
void Debug_EvaluateExpression(const uint8_t* bytes, uint32_t size, RValue* result, bool* failed);

// Self and other of a watch run while no code runs; the instance layer fills
// it. Null: such a watch runs with neither.
extern OVObjectBase* (*g_WatchScratchSelf)();
