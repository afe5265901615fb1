// The pointer over the window: the script's cursor value, the shape it
// shows, and the lock that hides it for relative motion.
#include "runner/window_base/window_cursor.h"

#include "platform/window/game_window.h"
#include "runner/window_base/window_record.h"

namespace {

// While this is true, both setters show no pointer. The script's own choice stays in
// g_Window.scriptCursor, so a lock loses nothing.
bool s_mouseLocked = false;

// A negative slot leaves the present pointer alone, and so does a cursorVisible hook that answers
// false. With the hook unset the pointer counts as visible.
void ShowCursorSlot(int32_t slot)
{
    const bool visible = g_WindowHooks.cursorVisible == nullptr || g_WindowHooks.cursorVisible();
    if (slot >= 0 && visible) Desktop_SetCursorShape(slot);
}

}  // namespace

int32_t Window_CursorSlot(int32_t value)
{
    switch (value) {
    case 0:
    case -2: return CURSOR_SHAPE_ARROW;
    case -1:
    case -5: return CURSOR_SHAPE_NONE;
    case -3: return CURSOR_SHAPE_CROSS;
    case -4: return CURSOR_SHAPE_IBEAM;
    case -6: return CURSOR_SHAPE_SIZE_NESW;
    case -7: return CURSOR_SHAPE_SIZE_NS;
    case -8: return CURSOR_SHAPE_SIZE_NWSE;
    case -9: return CURSOR_SHAPE_SIZE_WE;
    case -10: return CURSOR_SHAPE_UP_ARROW;
    case -11: return CURSOR_SHAPE_WAIT;
    case -12:
    case -21: return CURSOR_SHAPE_HAND;
    case -19: return CURSOR_SHAPE_APP_STARTING;
    case -22: return CURSOR_SHAPE_SIZE_ALL;
    // -15 falls in the range and gives the "no" shape, while 5, -20 and -23 give -1, which
    // ShowCursorSlot ignores.
    default: return value <= -13 && value >= -18 ? CURSOR_SHAPE_NO : -1;
    }
}

void Window_SetCursor(int32_t value)
{
    // Stored before the lookup and whatever its result, so Window_GetCursor returns even a value
    // that has no shape.
    g_Window.scriptCursor = value;
    ShowCursorSlot(s_mouseLocked ? CURSOR_SHAPE_NONE : Window_CursorSlot(value));
}

int32_t Window_GetCursor() { return g_Window.scriptCursor; }

void Window_SetMouseLocked(bool locked)
{
    // A repeated request ends here, so the hook is called on changes only.
    if (locked == s_mouseLocked) return;
    s_mouseLocked = locked;
    if (g_WindowHooks.lockMouse != nullptr) g_WindowHooks.lockMouse(locked);
    // Unlocking works the shape out afresh from the stored value, so a cursor set during the lock
    // appears now.
    ShowCursorSlot(locked ? CURSOR_SHAPE_NONE : Window_CursorSlot(g_Window.scriptCursor));
}

bool Window_GetMouseLocked() { return s_mouseLocked; }
