// The keyboard and mouse built-ins over the current set: the special codes
// 0 and 1 for keys, -1 and 0 for buttons, devices, and the key map.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/value.h"
#include "runner/input/input_builtins.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "platform/window/window_events.h"
#include "runner/script/builtin_table.h"
#include "runner/window/window.h"
#include "runner/window_base/window_record.h"
#include "tests/support/runner_fixture.h"

namespace {

// Calls the input built-ins by name through the built-in table and checks what they return. A test
// hands in key, button or pointer events, runs IO_Update to turn the pending input into the
// current set, and then asks through Call. A check made before that update still sees the old
// step. The table and the input state are global, so SetUp makes both anew and TearDown takes them
// down.
class InputBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Emptied first, so what Call finds by name was registered by this SetUp.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        Builtin_Register("device_mouse_check_button", F_DeviceMouseCheckButton, 2);
        Builtin_Register("device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2);
        Builtin_Register("device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2);
        Builtin_Register("device_mouse_x_to_gui", F_DeviceMouseXToGui, 1);
        IO_Init();
        // One step without input, so that checks made before a test's first event read an idle
        // set.
        IO_Update();
    }
    void TearDown() override
    {
        IO_Shutdown();
        Builtin_FreeTable();
    }

    // The built-in's result: a real, or NaN when it left the result undefined.
    static double Call(const char* name, std::initializer_list<double> arguments)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        const char* ignored = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetInfo(id, &ignored, &routine, &count);
        // Room for four arguments; the tests pass two at most.
        RValue args[4] = {};
        int32_t argc = 0;
        for (double value : arguments) RValue_InitReal(&args[argc++], value);
        RValue result{};
        // Starts as undefined, so a built-in that returns without a value can be told from one
        // that returns 0.
        RValue_InitUndefined(&result);
        routine(result, nullptr, nullptr, argc, args);
        return RValue_Kind(&result) == VALUE_REAL ? result.real : std::nan("");
    }
};

TEST_F(InputBuiltins, KeyChecksWithTheSpecialCodes)
{
    // One row is asked twice, before and after 'A' goes down, so a check that is stuck on one
    // answer shows up in one of the columns.
    struct Case {
        const char* name;
        double key;
        double idle;  // in a step with no key
        double held;  // in the step that 'A' went down
    };
    // Code 0 asks for no key and 1 for any: with 'A' down, keyboard_check turns from 1 to 0 for
    // code 0 and from 0 to 1 for code 1. No key is released in either step, so the released check
    // for 0 stays 1. Codes outside the keys, 256 and -1, give 0.
    const Case cases[] = {
        {"keyboard_check", 0, 1, 0},          {"keyboard_check", 1, 0, 1},         {"keyboard_check", 'A', 0, 1},
        {"keyboard_check", 'B', 0, 0},        {"keyboard_check", 256, 0, 0},       {"keyboard_check", -1, 0, 0},
        {"keyboard_check_pressed", 0, 1, 0},  {"keyboard_check_pressed", 1, 0, 1}, {"keyboard_check_released", 0, 1, 1},
        {"keyboard_check_released", 1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, {c.key}), c.idle) << c.name << " " << c.key << " idle";
    IO_KeyDownEvent('A', 0, false);
    IO_Update();
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, {c.key}), c.held) << c.name << " " << c.key << " held";
    EXPECT_TRUE(IO_KeyboardCheck('A'));
    EXPECT_FALSE(IO_KeyboardCheck(300));
}

