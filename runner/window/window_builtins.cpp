/*
 * Answers script calls about the window's native handles, its keyboard focus and the clipboard, by
 * asking the platform layer afresh at the moment of the call and keeping nothing between calls.
 */
#include "runner/window/window_builtins.h"

#include <string>

#include "platform/window/clipboard.h"
#include "platform/window/game_window.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gr_device.h"
#include "runner/script/builtin_table.h"
#include "runner/window_base/window_record.h"

namespace {

// Fills payload, flags and kind together, so a null pointer still reaches the script as a
// VALUE_PTR and not as a number.
void InitPointer(RValue& result, void* pointer)
{
    result.ptr = pointer;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

}  // namespace

// Before a window exists, or after it is destroyed, the answer is a null pointer.
void F_WindowHandle(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    InitPointer(result, g_WindowHandle != nullptr ? GameWindow_NativeHandle(g_WindowHandle) : nullptr);
}

void F_WindowDevice(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { InitPointer(result, GR_D3D_Device); }

void F_WindowHasFocus(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Window_HasFocus() ? 1.0 : 0.0);
}

void F_ClipboardHasText(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Clipboard_HasText() ? 1.0 : 0.0);
}

void F_ClipboardSetText(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Other kinds are not converted: the number 5 gives 0 and leaves the clipboard as it was.
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        RValue_InitReal(&result, 0.0);
        return;
    }
    Clipboard_SetText(RValue_GetStringOrEmpty(&args[0]));
}

void F_ClipboardGetText(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The named string keeps the characters valid while RValue_InitString reads them.
    const std::string text = Clipboard_GetText();
    RValue_InitString(&result, text.c_str());
}
