// The keyboard and mouse events raised on instances each step, from the
// current input set.
#include "runner/input/input_events.h"

#include "platform/window/game_window.h"
#include "runner/debug/debug_overlay.h"
#include "runner/input/input_devices.h"
#include "runner/input/io_state.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/step_phases_internal.h"
#include "runner/window_base/window_record.h"

namespace {

// The mouse's point in the room for this step.
float s_mouseX = 0.0f;
float s_mouseY = 0.0f;

// Both raise helpers go through StepPhase_ForEachListed and differ only in the test before the
// event: this one has none, RaiseUnderMouse asks for a hit at the mouse's point.
void RaiseOnAll(int32_t type, int32_t subtype)
{
    // The post-increment gives this raise the old value and leaves the counter one higher, so the
    // next raise gets a serial of its own.
    const uint64_t serial = g_EventSerial++;
    StepPhase_ForEachListed(type, subtype, serial, [type, subtype](CInstance* instance) {
        Instance_PerformEvent(instance, instance, type, subtype);
    });
}

void RaiseUnderMouse(int32_t subtype)
{
    const uint64_t serial = g_EventSerial++;
    StepPhase_ForEachListed(EVENT_MOUSE, subtype, serial, [subtype](CInstance* instance) {
        // The hit test runs as the walk reaches the instance, so its place at that moment decides,
        // not its place when the raise began.
        if (Instance_CollisionPoint(instance, s_mouseX, s_mouseY, true))
            Instance_PerformEvent(instance, instance, EVENT_MOUSE, subtype);
    });
}

// Low two bits: the last test (1 inside, 2 outside); the next two: what changed at it.
void TestMouseOver(CInstance* instance)
{
    const int32_t inside = Instance_CollisionPoint(instance, s_mouseX, s_mouseY, true) ? 1 : 2;
    // From outside (2) to inside (1) the change is 2 ^ 1 = 3 and the field becomes 3 << 2 | 1 =
    // 13; staying inside gives 1 ^ 1 = 0 and a field of 1.
    const int32_t changed = (instance->m_nMouseOver & 3) ^ inside;
    instance->m_nMouseOver = static_cast<int16_t>(changed << 2 | inside);
}

bool ObjectHasMouseEnter(const CInstance* instance)
{
    return Object_FindEvent(Object_Get(instance->i_objectindex), EVENT_MOUSE, MOUSE_EVENT_ENTER) != nullptr;
}

void HandleMouseEnterAndLeave()
{
    // An instance of an object with both events is tested once, in the first walk.
    const uint64_t serial = g_EventSerial;
    StepPhase_ForEachListed(EVENT_MOUSE, MOUSE_EVENT_ENTER, serial, TestMouseOver);
    StepPhase_ForEachListed(EVENT_MOUSE, MOUSE_EVENT_LEAVE, serial, [](CInstance* instance) {
        // A second test in the same step would compare the new state with itself, store a change
        // of 0 and wipe out the crossing before the raises below read it.
        if (!ObjectHasMouseEnter(instance)) TestMouseOver(instance);
    });
    // Each raise is a pass of its own.
    constexpr int32_t kRaises[2][2] = {{MOUSE_EVENT_ENTER, 1}, {MOUSE_EVENT_LEAVE, 2}};
    for (const auto& raise : kRaises) {
        const int32_t subtype = raise[0];
        const int32_t state = raise[1];
        const uint64_t pass = g_EventSerial++;
        StepPhase_ForEachListed(EVENT_MOUSE, subtype, pass, [subtype, state](CInstance* instance) {
            const int32_t over = instance->m_nMouseOver;
            // Both halves are needed: 13 has change bits 3, which match Enter and Leave alike, and
            // its low bits of 1 pick Enter.
            if (((over >> 2) & state) != 0 && (over & 3) == state)
                Instance_PerformEvent(instance, instance, EVENT_MOUSE, subtype);
        });
    }
}

bool WindowVisible()
{
    // A run without a window (a test driving the phases) counts as visible.
    return g_WindowHandle == nullptr || GameWindow_IsShown(g_WindowHandle);
}

}  // namespace

