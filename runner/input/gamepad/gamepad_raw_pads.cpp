// The slots from 4: joysticks SDL does not know as game controllers, read
// raw (axes / 32767, buttons, hats) and put through the database's mapping
// for their GUID when it has one. Eight devices are made once and handed
// to pads as they come; a pad keeps its device while it stays attached.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gamepad/pad_system.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/input/gamepad/gamepad_backends.h"
#include "runner/input/gamepad/gamepad_device.h"
#include "runner/input/gamepad/gamepad_mapping.h"
#include "runner/input/gamepad/gamepad_slots.h"

namespace {

constexpr int32_t kRawDevices = 8;
constexpr int32_t kRawDeviceButtons = 128;
constexpr int32_t kRawDeviceAxes = 40;
// What one pad's state holds at most: 8 axes, 128 buttons, 4 hats.
constexpr int32_t kRawMaxAxes = 8;
constexpr int32_t kRawMaxButtons = 128;
constexpr int32_t kRawMaxHats = 4;
// The system's "device not connected" code, logged with a lost pad.
constexpr uint32_t kDeviceNotConnected = 0x8007048Fu;

struct RawPad {
    PadHandle* handle = nullptr;
    int32_t instance = -1;
    uint8_t guid[16] = {};
    std::string name;
    GamepadDevice* device = nullptr;
    int32_t buttons = 0, axes = 0, hats = 0;
    bool lost = false;
};

std::unique_ptr<GamepadDevice> s_rawDevices[kRawDevices];
std::vector<GamepadDevice*> s_rawFree;  // the top is the back
std::vector<RawPad> s_rawPads;          // in the order they took their devices
bool s_rawInterface = false;

// The step's raw values, kept between steps.
std::vector<float> s_rawAxes;
std::vector<float> s_rawButtons;
std::vector<int32_t> s_rawHats;
MappedPadScratch s_rawScratch;

bool RawIsHeld(int32_t instance)
{
    return std::any_of(s_rawPads.begin(), s_rawPads.end(),
                       [instance](const RawPad& pad) { return pad.instance == instance; });
}

// Opens the device and reads its counts; false when it cannot be opened.
bool RawSetup(int32_t index, RawPad* pad)
{
    pad->handle = Pad_Open(index, false);
    if (pad->handle == nullptr) return false;
    pad->instance = Pad_Instance(pad->handle);
    Pad_GetGUID(pad->handle, pad->guid);
    pad->name = Pad_GetName(pad->handle);
    pad->axes = std::min(Pad_AxisCount(pad->handle), kRawMaxAxes);
    pad->buttons = std::min(Pad_ButtonCount(pad->handle), kRawMaxButtons);
    pad->hats = std::min(Pad_HatCount(pad->handle), kRawMaxHats);
    return true;
}

void RawTakeDevice(RawPad* pad)
{
    pad->device = s_rawFree.back();
    s_rawFree.pop_back();
    pad->device->SetGUID(pad->guid);
    const GamepadMapping* mapping = pad->device->GetMapping();
    pad->device->SetDescription(mapping != nullptr ? mapping->name.c_str() : pad->name.c_str());
}

void RawRelease(RawPad* pad)
{
    if (pad->device != nullptr) {
        pad->device->SetConnected(false);
        pad->device->SetDescription("");
        s_rawFree.push_back(pad->device);
        pad->device = nullptr;
    }
    Pad_Close(pad->handle);
    pad->handle = nullptr;
}

// Raw devices not yet held: the scan's list of them runs from the last found
// to the first, and in that order each takes a free device while there is
// one. A pad finding none is closed again: a later scan offers it the next
// device that frees.
void RawAddNewPads()
{
    std::vector<RawPad> found;
    const int32_t count = PadSystem_DeviceCount();
    for (int32_t index = 0; index < count; ++index) {
        if (PadSystem_DeviceIsController(index) || RawIsHeld(PadSystem_DeviceInstance(index))) continue;
        RawPad pad;
        if (RawSetup(index, &pad)) found.insert(found.begin(), std::move(pad));
    }
    for (RawPad& pad : found) {
        if (s_rawFree.empty()) {
            Pad_Close(pad.handle);
            continue;
        }
        RawTakeDevice(&pad);
        s_rawPads.push_back(std::move(pad));
    }
}

void RawRead(const RawPad& pad)
{
    s_rawAxes.resize(static_cast<size_t>(pad.axes));
    s_rawButtons.resize(static_cast<size_t>(pad.buttons));
    s_rawHats.resize(static_cast<size_t>(pad.hats));
    for (int32_t i = 0; i < pad.axes; ++i)
        s_rawAxes[static_cast<size_t>(i)] = std::max(-1.0f, static_cast<float>(Pad_Axis(pad.handle, i)) / 32767.0f);
    for (int32_t i = 0; i < pad.buttons; ++i)
        s_rawButtons[static_cast<size_t>(i)] = Pad_Button(pad.handle, i) ? 1.0f : 0.0f;
    for (int32_t i = 0; i < pad.hats; ++i) s_rawHats[static_cast<size_t>(i)] = Pad_Hat(pad.handle, i);
}

}  // namespace

