// Debug messages: one line of game text on the output console, also queued
// for the debugger link.
#pragma once

#include "runner/core/routines.h"

struct RValue;

// Writes a value as one line on g_OutputConsole: a string's text as it is,
// any other value's text form. A text of more than 1024 characters goes out
// in pieces of 1023 characters, the rest ending the line. Unless the game
// header's debug byte is set, the text is also queued as a debugger event.
void DebugMessage_Write(const RValue* value);

// Receives each debug message as well (tests watch the messages with it).
// Null: none.
using DebugMessageLinkHook = void (*)(const char* text);
void DebugMessage_SetLinkHook(DebugMessageLinkHook hook);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_ShowDebugMessage(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowDebugMessageExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
