// The gamepad back ends and built-ins with SDL's virtual joysticks: a game
// controller lands in slot 0, a raw joystick in slot 4, arrivals and
// removals come through the window's device-change message.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/command_line.h"
#include "runner/events/async_events.h"
#include "runner/input/io_devices.h"
#include "runner/input/io_state.h"
#include "runner/script/builtin_table.h"
#include "runner/window/window.h"
#include "tests/support/async_event_log.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace gamepad_pads_test {

using test_support::BuiltinArg;

struct Rumble {
    Uint16 low = 0, high = 0;
    int calls = 0;
};
// The SDL callback is a plain function, so what it records lives in a global, which SetUp resets
// for each test.
Rumble g_rumble;

int RecordRumble(void* /*user*/, Uint16 low, Uint16 high)
{
    // The right side is built from the old value first, so the call count carries on.
    g_rumble = {low, high, g_rumble.calls + 1};
    return 0;
}

// A virtual device and the test's own open of it, to set its values.
struct VirtualPad {
    SDL_JoystickID instance = -1;
    SDL_Joystick* joystick = nullptr;
};

class GamepadPads : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_OutputConsole = &output;
        g_rumble = {};
        // The slots are created before the search for raw pads that fills them.
        IO_Init();
        Gamepad_CreateSlots();
        DirectInput_Init();
    }
    void TearDown() override
    {
        while (!pads.empty()) Detach(pads.back());
        IO_Shutdown();
        Builtin_FreeTable();
        g_OutputConsole = saved;
        g_RunnerOptions.noDirectInput = false;
    }

    // Attaches a virtual device and opens it for the test. A device index can shift when another
    // pad goes, so the instance id is kept as well. The pad also goes into pads, from which
    // TearDown detaches what a test left.
    VirtualPad Attach(bool controller, const char* name, int axes, int buttons, int hats)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = name;
        desc.Rumble = RecordRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        VirtualPad pad{SDL_JoystickGetDeviceInstanceID(index), SDL_JoystickOpen(index)};
        pads.push_back(pad);
        return pad;
    }
    // The copy matters: TearDown passes pads.back(), and a reference would point into the vector
    // while its element is erased. The device is found again by instance id, as its index may have
    // changed, and dropping it from pads is what ends the loop in TearDown.
    void Detach(VirtualPad pad)
    {
        SDL_JoystickClose(pad.joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == pad.instance) SDL_JoystickDetachVirtual(i);
        std::erase_if(pads, [&](const VirtualPad& p) { return p.instance == pad.instance; });
    }
    // Hands the runner the message that makes it look for new and lost pads.
    static void DeviceChange() { Runner_HandleThreadMessage(THREAD_MESSAGE_DEVICECHANGE, 0, 0); }
    static void Step() { IO_Update(); }

    // The log is not cleared, so each call returns the events since the start of the test, old
    // ones included.
    std::vector<std::pair<std::string, std::string>> Events()
    {
        AsyncEvent_ProcessRequests();
        std::vector<std::pair<std::string, std::string>> seen;
        for (const auto& event : log.Seen()) seen.emplace_back(event["event_type"], event["pad_index"]);
        return seen;
    }
    static BuiltinArg Text(const char* text) { return BuiltinArg(qwl::Value(text)); }
    std::string Str(const char* name, std::vector<BuiltinArg> args)
    {
        return test_support::ValueText(Call(name, std::move(args)).get());
    }

    test_support::CapturingConsole output;
    tagIConsole* saved = g_OutputConsole;
    test_support::AsyncEventLog log;
    std::vector<VirtualPad> pads;
};

using EventList = std::vector<std::pair<std::string, std::string>>;