void HandleKeyboard()
{
    if (DebugOverlay_WantsKeyboard()) return;
    // The three flags start from the input set's own and the loop can only turn them on.
    bool anyPressed = IO_AnyKeyPressedFlag();
    bool anyHeld = IO_AnyKeyHeldFlag() || anyPressed;
    bool anyReleased = IO_AnyKeyReleasedFlag();
    // Codes below 8 are mouse buttons and other non-keys.
    for (int32_t key = 8; key < IO_KEY_COUNT; ++key) {
        const bool pressed = IO_KeyPressed(key);
        // A key pressed and let go within one step is no longer down, yet still gets its Keyboard
        // event through the pressed flag.
        if (IO_KeyDown(key) || pressed) {
            anyHeld = true;
            RaiseOnAll(EVENT_KEYBOARD, key);
        }
        if (pressed) {
            anyPressed = true;
            RaiseOnAll(EVENT_KEY_PRESS, key);
        }
        if (IO_KeyReleased(key)) {
            RaiseOnAll(EVENT_KEY_RELEASE, key);
            anyReleased = true;
        }
    }
    // After the single keys, each type is raised once more, as any key (1) or no key (0), so one
    // of the two comes every step.
    RaiseOnAll(EVENT_KEYBOARD, anyHeld ? 1 : 0);
    RaiseOnAll(EVENT_KEY_PRESS, anyPressed ? 1 : 0);
    RaiseOnAll(EVENT_KEY_RELEASE, anyReleased ? 1 : 0);
}

void HandleMouse()
{
    // Leaving here also skips the gestures and the enter and leave tests, so m_nMouseOver keeps
    // its last state and a crossing made meanwhile shows at the next step handled.
    if (!WindowVisible() || DebugOverlay_WantsMouse()) return;
    Gesture_Update();
    s_mouseX = static_cast<float>(Window_GetDeviceMouseX(0));
    s_mouseY = static_cast<float>(Window_GetDeviceMouseY(0));
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_MouseButtonPressed(button, 0)) continue;
        // For button 2 this is 4 + 2 - 1 = 5, right pressed, and the global one below is 53 + 2 -
        // 1 = 54.
        RaiseUnderMouse(MOUSE_EVENT_LEFT_PRESSED + button - 1);
        RaiseOnAll(EVENT_MOUSE, MOUSE_EVENT_ANY_PRESSED);
        RaiseOnAll(EVENT_MOUSE, MOUSE_EVENT_GLOBAL_LEFT_PRESSED + button - 1);
    }
    bool anyHeld = false;
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_MouseButtonDown(button, 0) && !IO_MouseButtonPressed(button, 0)) continue;
        anyHeld = true;
        RaiseUnderMouse(MOUSE_EVENT_LEFT_BUTTON + button - 1);
        RaiseOnAll(EVENT_MOUSE, MOUSE_EVENT_GLOBAL_LEFT_BUTTON + button - 1);
    }
    if (!anyHeld) RaiseUnderMouse(MOUSE_EVENT_NO_BUTTON);
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_MouseButtonReleased(button, 0)) continue;
        RaiseUnderMouse(MOUSE_EVENT_LEFT_RELEASED + button - 1);
        RaiseOnAll(EVENT_MOUSE, MOUSE_EVENT_ANY_RELEASED);
        RaiseOnAll(EVENT_MOUSE, MOUSE_EVENT_GLOBAL_LEFT_RELEASED + button - 1);
    }
    // Tested after the button events, so an instance they moved is judged at its new place.
    HandleMouseEnterAndLeave();
    if (IO_MouseWheelUp(0)) RaiseOnAll(EVENT_MOUSE, MOUSE_EVENT_WHEEL_UP);
    if (IO_MouseWheelDown(0)) RaiseOnAll(EVENT_MOUSE, MOUSE_EVENT_WHEEL_DOWN);
}
