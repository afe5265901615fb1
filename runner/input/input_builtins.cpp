// keyboard_*, mouse_* and io_clear.
#include "runner/input/input_builtins.h"

#include "platform/window/game_window.h"
#include "platform/window/key_state.h"
#include "runner/core/value/value.h"
#include "runner/input/io_state.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_record.h"

namespace {

// Answers game code's questions about keys, buttons and the wheel, and lets it clear, remap or
// synthesise input. The check rows pass a state function for down, pressed or released into
// KeyRule or ButtonRule, so the special codes for any and none mean the same in all three. The
// mouse rows go through the IO_ entry points at the end, with device 0. F_KeyboardCheckDirect
// bypasses these rules and asks the platform's key state instead.
constexpr int32_t kKeyNumLock = 144;

using KeyFlag = bool (*)(int32_t key);
using ButtonFlag = bool (*)(int32_t button, int32_t device);

// Codes 0 and 1 are questions about the whole keyboard, so they scan the table up to the first
// hit. With only key 65 down, 65 and 1 give true, 0 gives false. The range test comes before the
// call, so flag only sees codes below IO_KEY_COUNT.
bool KeyRule(KeyFlag flag, uint32_t key)
{
    if (key > 1) return key < IO_KEY_COUNT && flag(static_cast<int32_t>(key));
    bool any = false;
    for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k) any = flag(k);
    return key == 1 ? any : !any;
}

// The device is tested first, so a bad device gives false even for button 0, which asks whether no
// button is set. With button 2 held, 2 and -1 give true and 0 gives false; -2 and below are false.
bool ButtonRule(ButtonFlag flag, int32_t button, int32_t device)
{
    if (device < 0 || device >= IO_DEVICE_COUNT) return false;
    if (button >= 1) return flag(button, device);
    if (button < -1) return false;
    bool any = false;
    for (int32_t b = 1; b <= IO_BUTTON_COUNT && !any; ++b) any = flag(b, device);
    return button == -1 ? any : !any;
}

void SetFlag(RValue& result, bool value) { RValue_InitReal(&result, value ? 1.0 : 0.0); }

// The cast makes a negative code huge, so -1 becomes 4294967295 and fails KeyRule's range test
// instead of indexing below the table.
void KeyCheck(RValue& result, RValue* args, KeyFlag flag)
{
    SetFlag(result, KeyRule(flag, static_cast<uint32_t>(Arg_GetInt32(args, 0))));
}

}  // namespace

void F_KeyboardCheck(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    KeyCheck(result, args, IO_KeyDown);
}
void F_KeyboardCheckPressed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    KeyCheck(result, args, IO_KeyPressed);
}
void F_KeyboardCheckReleased(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    KeyCheck(result, args, IO_KeyReleased);
}

// Here 1 means any key from 8 to 254, so lower codes don't count towards it. Unlike in KeyRule, 0
// has no special meaning and is passed on like any other code.
void F_KeyboardCheckDirect(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t key = Arg_GetInt32(args, 0);
    bool down = false;
    if (key == 1) {
        for (int32_t k = 8; k < 255 && !down; ++k) down = Keyboard_IsKeyDown(k);
    } else {
        down = Keyboard_IsKeyDown(key);
    }
    SetFlag(result, down);
}

void F_MouseCheckButton(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    IO_MouseCheckButton(result, self, other, Arg_GetInt32(args, 0), 0);
}
void F_MouseCheckButtonPressed(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    IO_MouseCheckButtonPressed(result, self, other, Arg_GetInt32(args, 0), 0);
}
void F_MouseCheckButtonReleased(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    IO_MouseCheckButtonReleased(result, self, other, Arg_GetInt32(args, 0), 0);
}

void F_MouseWheelUp(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetFlag(result, IO_MouseWheelUp(0)); }
void F_MouseWheelDown(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetFlag(result, IO_MouseWheelDown(0));
}

void F_MouseClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t button = Arg_GetInt32(args, 0);
    // Waiting window messages are handled before the clear, so that input already queued doesn't
    // arrive afterwards and set the button again. The two clears below keep the same order.
    Runner_ProcessMessages();
    if (button != -1) {
        IO_ClearMouseButton(button, 0);
        return;
    }
    // -1 stands for every button from 1 to IO_BUTTON_COUNT, on device 0 only.
    for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b) IO_ClearMouseButton(b, 0);
}

void F_KeyboardClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t key = Arg_GetInt32(args, 0);
    Runner_ProcessMessages();
    IO_ClearKey(key);
}

void F_IoClear(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    Runner_ProcessMessages();
    IO_Clear();
}

void F_KeyboardGetMap(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, IO_MapKey(static_cast<uint32_t>(Arg_GetInt32(args, 0))));
}

// Argument 0 is the key being mapped and argument 1 goes along as its target; both become
// unsigned, as in F_KeyboardGetMap.
void F_KeyboardSetMap(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    IO_SetKeyMap(static_cast<uint32_t>(Arg_GetInt32(args, 0)), static_cast<uint32_t>(Arg_GetInt32(args, 1)));
}

void F_KeyboardUnsetMap(RValue&, CInstance*, CInstance*, int32_t, RValue*) { IO_ResetKeyMap(); }

void F_KeyboardGetNumlock(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetFlag(result, Keyboard_NumLockOn());
}

namespace {

// The key event is addressed to the game window, so without one the call does nothing.
void SynthesiseKey(int32_t key, bool down)
{
    if (g_WindowHandle != nullptr) Keyboard_SynthesiseKey(GameWindow_Id(g_WindowHandle), key, down);
}

}  // namespace

void F_KeyboardSetNumlock(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Num Lock is a toggle, so a key stroke is sent only when the state differs from the one asked
    // for. The press is followed by its release so the key isn't left held.
    if (Arg_GetBool(args, 0) == Keyboard_NumLockOn()) return;
    SynthesiseKey(kKeyNumLock, true);
    SynthesiseKey(kKeyNumLock, false);
}

// Sends only the down half; game code ends it with F_KeyboardKeyRelease.
void F_KeyboardKeyPress(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SynthesiseKey(Arg_GetInt32(args, 0), true);
}

void F_KeyboardKeyRelease(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SynthesiseKey(Arg_GetInt32(args, 0), false);
}

namespace {

// Kept for game code that asks; nothing in the runner reads it.
bool s_doubleClickEnabled = false;

}  // namespace

void F_DeviceMouseDbclickEnable(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Called without an argument, it leaves the setting as it was.
    if (argc > 0) s_doubleClickEnabled = Arg_GetBool(args, 0);
}

// The on-screen keyboard and the browser's input capture do not exist here.
void F_InputNothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// Uses the same rule and state function as F_KeyboardCheck, so both callers get the same answer;
// this one returns a plain bool.
bool IO_KeyboardCheck(uint32_t key) { return KeyRule(IO_KeyDown, key); }

// The instance parameters are unused. The result is written on every path, as a real 1 or 0, even
// for a device out of range.
void IO_MouseCheckButton(RValue& result, CInstance*, CInstance*, int32_t button, int32_t device)
{
    SetFlag(result, ButtonRule(IO_MouseButtonDown, button, device));
}

void IO_MouseCheckButtonPressed(RValue& result, CInstance*, CInstance*, int32_t button, int32_t device)
{
    SetFlag(result, ButtonRule(IO_MouseButtonPressed, button, device));
}

void IO_MouseCheckButtonReleased(RValue& result, CInstance*, CInstance*, int32_t button, int32_t device)
{
    SetFlag(result, ButtonRule(IO_MouseButtonReleased, button, device));
}
