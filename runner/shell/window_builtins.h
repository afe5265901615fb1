// Built-ins of the window: its handles and the clipboard. Both lists belong
// to the misc group, at two places in its order: the handles after the
// external_* rows, the clipboard after the gc_* rows.
#pragma once

// window_handle, window_device.
void WindowHandles_RegisterBuiltins();
// clipboard_has_text, clipboard_set_text, clipboard_get_text.
void Clipboard_RegisterBuiltins();
