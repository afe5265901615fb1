// The pending set handed over step by step: what game code sees of keys,
// buttons, characters and touch contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/window/window.h"
#include "tests/support/runner_fixture.h"

namespace {

class InputState : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        IO_Init();
        IO_Update();
    }

    // A click or touch contact left held lives on in the pointer records and
    // the input state; the runner's reset lets them go for later tests.
    void TearDown() override { IO_Shutdown(); }
};

// One step's view of a key or a button: down, pressed, released.
std::string Flags(bool down, bool pressed, bool released)
{
    return std::string(down ? "D" : "-") + (pressed ? "P" : "-") + (released ? "R" : "-");
}
std::string KeyFlags(int32_t key) { return Flags(IO_KeyDown(key), IO_KeyPressed(key), IO_KeyReleased(key)); }
std::string ButtonFlags(int32_t button, int32_t device = 0)
{
    return Flags(IO_MouseButtonDown(button, device), IO_MouseButtonPressed(button, device),
                 IO_MouseButtonReleased(button, device));
}

enum Act { KEY_DOWN, KEY_REPEAT, KEY_UP, BUTTON_DOWN, BUTTON_UP };

TEST_F(InputState, PressedHeldAndReleasedAcrossSteps)
{
    struct Case {
        const char* name;
        bool button;                          // key K, or the right button
        std::vector<std::vector<Act>> steps;  // what the window delivers before each step
        std::vector<std::string> seen;        // the flags in each step
    };
    const Case cases[] = {
        {"held through auto-repeat",
         false,
         {{KEY_DOWN}, {KEY_REPEAT, KEY_REPEAT}, {KEY_REPEAT}, {KEY_UP}, {}},
         {"DP-", "D--", "D--", "--R", "---"}},
        {"down and up between two steps", false, {{KEY_DOWN, KEY_UP}, {}}, {"-PR", "---"}},
        {"down again while down", false, {{KEY_DOWN}, {KEY_DOWN}, {KEY_UP, KEY_DOWN}}, {"DP-", "D--", "DPR"}},
        {"button held", true, {{BUTTON_DOWN}, {}, {BUTTON_UP}, {}}, {"DP-", "D--", "--R", "---"}},
        // A press the step has not seen stays beside its release.
        {"click between two steps", true, {{BUTTON_DOWN, BUTTON_UP}, {}}, {"-PR", "---"}},
        {"release and press between two steps", true, {{BUTTON_DOWN}, {BUTTON_UP, BUTTON_DOWN}}, {"DP-", "DPR"}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (size_t step = 0; step < c.steps.size(); ++step) {
            for (Act act : c.steps[step]) {
                switch (act) {
                case KEY_DOWN: IO_KeyDownEvent('K', 0, false); break;
                case KEY_REPEAT: IO_KeyDownEvent('K', 0, true); break;
                case KEY_UP: IO_KeyUpEvent('K', 0); break;
                case BUTTON_DOWN: IO_MouseDownEvent(2, 0, 0); break;
                case BUTTON_UP: IO_MouseUpEvent(2, 0, 0); break;
                }
            }
            IO_Update();
            EXPECT_EQ(c.button ? ButtonFlags(2) : KeyFlags('K'), c.seen[step]) << c.name << ", step " << step + 1;
        }
    }
}

TEST_F(InputState, LeftButtonOnItsOwnAndWithATouchHoldingTheFirstRecord)
{
    IO_SetMousePosition(30, 40);
    IO_MouseDownEvent(1, 30, 40);
    IO_Update();
    EXPECT_EQ(ButtonFlags(1), "DP-");
    IO_SetMousePosition(35, 41);
    IO_Update();
    EXPECT_EQ(ButtonFlags(1), "D--");
    EXPECT_EQ(Input_GetRawMouseX(0), 35);  // follows the mouse while held
    IO_MouseUpEvent(1, 35, 41);
    IO_Update();
    EXPECT_EQ(ButtonFlags(1), "--R");

    // A touch that came first holds record 0; the click opens record 1 and becomes device 1.
    g_PointerRecords[0] = {0x80000003u, 5, 6, 77};
    IO_SetDevicePointer(0, 5, 6, true);
    IO_SetMousePosition(90, 80);
    IO_MouseDownEvent(1, 90, 80);
    IO_Update();
    EXPECT_EQ(ButtonFlags(1, 0), "DP-");
    EXPECT_EQ(ButtonFlags(1, 1), "DP-");
    EXPECT_EQ(Input_GetRawMouseX(0), 5);
    EXPECT_EQ(Input_GetRawMouseX(1), 90);
    EXPECT_EQ(g_PointerRecords[1].state, 0x80000002u);

    // Touch contacts beyond the tenth feed no device.
    EXPECT_EQ(Input_GetRawMouseX(10), 0);
    EXPECT_FALSE(IO_MouseButtonDown(1, 10));
}

TEST_F(InputState, CurrentKeyFallsBackAndTheKeyMapRedirects)
{
    IO_KeyDownEvent('A', 0, false);
    IO_KeyDownEvent('B', 0, false);
    IO_KeyUpEvent('B', 0);
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    EXPECT_EQ(IO_GetLastKey(), 'B');
    IO_KeyUpEvent('A', 0);
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 0);

    IO_SetKeyMap(65, 66);
    IO_SetKeyMap(67, 300);  // sent above 255: the event is dropped
    IO_KeyDownEvent(65, 0, false);
    IO_KeyDownEvent(67, 0, false);
    IO_Update();
    EXPECT_EQ(KeyFlags(66), "DP-");
    EXPECT_EQ(KeyFlags(65), "---");
    EXPECT_EQ(KeyFlags(67), "---");
    EXPECT_EQ(IO_GetLastKey(), 66);
    IO_ResetKeyMap();
    EXPECT_EQ(IO_MapKey(65), 65u);
    EXPECT_EQ(IO_MapKey(1000), 1000u);
}

