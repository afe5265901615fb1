// The legacy joystick events of the first joystick, from an SDL virtual
// joystick: directions by its first two axes, buttons 1 to 8.
#include <SDL.h>

#include "platform/gamepad/pad_system.h"
#include "runner/core/command_line.h"
#include "tests/input/input_game_fixture.h"

namespace joystick_events_test {

using input_game::InputGame;
using Events = std::vector<std::string>;

class JoystickEvents : public InputGame {
protected:
    // The pad system starts before the virtual stick is attached, and the stick must get index 0,
    // because the events follow the first joystick. Ten buttons are declared so that one past
    // button 8 can be pressed.
    void SetUp() override
    {
        InputGame::SetUp();
        ASSERT_TRUE(PadSystem_Start());
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 2;
        desc.nbuttons = 10;
        desc.name = "Old Stick";
        ASSERT_EQ(SDL_JoystickAttachVirtualEx(&desc), 0);
        stick = SDL_JoystickOpen(0);
    }
    void TearDown() override
    {
        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(0);
        // One test sets this global; clearing it here keeps it from later tests.
        g_RunnerOptions.noDirectInput = false;
        InputGame::TearDown();
    }
    // Runs one step and returns its logged events. The input is polled before the events are
    // raised, and the first word of each log line is cut off.
    static Events JoystickStep()
    {
        input_game::g_log.clear();
        IO_Update();
        Joystick_HandleEvents();
        Events events;
        for (const std::string& line : input_game::g_log) events.push_back(line.substr(line.find(' ') + 1));
        return events;
    }
    SDL_Joystick* stick = nullptr;
};

TEST_F(JoystickEvents, DirectionsAndButtonsRaiseEveryStepWhileTheyHold)
{
    Create(input_game::JOYSTICK);
    EXPECT_EQ(JoystickStep(), Events{});
    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualAxis(stick, 1, 20000);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    SDL_JoystickSetVirtualButton(stick, 2, 1);
    SDL_JoystickSetVirtualButton(stick, 8, 1);  // past button 8: no event
    // Axis 0 at its low end gives 16, axis 1 at 20000 gives 19, and raw buttons 0 and 2 give 21
    // and 23.
    const Events held = {"6:16 joystick", "6:19 joystick", "6:21 joystick", "6:23 joystick"};
    EXPECT_EQ(JoystickStep(), held);
    // Nothing changed since the last step: a held input raises its event again.
    EXPECT_EQ(JoystickStep(), held);
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);
    SDL_JoystickSetVirtualButton(stick, 0, 0);
    SDL_JoystickSetVirtualButton(stick, 2, 0);
    EXPECT_EQ(JoystickStep(), (Events{"6:17 joystick", "6:18 joystick"}));
}

TEST_F(JoystickEvents, NoneWithoutRawPads)
{
    g_RunnerOptions.noDirectInput = true;
    Create(input_game::JOYSTICK);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    EXPECT_EQ(JoystickStep(), Events{});
}

}  // namespace joystick_events_test
