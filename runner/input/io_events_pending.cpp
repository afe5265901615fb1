// Stands in for the input layer's event entry points until it is built:
// each records what it was given in InputPending_Record and changes nothing else.
#include "runner/shell/window_input_services.h"

namespace {

// The single record behind all entries; InputPending_Record hands it out by reference, so its
// caller can change or clear it as well.
InputPendingRecord s_record;

void LogKey(int32_t entry)
{
    // Keeps the last 16 entries, oldest first: when full, the others move down one place, the
    // count drops to 15 and the new entry goes in at index 15.
    if (s_record.keyLogCount == 16) {
        for (int i = 1; i < 16; ++i) s_record.keyLog[i - 1] = s_record.keyLog[i];
        --s_record.keyLogCount;
    }
    s_record.keyLog[s_record.keyLogCount++] = entry;
}

// Button and wheel events share these fields. The wheel passes button 0 and screen coordinates, so
// what lastX and lastY mean depends on the event before.
void Mouse(int32_t button, int32_t x, int32_t y)
{
    s_record.lastButton = button;
    s_record.lastX = x;
    s_record.lastY = y;
}

}  // namespace

InputPendingRecord& InputPending_Record() { return s_record; }

void IO_KeyDownEvent(int32_t key, uint32_t modifiers, bool wasDownBefore)
{
    ++s_record.keyDowns;
    s_record.lastKey = key;
    s_record.lastModifiers = modifiers;
    s_record.lastWasDown = wasDownBefore;
    LogKey(key);
}

void IO_KeyUpEvent(int32_t key, uint32_t modifiers)
{
    ++s_record.keyUps;
    s_record.lastKey = key;
    s_record.lastModifiers = modifiers;
    // Negated to tell a release from a press: key 65 pressed and let go logs 65, then -65.
    LogKey(-key);
}

void IO_CharEvent(uint32_t character)
{
    ++s_record.chars;
    s_record.lastChar = character;
}

void IO_MouseDownEvent(int32_t button, int32_t x, int32_t y)
{
    ++s_record.mouseDowns;
    Mouse(button, x, y);
}

void IO_MouseUpEvent(int32_t button, int32_t x, int32_t y)
{
    ++s_record.mouseUps;
    Mouse(button, x, y);
}

void IO_MouseWheelUpEvent(uint32_t modifiers, int32_t screenX, int32_t screenY, bool* handled)
{
    ++s_record.wheelUps;
    s_record.lastModifiers = modifiers;
    Mouse(0, screenX, screenY);
    // The event is reported as handled when the caller gave a place for the answer.
    if (handled != nullptr) *handled = true;
}

void IO_MouseWheelDownEvent(uint32_t modifiers, int32_t screenX, int32_t screenY, bool* handled)
{
    ++s_record.wheelDowns;
    s_record.lastModifiers = modifiers;
    Mouse(0, screenX, screenY);
    if (handled != nullptr) *handled = true;
}

void IO_ClearKeyboardState() { ++s_record.keyboardClears; }
void IO_ClearMouseState(int32_t /*device*/) { ++s_record.mouseClears; }

void IO_SetMousePosition(int32_t x, int32_t y)
{
    // Kept apart from lastX and lastY, which belong to the events.
    s_record.mouseX = x;
    s_record.mouseY = y;
}

void IO_SetDevicePointer(int32_t /*device*/, int32_t /*x*/, int32_t /*y*/, bool /*down*/) {}
void PauseEvent_Register() { ++s_record.pauses; }
void Gamepad_CreateSlots() {}
void DirectInput_Init() {}
// Of the gamepad and DirectInput entries, this is the one that counts its calls.
void Joystick_PollConnected() { ++s_record.deviceScans; }
void XInput_RefreshPads() {}
void DirectInput_EnumerateDevices() {}
bool Input_DirectInputDisabled() { return false; }