TEST_F(InputState, TypedTextKeepsBackspacesOutControlCharactersAndIsCutBack)
{
    for (uint32_t c : {0x61u, 0x62u, 8u, 0x63u, 13u, 0xE9u})  // a b backspace c CR é
        IO_CharEvent(c);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "ac\xC3\xA9");
    EXPECT_EQ(IO_GetLastChar(), 0xE9);
    IO_CharEvent(13);
    IO_Update();
    EXPECT_EQ(IO_GetLastChar(), 13);  // seen, though not added

    IO_SetKeyboardString(std::string(1022, 'x').c_str());
    IO_CharEvent('y');  // the 1023rd
    IO_CharEvent('z');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "xz");

    IO_SetKeyboardString(std::string(2000, 'k').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u);
}

TEST_F(InputState, StateSetBeforeTheFirstStepSurvivesIt)
{
    // A fresh start: the first hand-over copies the current set into the pending one.
    IO_Init();
    IO_SetKeyboardString("kept");
    IO_SetLastKey(70);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "kept");
    EXPECT_EQ(IO_GetLastKey(), 70);
}

TEST_F(InputState, ClearsAndTheWheel)
{
    IO_KeyDownEvent('Q', 0, false);
    IO_MouseDownEvent(3, 0, 0);
    IO_MouseWheelDownEvent(0, 0, 0, nullptr);
    IO_CharEvent('t');
    IO_Update();
    EXPECT_TRUE(IO_MouseWheelDown(0));
    EXPECT_FALSE(IO_MouseWheelUp(0));
    IO_Update();
    EXPECT_FALSE(IO_MouseWheelDown(0));  // for exactly one step

    IO_SetMouseButton(0, 0);  // 0 cannot be stored
    EXPECT_EQ(IO_GetMouseButton(0), 3);
    IO_Clear();
    IO_Update();
    EXPECT_EQ(KeyFlags('Q'), "---");
    EXPECT_EQ(ButtonFlags(3), "---");
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputState, MouseDeltaFollowsTheWindowPositionAndWaitsOutTheLockDelay)
{
    IO_SetMousePosition(10, 20);
    IO_Update();
    IO_SetMousePosition(15, 12);
    IO_Update();
    EXPECT_EQ(IO_GetMouseDeltaX(), 5);
    EXPECT_EQ(IO_GetMouseDeltaY(), -8);
    IO_Update();
    EXPECT_EQ(IO_GetMouseDeltaX(), 0);

    // Locked: ten steps of no movement, then the distance from the window's centre
    // (a run without a window has a centre of 0, 0).
    IO_SetMouseLocked(true);
    for (int step = 0; step < 10; ++step) {
        IO_Update();
        EXPECT_EQ(IO_GetMouseDeltaX(), 0) << step;
    }
    IO_Update();
    EXPECT_EQ(IO_GetMouseDeltaX(), 15);
    EXPECT_EQ(IO_GetMouseDeltaY(), 12);
    IO_SetMouseLocked(false);
}

}  // namespace
