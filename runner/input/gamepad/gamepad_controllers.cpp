// Slots 0-3: pads SDL knows as game controllers, in a fixed layout of 16
// buttons (d-pad 0-3, start 4, back 5, stick presses 6-7, shoulders 8-9,
// analogue triggers 10-11, A, B, X, Y 12-15) and 4 axes with up positive.
#include <algorithm>
#include <memory>

#include "platform/gamepad/pad_system.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/input/gamepad/gamepad_backends.h"
#include "runner/input/gamepad/gamepad_device.h"
#include "runner/input/gamepad/gamepad_slots.h"
#include "runner/window_base/window_record.h"

namespace {

constexpr int32_t kControllerButtons = 16;
constexpr int32_t kControllerAxes = 4;
// A bit tested in the game header's feature mask. Without it, slots 0-3 are neither scanned nor
// polled, even where the platform support runs.
constexpr uint64_t kFeatureControllers = 4;

// The devices are owned here, and the slot table holds plain pointers to them. A handle at the
// same index is non-null while a pad is open for that slot.
std::unique_ptr<GamepadDevice> s_controllerDevices[kGamepadControllerSlots];
PadHandle* s_controllerHandles[kGamepadControllerSlots] = {};

bool ControllersEnabled() { return Gamepad_IsSupported() && (g_GameHeader.featureMask & kFeatureControllers) != 0; }

// A run without a window (a test driving the steps) counts as active.
bool GameWindowActive() { return g_WindowHandle == nullptr || Window_HasFocus(); }

const char* ControllerDescription(PadKind kind)
{
    switch (kind) {
    case PadKind::Gamepad: return "XInput STANDARD GAMEPAD";
    case PadKind::Wheel: return "XInput WHEEL";
    case PadKind::ArcadeStick: return "XInput ARCADE STICK";
    case PadKind::FlightStick: return "XInput FLIGHT STICK";
    case PadKind::DancePad: return "XInput DANCE PAD";
    case PadKind::Guitar: return "XInput GUITAR";
    case PadKind::DrumKit: return "XInput DRUM KIT";
    case PadKind::ArcadePad: return "XInput ARCADE PAD";
    default: return "XInput device";
    }
}

void DisconnectController(int32_t slot)
{
    // The pad is closed but the device stays in the slot, ready for the next controller. Repeating
    // this on an empty slot posts no second event, because SetConnected compares with the old
    // state first.
    Pad_Close(s_controllerHandles[slot]);
    s_controllerHandles[slot] = nullptr;
    GamepadDevice* device = s_controllerDevices[slot].get();
    if (device == nullptr) return;
    if (device->IsConnected()) device->SetDescription("");
    device->SetConnected(false);
}

// -32768 to 32767 into -1 to 1, as ((v + 32768) / 65535 - 0.5) x 2.
float ControllerAxis(int32_t value)
{
    // The clamp matters for negated sticks: -(-32768) is 32768, one past the top. With it, -32768
    // gives exactly -1 and both 32767 and 32768 give 1.
    value = std::clamp(value, -32768, 32767);
    return static_cast<float>(((static_cast<double>(value) + 32768.0) / 65535.0 - 0.5) * 2.0);
}

uint16_t MotorSpeed(float strength)
{
    // The device keeps its strengths from 0 to 1, so the product fits 16 bits: 0 gives 0 and 1
    // gives 65535.
    return static_cast<uint16_t>(static_cast<uint32_t>(Real_TruncateToInt64(strength * 65535.0f)));
}

}  // namespace

void XInput_CreateDevices()
{
    for (int32_t slot = 0; slot < kGamepadControllerSlots; ++slot) {
        Pad_Close(s_controllerHandles[slot]);
        s_controllerHandles[slot] = nullptr;
        // This deletes any earlier device, so the slot table must be given the new pointer
        // straight after; until then it still holds the old one.
        s_controllerDevices[slot] = std::make_unique<GamepadDevice>(kControllerButtons, kControllerAxes);
        Gamepad_SetDevice(slot, s_controllerDevices[slot].get());
    }
}

bool XInput_HoldsInstance(int32_t instance)
{
    // Compares instances, not list positions, because a pad's position in the platform's list can
    // change when others come or go.
    for (PadHandle* handle : s_controllerHandles)
        if (handle != nullptr && Pad_Instance(handle) == instance) return true;
    return false;
}

