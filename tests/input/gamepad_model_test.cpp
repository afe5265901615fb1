// The gamepad device's reading rules (dead zone, threshold, edges, axis
// halves), connection events, and the standard constants per slot kind.
#include <gtest/gtest.h>

#include "runner/events/async_events.h"
#include "runner/input/gamepad/gamepad_device.h"
#include "runner/input/gamepad/gamepad_slots.h"
#include "tests/support/async_event_log.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace gamepad_model_test {

class GamepadModel : public test_support::RunnerTest {
protected:
    GamepadModel() : pad(4, 2)
    {
        g_OutputConsole = &output;
        Gamepad_SetCount(3);
        // The pad is put in slot 2 before it connects, so that the connection events can name its
        // index.
        Gamepad_SetDevice(2, &pad);
        pad.SetConnected(true);
    }
    ~GamepadModel() override
    {
        // Drops the slots while pad, a member, still exists.
        Gamepad_SetCount(0);
        g_OutputConsole = saved;
    }

    // Update gets bare pointers and no lengths, so a list must be empty or full: four buttons, two
    // axes. An empty list is passed as null.
    void Step(std::initializer_list<float> buttons, std::initializer_list<float> axes)
    {
        pad.Update(buttons.size() != 0 ? buttons.begin() : nullptr, axes.size() != 0 ? axes.begin() : nullptr);
    }

    test_support::CapturingConsole output;
    tagIConsole* saved = g_OutputConsole;
    test_support::AsyncEventLog log;
    GamepadDevice pad;
};

TEST_F(GamepadModel, DeadZoneScalesTheRestOfTheAxis)
{
    struct Case {
        float deadZone, axis;
        int32_t code;
        float expected;
    };
    // Past the dead zone the rest is stretched to the full range: (0.5 - 0.25) / (1 - 0.25) =
    // 0.333. With a zone of 1 that formula would divide by zero; there a non-zero axis reads 1
    // with its sign. Code bit 0x8000 flips the sign, and axis 2 or -1, which the pad lacks, reads
    // 0.
    const Case cases[] = {
        {0.25f, 0.5f, 0, 0.3333333f},   {0.25f, 0.2f, 0, 0.0f},      {0.25f, 0.5f, 0x8000, -0.3333333f},
        {0.25f, -0.5f, 0, -0.3333333f}, {1.0f, 0.7f, 0, 1.0f},       {1.0f, -0.7f, 0, -1.0f},
        {1.0f, 0.0f, 0, 0.0f},          {0.0f, -0.4f, 0x8000, 0.4f}, {0.0f, 0.4f, 2, 0.0f},
        {0.0f, 0.4f, -1, 0.0f},
    };
    for (const Case& c : cases) {
        pad.SetAxisDeadZone(c.deadZone);
        Step({}, {c.axis, 0.0f});
        EXPECT_NEAR(pad.AxisValue(c.code), c.expected, 1e-6f) << c.deadZone << " " << c.axis << " " << c.code;
    }
    // A button read as an axis: no dead zone, no inversion.
    Step({0.0f, 0.75f, 0.0f, 0.0f}, {});
    EXPECT_FLOAT_EQ(pad.AxisValue(0x1001), 0.75f);
    EXPECT_FLOAT_EQ(pad.AxisValue(0x1009), 0.0f);
}

TEST_F(GamepadModel, ButtonsHaveEdgesBetweenSteps)
{
    const bool expected[][3] = {// down, pressed, released per step of button 0
                                {true, true, false},
                                {true, false, false},
                                {false, false, true},
                                {false, false, false}};
    // With the starting threshold 0.2 counts as up, so the third step is the release; the fourth
    // has no edge left.
    const float values[] = {1.0f, 1.0f, 0.2f, 0.0f};
    for (int step = 0; step < 4; ++step) {
        Step({values[step], 0.0f, 0.0f, 0.0f}, {});
        EXPECT_EQ(pad.ButtonDown(0), expected[step][0]) << step;
        EXPECT_EQ(pad.ButtonPressed(0), expected[step][1]) << step;
        EXPECT_EQ(pad.ButtonReleased(0), expected[step][2]) << step;
    }
    pad.SetButtonThreshold(0.3f);
    Step({0.4f, 0.0f, 0.0f, 0.0f}, {});
    EXPECT_TRUE(pad.ButtonDown(0));
    EXPECT_FALSE(pad.ButtonDown(4));
    EXPECT_FALSE(pad.ButtonDown(-1));
}