void DInput_CreateDevices()
{
    if (s_rawDevices[0] != nullptr) return;
    s_rawFree.clear();
    for (int32_t i = 0; i < kRawDevices; ++i)
        s_rawDevices[i] = std::make_unique<GamepadDevice>(kRawDeviceButtons, kRawDeviceAxes);
    // The first taken is the first made.
    for (int32_t i = kRawDevices - 1; i >= 0; --i) s_rawFree.push_back(s_rawDevices[i].get());
}

void DInput_Init()
{
    if (g_RunnerOptions.noDirectInput) {
        Gamepad_Init(0);
        return;
    }
    DInput_CreateDevices();
    for (RawPad& pad : s_rawPads) RawRelease(&pad);
    s_rawPads.clear();
    // Without the platform's support the slots exist but never connect.
    s_rawInterface = Gamepad_IsSupported();
    Gamepad_Init(kRawDevices);
}

void DInput_AssignSlots(int32_t firstSlot, int32_t count)
{
    if (s_rawInterface) RawAddNewPads();
    for (int32_t i = 0; i < count && i < kRawDevices; ++i) Gamepad_SetDevice(firstSlot + i, s_rawDevices[i].get());
}

void DInput_Poll()
{
    for (RawPad& pad : s_rawPads) {
        if (pad.lost || pad.device == nullptr) continue;
        if (!Pad_IsAttached(pad.handle)) {
            // Logged once; the next device scan gives the device back.
            pad.lost = true;
            pad.device->SetConnected(false);
            g_OutputConsole->Output("Lost device -> %s - %08x\n", pad.name.c_str(), kDeviceNotConnected);
            continue;
        }
        RawRead(pad);
        if (const GamepadMapping* mapping = pad.device->GetMapping(); mapping != nullptr) {
            const RawPadValues raw{s_rawAxes.data(), pad.axes,         s_rawButtons.data(),
                                   pad.buttons,      s_rawHats.data(), pad.hats};
            DInput_UpdateMapped(pad.device, *mapping, raw, &s_rawScratch);
        } else {
            pad.device->Resize(pad.buttons, pad.axes, pad.hats);
            pad.device->Update(s_rawButtons.data(), s_rawAxes.data(), s_rawHats.data());
        }
        pad.device->SetConnected(true);
    }
}

void DInput_Rescan()
{
    if (!s_rawInterface) return;
    // New pads take the free devices first; pads that left give theirs back
    // after, so a device let go in this scan waits for the next one.
    RawAddNewPads();
    for (RawPad& pad : s_rawPads) {
        if (Pad_IsAttached(pad.handle)) continue;
        RawRelease(&pad);
    }
    std::erase_if(s_rawPads, [](const RawPad& pad) { return pad.handle == nullptr; });
}

void DInput_Shutdown()
{
    for (RawPad& pad : s_rawPads) Pad_Close(pad.handle);
    s_rawPads.clear();
    s_rawFree.clear();
    s_rawInterface = false;
    for (int32_t slot = 0; slot < Gamepad_GetCount(); ++slot)
        for (const auto& device : s_rawDevices)
            if (Gamepad_GetDevice(slot) == device.get()) Gamepad_SetDevice(slot, nullptr);
    for (auto& device : s_rawDevices) device.reset();
}