TEST_F(GamepadPads, AControllerInSlot0ReadsInTheFixedLayout)
{
    // Four controller slots and eight raw ones.
    EXPECT_EQ(Num("gamepad_get_device_count", {}), 12.0);
    EXPECT_EQ(Str("gamepad_get_guid", {0}), "none");
    const VirtualPad pad = Attach(true, "Virtual Pad", SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    DeviceChange();
    // No step is needed: a controller is announced by the device change itself.
    EXPECT_EQ(Events(), (EventList{{"gamepad discovered", "0"}}));
    EXPECT_EQ(Str("gamepad_get_description", {0}), "XInput STANDARD GAMEPAD");

    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // Full up on the stick, which SDL counts as negative. Axis code 1 reads it as 1, and the
    // constant 32786, which maps to the inverted code 0x8001 in slot 0, turns it back to -1.
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Step();
    EXPECT_EQ(Num("gamepad_button_check", {0, 32769}), 1.0);
    EXPECT_EQ(Num("gamepad_button_check_pressed", {0, 32769}), 1.0);
    EXPECT_EQ(Num("gamepad_button_check", {0, 32770}), 0.0);
    EXPECT_EQ(Num("gamepad_axis_value", {0, 32786}), -1.0);
    EXPECT_EQ(Num("gamepad_axis_value", {0, 1}), 1.0);
    // The triggers read as buttons in this layout, which is why just 4 axes are counted.
    EXPECT_EQ(Num("gamepad_button_value", {0, 32776}), 1.0);
    EXPECT_EQ(Num("gamepad_button_count", {0}), 16.0);
    EXPECT_EQ(Num("gamepad_axis_count", {0}), 4.0);
    // A stick constant read as a button names the inverted axis code, which
    // is no button: the held d-pad up answers only to its own constant.
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    Step();
    EXPECT_EQ(Num("gamepad_button_check", {0, 32781}), 1.0);
    EXPECT_EQ(Num("gamepad_button_check", {0, 32786}), 0.0);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    Step();
    EXPECT_EQ(Num("gamepad_button_check_pressed", {0, 32769}), 0.0);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 0);
    Step();
    EXPECT_EQ(Num("gamepad_button_check_released", {0, 32769}), 1.0);

    // A strength above 1 is cut to 1: 2.0 gives 65535, and 0.5 gives 32767 from 32767.5.
    Call("gamepad_set_vibration", {0, 0.5, 2.0});
    Step();
    EXPECT_EQ(g_rumble.low, 32767);
    EXPECT_EQ(g_rumble.high, 65535);

    // Steps and a device change follow each other here, and together they must still bring just
    // one lost event.
    Detach(pad);
    Step();
    DeviceChange();
    Step();
    EXPECT_EQ(Events(), (EventList{{"gamepad discovered", "0"}, {"gamepad lost", "0"}}));
    EXPECT_EQ(Num("gamepad_is_connected", {0}), 0.0);
    EXPECT_EQ(Num("gamepad_button_count", {0}), 0.0);
}

