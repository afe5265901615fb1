// Built-ins of the window: its handles and the clipboard. Both lists belong
// to the misc group, at two places in its order: the handles after the
// external_* rows, the clipboard after the gc_* rows.
#pragma once

#include "runner/core/routines.h"

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_WindowHandle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowDevice(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// window_has_focus: 1 while the game window has the keyboard focus.
void F_WindowHasFocus(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ClipboardHasText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ClipboardSetText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ClipboardGetText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
