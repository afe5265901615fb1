/*
 * Gives scripts their view of the gamepad slots. A call turns its first argument into a device
 * through PadInSlot, then reads or changes that device, while the hardware mapping calls work on
 * the shared database instead. Button and axis codes first go through the slot's translation, and
 * the device then applies its own dead zone and threshold. The button and axis values are those
 * the device stored at its last update, so two calls between updates agree. The numeric reads that
 * can return early set 0 beforehand, so their result is defined on each path.
 */
#include "runner/input/gamepad/gamepad_builtins.h"

#include <string>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/input/gamepad/gamepad_backends.h"
#include "runner/input/gamepad/gamepad_database.h"
#include "runner/input/gamepad/gamepad_device.h"
#include "runner/input/gamepad/gamepad_mapping.h"
#include "runner/input/gamepad/gamepad_slots.h"
#include "runner/script/argument_getters.h"

namespace {

void SetPadReal(RValue& result, double value) { RValue_InitReal(&result, value); }

// The slot's device, or null (the result keeps its default).
GamepadDevice* PadInSlot(const RValue* args, int32_t* slot = nullptr)
{
    // The number is converted once and handed back, so a caller that also needs it for translation
    // or for a message does not read the argument again.
    const int32_t index = Arg_GetInt32(args, 0);
    if (slot != nullptr) *slot = index;
    return Gamepad_GetDevice(index);
}

// The built-ins that read a button: warn, then read through the slot's
// translation of standard constants.
template <typename Read>
void PadButtonRead(RValue& result, const RValue* args, Read read)
{
    // Comes before the slot lookup, so the warning does not depend on a device being in the slot.
    Gamepad_WarnUnsupported();
    // Set before the lookup, so a slot without a device reads as 0. Argument 1 is converted only
    // once a device is known.
    SetPadReal(result, 0.0);
    int32_t slot = 0;
    const GamepadDevice* device = PadInSlot(args, &slot);
    if (device == nullptr) return;
    // Translation takes the slot as well as the constant, because the mapping belongs to the pad
    // in that slot. The code it yields may name an axis half instead of a button; the device's
    // button reads accept both.
    SetPadReal(result, read(*device, Gamepad_MapButtonInput(slot, Arg_GetInt32(args, 1))));
}

// A name argument: a string, else none.
const char* PadOptionName(const RValue* args, int32_t index)
{
    // The kind is tested before the pointer, as `str` has a meaning only in a string value. A null
    // name is a valid answer here: FindOption finds nothing for it, and the messages print it as
    // empty text.
    const RValue* value = &args[index];
    if (RValue_Kind(value) != VALUE_STRING || value->str == nullptr) return nullptr;
    return value->str->m_pText;
}

// A range setting: a value from 0 to 1 is stored, anything else is refused
// with the message and the old value stays.
template <typename Store>
void PadSetUnit(RValue& result, const RValue* args, const char* message, Store store)
{
    // The result is 0 whether the value is stored or refused; a refusal shows only in the error
    // message.
    SetPadReal(result, 0.0);
    GamepadDevice* device = PadInSlot(args);
    if (device == nullptr) return;
    const float value = Arg_GetFloat(args, 1);
    // Written as a negated range test so that not-a-number, which fails both comparisons, is
    // refused as well. The ends count as inside: 0 and 1 are stored, 1.01 is not.
    if (!(value >= 0.0f && value <= 1.0f)) {
        Error_Show("%s", message);
        return;
    }
    store(*device, value);
}

}  // namespace

void F_GamepadIsSupported(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetPadReal(result, Gamepad_IsSupported() ? 1.0 : 0.0);
}

void F_GamepadGetDeviceCount(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Counts slots, not connected pads: the four controller slots are included, so 12 raw slots
    // make 16.
    SetPadReal(result, Gamepad_GetCount());
}

void F_GamepadIsConnected(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    // A controller slot keeps its device after the pad is unplugged, so finding a device is not
    // enough; its connected state has to be asked too.
    SetPadReal(result, device != nullptr && device->IsConnected() ? 1.0 : 0.0);
}

void F_GamepadGetDescription(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    RValue_InitString(&result, device != nullptr ? device->GetDescription() : "");
}

void F_GamepadGetButtonThreshold(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    // 0 is also a threshold that can be set, so the result alone does not tell a missing device
    // from a threshold of 0.
    SetPadReal(result, device != nullptr ? device->ButtonThreshold() : 0.0);
}

void F_GamepadSetButtonThreshold(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The lambda runs only after the device is found and the value has passed the range test, so
    // the setter gets a number from 0 to 1.
    PadSetUnit(result, args, "Button threshold is outside the accepted range",
               [](GamepadDevice& device, float value) { device.SetButtonThreshold(value); });
}

void F_GamepadGetAxisDeadzone(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    SetPadReal(result, device != nullptr ? device->AxisDeadZone() : 0.0);
}

void F_GamepadSetAxisDeadzone(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    PadSetUnit(result, args, "Axis dead zone is outside the accepted range",
               [](GamepadDevice& device, float value) { device.SetAxisDeadZone(value); });
}

void F_GamepadButtonCount(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    SetPadReal(result, device != nullptr ? device->ButtonCount() : 0);
}