TEST_F(InputBuiltins, ButtonChecksDevicesAndClears)
{
    IO_MouseDownEvent(4, 0, 0);
    IO_MouseWheelUpEvent(0, 0, 0, nullptr);
    IO_Update();
    // With button 4 down, any button (-1) is true and no button (0) is false; 6 is no button and
    // gives 0.
    EXPECT_EQ(Call("mouse_check_button", {-1}), 1);
    EXPECT_EQ(Call("mouse_check_button", {0}), 0);
    EXPECT_EQ(Call("mouse_check_button", {4}), 1);
    EXPECT_EQ(Call("mouse_check_button", {6}), 0);
    EXPECT_EQ(Call("mouse_check_button_pressed", {4}), 1);
    EXPECT_EQ(Call("mouse_wheel_up", {}), 1);
    EXPECT_EQ(Call("mouse_wheel_down", {}), 0);
    EXPECT_EQ(Call("device_mouse_check_button", {0, 4}), 1);
    EXPECT_EQ(Call("device_mouse_check_button", {1, 0}), 1);   // device 1: no button down
    EXPECT_EQ(Call("device_mouse_check_button", {10, 0}), 0);  // no such device

    Call("mouse_clear", {-1});
    // Gone at once, with no update in between.
    EXPECT_EQ(Call("mouse_check_button", {-1}), 0);
    IO_Update();
    EXPECT_EQ(Call("mouse_check_button", {4}), 0);  // the pending set was cleared too

    IO_SetMousePosition(12, 34);
    IO_Update();
    EXPECT_EQ(Call("device_mouse_x_to_gui", {0}), 12);
    // For a device that does not exist the result is left undefined, which Call gives as NaN; the
    // button check above answers 0 instead.
    EXPECT_TRUE(std::isnan(Call("device_mouse_x_to_gui", {10})));
    EXPECT_TRUE(std::isnan(Call("device_mouse_x_to_gui", {-1})));
}

// A click whose press and release both reach the window between two steps,
// as a quick click does at a low frame rate: the step sees it pressed and
// released, not down, and the next step sees nothing.
TEST_F(InputBuiltins, AClickBetweenTwoStepsIsPressedAndReleasedInTheNextStep)
{
    // The events go in through the hook the window itself calls. Without one the test stops here
    // and does not call through null.
    ASSERT_NE(g_WindowHooks.proc, nullptr);
    for (double button : {1.0, 2.0, 3.0}) {
        // Press and release both go in before the update, so the state at the step's end is up
        // while both edges have happened.
        for (WindowEventKind kind : {WindowEventKind::MouseDown, WindowEventKind::MouseUp}) {
            WindowEvent event{};
            event.kind = kind;
            event.button = static_cast<int32_t>(button);
            event.clicks = 1;
            event.x = 40;
            event.y = 30;
            g_WindowHooks.proc(event);
        }
        IO_Update();
        struct Row {
            const char* name;
            bool device;
            double inTheStep;
            double inTheNext;
        };
        // The device flag says that Call must put device 0 before the button.
        const Row rows[] = {
            {"mouse_check_button_pressed", false, 1, 0},        {"mouse_check_button_released", false, 1, 0},
            {"mouse_check_button", false, 0, 0},                {"device_mouse_check_button_pressed", true, 1, 0},
            {"device_mouse_check_button_released", true, 1, 0}, {"device_mouse_check_button", true, 0, 0},
        };
        for (const Row& row : rows) {
            const double seen = row.device ? Call(row.name, {0, button}) : Call(row.name, {button});
            EXPECT_EQ(seen, row.inTheStep) << row.name << " button " << button;
        }
        // A step with no new events: the edges have to last for one step and no longer.
        IO_Update();
        for (const Row& row : rows) {
            const double seen = row.device ? Call(row.name, {0, button}) : Call(row.name, {button});
            EXPECT_EQ(seen, row.inTheNext) << row.name << " button " << button << ", the step after";
        }
    }
}

TEST_F(InputBuiltins, KeyMapClearAndIoClear)
{
    Call("keyboard_set_map", {65, 66});
    EXPECT_EQ(Call("keyboard_get_map", {65}), 66);
    // A code past the key table is its own mapping.
    EXPECT_EQ(Call("keyboard_get_map", {400}), 400);
    IO_KeyDownEvent(65, 0, false);
    IO_CharEvent('a');
    IO_Update();
    // The press of 65 counts as 66, the key it is mapped to.
    EXPECT_EQ(Call("keyboard_check", {66}), 1);
    Call("keyboard_unset_map", {});
    EXPECT_EQ(Call("keyboard_get_map", {65}), 65);

    // The press was stored under 66, so that is the code to clear, although the mapping is gone by
    // now.
    Call("keyboard_clear", {66});
    EXPECT_EQ(Call("keyboard_check", {66}), 0);
    Call("io_clear", {});
    // The update shows that no pending input brings the keys back after io_clear.
    IO_Update();
    EXPECT_EQ(Call("keyboard_check", {1}), 0);
    EXPECT_EQ(Call("keyboard_check_pressed", {1}), 0);
}

}  // namespace