TEST_F(GamepadPads, ARawJoystickInSlot4ReadsRawThenThroughAMapping)
{
    const VirtualPad pad = Attach(false, "Raw Stick", 3, 12, 1);
    DeviceChange();
    // SDL's bits are 1 for up and 2 for right, so the hat reads 3.
    SDL_JoystickSetVirtualHat(pad.joystick, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualAxis(pad.joystick, 1, -32768);
    SDL_JoystickSetVirtualButton(pad.joystick, 3, 1);
    Step();
    // The pad is discovered by its first poll.
    EXPECT_EQ(Events(), (EventList{{"gamepad discovered", "4"}}));
    EXPECT_EQ(Num("gamepad_hat_count", {4}), 1.0);
    EXPECT_EQ(Num("gamepad_hat_value", {4, 0}), 3.0);
    EXPECT_EQ(Num("gamepad_axis_value", {4, 1}), -1.0);
    EXPECT_EQ(Num("gamepad_button_count", {4}), 12.0);
    EXPECT_EQ(Num("gamepad_button_check", {4, 3}), 1.0);
    EXPECT_EQ(Str("gamepad_get_description", {4}), "Raw Stick");
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(pad.joystick), guid, sizeof guid);
    EXPECT_EQ(Str("gamepad_get_guid", {4}), guid);
    EXPECT_EQ(Str("gamepad_get_mapping", {4}), "no mapping");
    EXPECT_NE(output.text.find(std::string("No gamepad mapping found for GUID ") + guid), std::string::npos);

    // The mapped pad has 17 standard buttons plus the 11 raw ones that are not b3, and 4 axes plus
    // the 2 that are not a1. Hat value 3 holds up as well as right, so 3 & 1 presses dpup.
    Call("gamepad_test_mapping", {4, Text("x,Tested,a:b3,dpup:h0.1,lefty:a1")});
    Step();
    EXPECT_EQ(Num("gamepad_button_count", {4}), 17.0 + 11.0);
    EXPECT_EQ(Num("gamepad_axis_count", {4}), 4.0 + 2.0);
    EXPECT_EQ(Num("gamepad_button_check", {4, 32769}), 1.0);
    EXPECT_EQ(Num("gamepad_button_check", {4, 32781}), 1.0);
    EXPECT_EQ(Num("gamepad_axis_value", {4, 32786}), -1.0);
    // Face button 1 read as an axis is axis 0 (leftx, not mapped), and the
    // left stick's horizontal read as a button is button 0 (a, held).
    EXPECT_EQ(Num("gamepad_axis_value", {4, 32769}), 0.0);
    EXPECT_EQ(Num("gamepad_button_check", {4, 32785}), 1.0);
    // The GUID in the text need not be the pad's: x is kept as given, and the platform field is
    // filled in.
    EXPECT_EQ(Str("gamepad_get_mapping", {4}), "x,Tested,platform:linux,a:b3,dpup:h0.1,lefty:a1,");

    Call("gamepad_remove_mapping", {4});
    Step();
    EXPECT_EQ(Num("gamepad_button_count", {4}), 12.0);
}

TEST_F(GamepadPads, ADatabaseRowFindsARawPadWhoseGUIDCarriesANameCheck)
{
    const VirtualPad probe = Attach(false, "Mapped Stick", 2, 4, 0);
    SDL_JoystickGUID id = SDL_JoystickGetGUID(probe.joystick);
    // If these bytes were zero already, the test would prove nothing about ignoring them.
    ASSERT_TRUE(id.data[2] != 0 || id.data[3] != 0) << "SDL no longer writes a name check";
    id.data[2] = id.data[3] = 0;
    char guid[33];
    SDL_JoystickGetGUIDString(id, guid, sizeof guid);
    // Added before the device change, so the row is there when the pad is set up.
    Call("gamepad_add_hardware_mapping_from_string", {Text((std::string(guid) + ",From The Database,b:b2,").c_str())});
    DeviceChange();
    SDL_JoystickSetVirtualButton(probe.joystick, 2, 1);
    Step();
    EXPECT_EQ(Str("gamepad_get_description", {4}), "From The Database");
    EXPECT_EQ(Num("gamepad_button_check", {4, 32770}), 1.0);
    // Searching backwards from position 0 can match at the start alone, so this checks that the
    // newest row is listed first.
    EXPECT_EQ(Str("gamepad_get_hardware_mappings", {})
                  .rfind(std::string(guid) + ",From The Database,platform:linux,b:b2,\n", 0),
              0u);
}

TEST_F(GamepadPads, ANinthRawPadWaitsForAFreeSlot)
{
    std::vector<VirtualPad> raw;
    // One more than the eight raw slots.
    for (int i = 0; i < 9; ++i) raw.push_back(Attach(false, "Raw", 1, 1, 0));
    DeviceChange();
    Step();
    EXPECT_EQ(Events().size(), 8u);
    int32_t connected = 0;
    for (int slot = 4; slot < 12; ++slot)
        connected += static_cast<int32_t>(Num("gamepad_is_connected", {static_cast<double>(slot)}));
    EXPECT_EQ(connected, 8);

    // The first found is the one left waiting. The device a pad lets go in a
    // scan is free for the next scan's new pads.
    Detach(raw.back());
    // This scan lets the lost pad go but does not yet seat the waiting one, so one event is added,
    // 9 in all.
    DeviceChange();
    Step();
    auto events = Events();
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[8].first, "gamepad lost");
    // The second scan does, in the slot just freed, for the tenth event.
    DeviceChange();
    Step();
    events = Events();
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[9], (std::pair<std::string, std::string>{"gamepad discovered", events[8].second}));
}