void XInput_Rescan()
{
    // The first device stands for the four, which are created and deleted together. Before
    // creation and after shutdown there is nothing to fill.
    if (!ControllersEnabled() || s_controllerDevices[0] == nullptr) return;
    // Lost pads are dropped before new ones are looked for, so a slot freed here can be filled in
    // the same scan.
    for (int32_t slot = 0; slot < kGamepadControllerSlots; ++slot)
        if (!Pad_IsAttached(s_controllerHandles[slot])) DisconnectController(slot);
    const int32_t count = PadSystem_DeviceCount();
    for (int32_t index = 0; index < count; ++index) {
        // Skipping pads that are already held keeps one controller from being opened again into a
        // second slot on each scan.
        if (!PadSystem_DeviceIsController(index) || XInput_HoldsInstance(PadSystem_DeviceInstance(index))) continue;
        int32_t slot = 0;
        while (slot < kGamepadControllerSlots && s_controllerHandles[slot] != nullptr) ++slot;
        // A fifth controller waits until a slot frees.
        if (slot == kGamepadControllerSlots) break;
        PadHandle* handle = Pad_Open(index, true);
        // A pad that cannot be opened takes no slot; the scan goes on with the next one.
        if (handle == nullptr) continue;
        s_controllerHandles[slot] = handle;
        GamepadDevice* device = s_controllerDevices[slot].get();
        device->SetConnected(true);
        device->SetDescription(ControllerDescription(Pad_GetKind(handle)));
    }
}

void XInput_Poll()
{
    // While the window is inactive no update is made, so the devices keep the values of the last
    // poll and the rumble is not sent again.
    if (!ControllersEnabled() || !GameWindowActive()) return;
    float buttons[kControllerButtons];
    float axes[kControllerAxes];
    for (int32_t slot = 0; slot < kGamepadControllerSlots; ++slot) {
        GamepadDevice* device = s_controllerDevices[slot].get();
        if (device == nullptr || !device->IsConnected()) continue;
        PadControllerState state;
        // A failed read counts as an unplugged pad, so the slot is freed here without waiting for
        // a rescan.
        if (!Pad_ReadController(s_controllerHandles[slot], &state)) {
            DisconnectController(slot);
            continue;
        }
        // Bit n of the platform's button word becomes button n as 0 or 1. Entries 10 and 11 are
        // then overwritten, because the triggers are analogue.
        for (int32_t bit = 0; bit < kControllerButtons; ++bit)
            buttons[bit] = (state.buttons >> bit & 1) != 0 ? 1.0f : 0.0f;
        // Scales the trigger so that 32767 becomes 1; 8192 gives about 0.25.
        buttons[10] = static_cast<float>(state.leftTrigger) / 32767.0f;
        buttons[11] = static_cast<float>(state.rightTrigger) / 32767.0f;
        // The platform's sticks read down as positive; here up is.
        axes[0] = ControllerAxis(state.leftX);
        // Widened before the minus, so that -32768 turns into 32768 without overflow and
        // ControllerAxis can clamp it.
        axes[1] = ControllerAxis(-static_cast<int32_t>(state.leftY));
        axes[2] = ControllerAxis(state.rightX);
        axes[3] = ControllerAxis(-static_cast<int32_t>(state.rightY));
        device->Update(buttons, axes);
        // Sent with each poll, so a strength a script has stored reaches the motors at the next
        // poll of an active window.
        Pad_Rumble(s_controllerHandles[slot], MotorSpeed(device->VibrationLeft()),
                   MotorSpeed(device->VibrationRight()));
    }
}

void XInput_Shutdown()
{
    for (int32_t slot = 0; slot < kGamepadControllerSlots; ++slot) {
        Pad_Close(s_controllerHandles[slot]);
        s_controllerHandles[slot] = nullptr;
        // The table entry is cleared before the device is deleted, so it never points at freed
        // memory. The comparison leaves alone a device that something else has put in the slot.
        if (Gamepad_GetDevice(slot) == s_controllerDevices[slot].get()) Gamepad_SetDevice(slot, nullptr);
        s_controllerDevices[slot].reset();
    }
}
