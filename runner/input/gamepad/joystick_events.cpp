// The legacy joystick events of the Mouse event type, for the first two
// joysticks ("Joystick 1" and "Joystick 2"): directions by the first two
// axes (0 to 65535, centre 32768) and buttons 1 to 8, raised every step
// while they hold. Only runs where some object has such an event pay for it.
#include "platform/gamepad/pad_system.h"
#include "runner/core/command_line.h"
#include "runner/input/gamepad/gamepad_backends.h"
#include "runner/input/input_events.h"
#include "runner/input/io_devices.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/step_phases_internal.h"

namespace {

// Turns the state of the first two pads into Mouse events, once per Joystick_HandleEvents call.
// The first call that gets past the command line option searches the objects for joystick events
// and, if there are some, opens the pads; later calls read the open handles and raise one event
// per held direction or button. Joystick_PollConnected reopens the pads, and Joystick_Reset closes
// them and makes the next call search again. Flags and handles belong together: a pad is read only
// while its bit is set.
constexpr uint32_t kCheckPresence = 0x10000;
constexpr int32_t kLegacyJoysticks = 2;

// Per joystick: left, right, up, down, then button 1.
constexpr int32_t kJoystickLeft[kLegacyJoysticks] = {16, 31};
constexpr int32_t kJoystickFirstButton[kLegacyJoysticks] = {21, 36};
constexpr int32_t kJoystickButtons = 8;

// Bit 16 asks the next Joystick_HandleEvents to open the pads; it lies clear of the presence bits
// 0 and 1.
uint32_t s_joystickFlags = kCheckPresence;  // bit j: joystick j is present
bool s_joystickChecked = false;
bool s_joystickAnyObject = false;
PadHandle* s_joystickHandles[kLegacyJoysticks] = {};

bool AnyObjectHasJoystickEvents()
{
    // These must cover the subtypes raised below, or an object with just the left out one would
    // not get the pads read.
    constexpr int32_t kRanges[][2] = {{16, 19}, {21, 28}, {31, 34}, {36, 43}};
    int32_t total = 0;
    for (const auto& range : kRanges)
        for (int32_t subtype = range[0]; subtype <= range[1]; ++subtype) {
            int32_t count = 0;
            Object_GetEventList(EVENT_MOUSE, subtype, &count);
            total += count;
        }
    return total > 0;
}

void JoystickCheckPresence()
{
    for (int32_t j = 0; j < kLegacyJoysticks; ++j) {
        // The old handle goes and the bit is cleared before the tests, so a pad that has gone
        // leaves null and no bit.
        Pad_Close(s_joystickHandles[j]);
        s_joystickHandles[j] = nullptr;
        s_joystickFlags &= ~(1u << j);
        if (!PadSystem_Start() || j >= PadSystem_DeviceCount()) continue;
        s_joystickHandles[j] = Pad_Open(j, false);
        if (s_joystickHandles[j] != nullptr) s_joystickFlags |= 1u << j;
    }
}

void RaiseJoystickEvent(int32_t subtype)
{
    // Every raised subtype is a pass with a serial of its own.
    const uint64_t serial = g_EventSerial++;
    StepPhase_ForEachListed(EVENT_MOUSE, subtype, serial, [subtype](CInstance* instance) {
        Instance_PerformEvent(instance, instance, EVENT_MOUSE, subtype);
    });
}

int32_t JoystickPosition(const PadHandle* pad, int32_t axis)
{
    // The shift brings -32768 to 0 and 32767 to 65535. A missing axis reads as the centre, which
    // passes neither threshold.
    return Pad_AxisCount(pad) > axis ? Pad_Axis(pad, axis) + 32768 : 32768;
}

}  // namespace

void Joystick_HandleEvents()
{
    if (g_RunnerOptions.noDirectInput) return;
    if (!s_joystickChecked) {
        s_joystickChecked = true;
        s_joystickAnyObject = AnyObjectHasJoystickEvents();
    }
    if (!s_joystickAnyObject) return;
    if ((s_joystickFlags & kCheckPresence) != 0) {
        s_joystickFlags &= ~kCheckPresence;
        JoystickCheckPresence();
    }
    for (int32_t j = 0; j < kLegacyJoysticks; ++j) {
        const PadHandle* pad = s_joystickHandles[j];
        if ((s_joystickFlags & (1u << j)) == 0 || !Pad_IsAttached(pad)) continue;
        const int32_t x = JoystickPosition(pad, 0);
        const int32_t y = JoystickPosition(pad, 1);
        // 20000 to 44000 is the dead zone. For joystick 2, x = 50000 raises 31 + 1 = 32; a
        // diagonal raises two events.
        if (x < 20000) RaiseJoystickEvent(kJoystickLeft[j]);
        if (x > 44000) RaiseJoystickEvent(kJoystickLeft[j] + 1);
        if (y < 20000) RaiseJoystickEvent(kJoystickLeft[j] + 2);
        if (y > 44000) RaiseJoystickEvent(kJoystickLeft[j] + 3);
        const int32_t buttons = Pad_ButtonCount(pad);
        for (int32_t b = 0; b < kJoystickButtons && b < buttons; ++b)
            if (Pad_Button(pad, b)) RaiseJoystickEvent(kJoystickFirstButton[j] + b);
    }
}

void Joystick_PollConnected()
{
    // Before the first search the check bit is still set, so Joystick_HandleEvents opens the pads
    // itself.
    if (s_joystickChecked && s_joystickAnyObject) JoystickCheckPresence();
}

void Joystick_Reset()
{
    for (PadHandle*& handle : s_joystickHandles) {
        Pad_Close(handle);
        handle = nullptr;
    }
    s_joystickFlags = kCheckPresence;
    s_joystickChecked = false;
    s_joystickAnyObject = false;
}