// At start-up the pads found take the slots from 4 from the last found to the first.
TEST_F(GamepadPads, AtStartUpTheLastPadFoundTakesTheFirstSlot)
{
    Attach(false, "First", 1, 1, 0);
    Attach(false, "Second", 1, 1, 0);
    Attach(false, "Third", 1, 1, 0);
    // SetUp already ran this with no pads attached; running it again with three present gives the
    // start-up case.
    DirectInput_Init();
    Step();
    EXPECT_EQ(Str("gamepad_get_description", {4}), "Third");
    EXPECT_EQ(Str("gamepad_get_description", {5}), "Second");
    EXPECT_EQ(Str("gamepad_get_description", {6}), "First");
}

TEST_F(GamepadPads, SettingsAndBadSlots)
{
    EXPECT_EQ(ErrorOf("gamepad_set_axis_deadzone", {0, 1.5}), "Axis dead zone is outside the accepted range");
    // The refused value leaves the earlier one in place.
    EXPECT_EQ(Num("gamepad_get_axis_deadzone", {0}), 0.0);
    // The upper end itself is accepted.
    EXPECT_EQ(ErrorOf("gamepad_set_axis_deadzone", {0, 1.0}), "");
    EXPECT_EQ(Num("gamepad_get_axis_deadzone", {0}), 1.0);
    EXPECT_EQ(ErrorOf("gamepad_set_button_threshold", {5, -0.1}), "Button threshold is outside the accepted range");
    EXPECT_EQ(Num("gamepad_get_button_threshold", {5}), 0.5);
    // A slot out of range is ignored without an error, even with a threshold that a real slot
    // would refuse.
    EXPECT_EQ(ErrorOf("gamepad_set_button_threshold", {99, 7}), "");

    EXPECT_EQ(Str("gamepad_get_guid", {99}), "device index out of range");
    EXPECT_EQ(Str("gamepad_get_mapping", {-1}), "device index out of range");
    EXPECT_EQ(Str("gamepad_get_description", {99}), "");
    EXPECT_EQ(Num("gamepad_is_connected", {12}), 0.0);
    EXPECT_EQ(Num("gamepad_button_check", {99, 32769}), 0.0);
    EXPECT_EQ(Num("gamepad_is_supported", {}), 1.0);

    const qwl::Value set = Call("gamepad_set_option", {0, Text("rgb"), 1});
    // A failed set gives a false of boolean kind, and a failed get gives undefined; both also
    // write a console line.
    EXPECT_EQ(RValue_Kind(set.get()), VALUE_BOOL);
    EXPECT_EQ(RValue_ToReal(set.get()), 0.0);
    EXPECT_EQ(RValue_Kind(Call("gamepad_get_option", {0, Text("rgb")}).get()), VALUE_UNDEFINED);
    EXPECT_NE(output.text.find("Failed to set option 'rgb' for gamepad 0.\n"), std::string::npos);
    EXPECT_NE(output.text.find("Could not get option 'rgb' for gamepad 0.\n"), std::string::npos);
}

TEST_F(GamepadPads, WithoutRawPadsOnlyTheControllerSlotsExist)
{
    // The flag has to be set before the slots are created, so what SetUp built is shut down and
    // made anew.
    IO_Shutdown();
    g_RunnerOptions.noDirectInput = true;
    Gamepad_CreateSlots();
    DirectInput_Init();
    Attach(false, "Raw", 1, 1, 0);
    DeviceChange();
    Step();
    EXPECT_EQ(Num("gamepad_get_device_count", {}), 4.0);
    // With no slot for it, the raw pad raises no event.
    EXPECT_TRUE(Events().empty());
}

}  // namespace gamepad_pads_test