TEST_F(GamepadModel, AxisHalvesReadAsButtons)
{
    pad.SetAxisDeadZone(0.1f);
    struct Case {
        float axis;
        int32_t code;
        float value;
        bool down;
    };
    // 0x1000 and 0x5000 read the upper half of axis 0, 0x3000 the lower half as a positive value.
    // The dead zone cuts here but does not stretch: 0.6 stays 0.6, where AxisValue would give 0.5
    // / 0.9 = 0.556.
    const Case cases[] = {
        {-0.05f, 0x1000, 0.0f, false}, {0.6f, 0x1000, 0.6f, true},  {0.6f, 0x5000, 0.6f, true},
        {-0.6f, 0x3000, 0.6f, true},   {0.6f, 0x3000, 0.0f, false}, {-0.05f, 0x3000, 0.0f, false},
        {0.6f, 0x1002, 0.0f, false},
    };
    for (const Case& c : cases) {
        Step({}, {c.axis, 0.0f});
        EXPECT_FLOAT_EQ(pad.ButtonValue(c.code), c.value) << c.axis << " " << c.code;
        EXPECT_EQ(pad.ButtonDown(c.code), c.down) << c.axis << " " << c.code;
    }
    // The edge of a half comes from the previous axes.
    Step({}, {0.0f, 0.0f});
    // The last row left the axis at 0.6, which is already down; without the step at rest this one
    // would bring no press.
    Step({}, {0.9f, 0.0f});
    EXPECT_TRUE(pad.ButtonPressed(0x1000));
    Step({}, {0.0f, 0.0f});
    EXPECT_TRUE(pad.ButtonReleased(0x1000));
}

TEST_F(GamepadModel, ALostPadPostsOneEventAndReadsNothing)
{
    pad.Resize(4, 2, 1);
    const int32_t hat = 3;
    // The temporary lists live until the call returns, so their pointers hold for the update.
    pad.Update(std::initializer_list<float>{1, 1, 1, 1}.begin(), std::initializer_list<float>{0.5f, 0.5f}.begin(),
               &hat);
    pad.SetConnected(false);
    // The second call changes nothing and must post no second event.
    pad.SetConnected(false);
    AsyncEvent_ProcessRequests();
    // One event is the discovery from the fixture's constructor, the other the loss.
    ASSERT_EQ(log.Seen().size(), 2u);
    EXPECT_EQ(log.Seen()[0]["event_type"], "gamepad discovered");
    EXPECT_EQ(log.Seen()[1]["event_type"], "gamepad lost");
    EXPECT_EQ(log.Seen()[1]["pad_index"], "2");
    EXPECT_EQ(log.Seen()[1].subtype, 75);
    EXPECT_EQ(pad.ButtonCount() + pad.AxisCount() + pad.HatCount(), 0);
    EXPECT_EQ(pad.ButtonValue(0), 0.0f);
    EXPECT_EQ(pad.HatValue(0), 0);
    pad.SetConnected(true);
    // The values from before the loss are gone, while the sizes are back.
    EXPECT_EQ(pad.AxisValue(0), 0.0f);
    EXPECT_EQ(pad.HatCount(), 1);
}

TEST_F(GamepadModel, TheRestartedGameHearsOfConnectedPads)
{
    GamepadDevice idle(1, 1);
    Gamepad_SetDevice(0, &idle);
    // Delivers the fixture's own discovery first, so the difference below counts just the new
    // events.
    AsyncEvent_ProcessRequests();
    const size_t before = log.Seen().size();
    Gamepad_PostDiscoveredAll();
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(log.Seen().size(), before + 1);
    EXPECT_EQ(log.Seen().back()["pad_index"], "2");
    EXPECT_EQ(Gamepad_SlotOf(&idle), 0);
}

// Buttons and axes read one table: a constant names the same device code
// whichever of the two asks.
TEST(GamepadConstants, MapPerSlotKind)
{
    struct Case {
        int32_t slot, code, mapped;
    };
    // The slots from 0 and those from 4 on map differently: 32777 is 5 in slot 2 and 8 in slot 6.
    // The stick constant 32786 carries the inversion bit 0x8000 in slot 0 but not in slot 4. Small
    // codes such as 100 pass through unchanged.
    const Case cases[] = {
        {2, 32777, 5}, {6, 32777, 8},  {2, 100, 100},      {6, 100, 100}, {0, 32769, 12},     {4, 32769, 0},
        {0, 32784, 3}, {4, 32784, 15}, {0, 32786, 0x8001}, {4, 32786, 1}, {1, 32788, 0x8003}, {0, 32785, 0},
        {4, 32785, 0}, {0, 32768, 0},  {4, 32789, 32789},  {3, 40000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gamepad_MapButtonInput(c.slot, c.code), c.mapped) << c.slot << " " << c.code;
        EXPECT_EQ(Gamepad_MapAxisInput(c.slot, c.code), c.mapped) << c.slot << " " << c.code;
    }
}

}  // namespace gamepad_model_test