void F_GamepadButtonCheck(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    PadButtonRead(result, args, [](const GamepadDevice& d, int32_t code) { return d.ButtonDown(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckPressed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Compares the last two updates: 1 when the value has just reached the threshold, and 0 again
    // after the next update if the button is still held.
    PadButtonRead(result, args, [](const GamepadDevice& d, int32_t code) { return d.ButtonPressed(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckReleased(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    PadButtonRead(result, args,
                  [](const GamepadDevice& d, int32_t code) { return d.ButtonReleased(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonValue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Leaves the threshold out. A controller trigger at 16383 of 32767 gives about 0.5 here,
    // whatever the button checks say of it.
    PadButtonRead(result, args, [](const GamepadDevice& d, int32_t code) { return double{d.ButtonValue(code)}; });
}

void F_GamepadAxisCount(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    SetPadReal(result, device != nullptr ? device->AxisCount() : 0);
}

void F_GamepadAxisValue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Gamepad_WarnUnsupported();
    SetPadReal(result, 0.0);
    int32_t slot = 0;
    const GamepadDevice* device = PadInSlot(args, &slot);
    if (device == nullptr) return;
    // The translated code may carry flags, for an inverted axis or for a button that stands in for
    // an axis; AxisValue takes them apart.
    SetPadReal(result, device->AxisValue(Gamepad_MapAxisInput(slot, Arg_GetInt32(args, 1))));
}

void F_GamepadHatValue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Gamepad_WarnUnsupported();
    SetPadReal(result, 0.0);
    const GamepadDevice* device = PadInSlot(args);
    if (device == nullptr) return;
    // The hat number goes to the device untranslated, unlike button and axis codes. A number
    // outside the device's hats gives 0.
    SetPadReal(result, device->HatValue(Arg_GetInt32(args, 1)));
}

void F_GamepadHatCount(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    SetPadReal(result, device != nullptr ? device->HatCount() : 0);
}

void F_GamepadRemoveMapping(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Takes the mapping from this device alone. A mapping that came from the database stays there
    // for other lookups.
    if (GamepadDevice* device = PadInSlot(args); device != nullptr) device->ClearMapping();
}

void F_GamepadTestMapping(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The old mapping goes even when the new text does not parse, which leaves the device with
    // none. A parsed one belongs to the device and does not enter the database.
    if (GamepadDevice* device = PadInSlot(args); device != nullptr)
        device->SetMappingFromString(Arg_GetString(args, 1));
}

void F_GamepadGetMapping(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    // Both failures come back as ordinary text in the result, so a caller has to compare with
    // these two texts before using the string as a mapping.
    std::string text;
    if (device == nullptr)
        text = "device index out of range";
    else if (!device->GetMappingString(&text))
        text = "no mapping";
    RValue_InitString(&result, text.c_str());
}

void F_GamepadGetGuid(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const GamepadDevice* device = PadInSlot(args);
    const char* guid = device == nullptr ? "device index out of range" : device->GetGUID();
    // "none" stands for a device that has no GUID to give, as opposed to a slot with no device.
    RValue_InitString(&result, guid != nullptr ? guid : "none");
}

void F_GamepadSetVibration(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Gamepad_WarnUnsupported();
    SetPadReal(result, 0.0);
    GamepadDevice* device = PadInSlot(args);
    if (device == nullptr) return;
    // Read in its own statement to fix the order of conversion: C++ leaves the order in which call
    // arguments are evaluated open.
    const float left = Arg_GetFloat(args, 1);
    device->SetVibration(left, Arg_GetFloat(args, 2));
}

void F_GamepadAddHardwareMappingFromString(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Gamepad_AddMappingString(Arg_GetString(args, 0));
}

void F_GamepadAddHardwareMappingFromFile(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The result is the number of mappings added, so 0 means either a missing file or one in which
    // no line parsed.
    SetPadReal(result, Gamepad_LoadMappingFile(Arg_GetString(args, 0)));
}

void F_GamepadGetHardwareMappings(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    std::string text;
    // Asking for the newest mapping builds the database if that has not happened yet. The list
    // runs from newest to oldest, so the text has the reverse of the order in which the rows were
    // added.
    for (const GamepadMapping* mapping = GamepadDatabase_Newest(); mapping != nullptr; mapping = mapping->next) {
        text += GamepadMapping_ToString(*mapping);
        text += '\n';
    }
    RValue_InitString(&result, text.c_str());
}

void F_GamepadSetColour(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Gamepad_WarnUnsupported();
    SetPadReal(result, 0.0);
    GamepadDevice* device = PadInSlot(args);
    if (device == nullptr) return;
    device->SetColour(Arg_GetInt32(args, 1));
}

void F_GamepadSetOption(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Gamepad_WarnUnsupported();
    // False stands until the device accepts the option, so the early return and the failure below
    // share it.
    RValue_InitBool(&result, false);
    int32_t slot = 0;
    GamepadDevice* device = PadInSlot(args, &slot);
    if (device == nullptr) return;
    const char* name = PadOptionName(args, 1);
    // The value is passed without conversion, so the option takes the script value with its own
    // type. The device accepts only names it already lists.
    if (device->SetOption(name, &args[2])) {
        RValue_InitBool(&result, true);
        return;
    }
    g_OutputConsole->Output("Failed to set option '%s' for gamepad %d.\n", name != nullptr ? name : "", slot);
}

void F_GamepadGetOption(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Gamepad_WarnUnsupported();
    int32_t slot = 0;
    GamepadDevice* device = PadInSlot(args, &slot);
    if (device == nullptr) return;
    const char* name = PadOptionName(args, 1);
    if (const GamepadOption* option = device->FindOption(name); option != nullptr) {
        // The result gets its own copy, because the device releases the stored value when the
        // option is set again, when the pad disconnects or when the device is deleted.
        RValue_CopyConstruct(&result, &option->value);
        return;
    }
    // The result has not been written on this path, so the caller's default stands.
    g_OutputConsole->Output("Could not get option '%s' for gamepad %d.\n", name != nullptr ? name : "", slot);
}
