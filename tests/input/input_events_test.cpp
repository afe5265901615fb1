// The keyboard and mouse events raised each step, in their order, on the
// instances that should get them.
#include "runner/input/io_window_handlers.h"
#include "tests/input/input_game_fixture.h"

namespace input_game {
namespace {

using Events = std::vector<std::string>;

TEST_F(InputGame, AKeyHeldForThreeStepsThenReleased)
{
    Create(TYPIST);
    const Events idle = {"5:0 typist", "9:0 typist", "10:0 typist"};
    EXPECT_EQ(StepEvents(), idle);

    IO_KeyDownEvent(kKeyA, 0, false);
    EXPECT_EQ(StepEvents(), (Events{"5:65 typist", "9:65 typist", "5:1 typist", "9:1 typist", "10:0 typist"}));
    IO_KeyDownEvent(kKeyA, 0, true);  // auto-repeat
    EXPECT_EQ(StepEvents(), (Events{"5:65 typist", "5:1 typist", "9:0 typist", "10:0 typist"}));
    EXPECT_EQ(StepEvents(), (Events{"5:65 typist", "5:1 typist", "9:0 typist", "10:0 typist"}));
    IO_KeyUpEvent(kKeyA, 0);
    EXPECT_EQ(StepEvents(), (Events{"10:65 typist", "5:0 typist", "9:0 typist", "10:1 typist"}));
    EXPECT_EQ(StepEvents(), idle);

    // Codes below 8 raise nothing of their own, though keyboard_check sees them.
    IO_KeyDownEvent(5, 0, false);
    EXPECT_EQ(StepEvents(), idle);
    EXPECT_TRUE(IO_KeyDown(5));
}

TEST_F(InputGame, ALeftPressRaisesItsEventsInOrderAndOnlyUnderTheMouse)
{
    Create(BUTTON, 100.0f, 100.0f);
    IO_SetMousePosition(300, 300);  // away from the button
    EXPECT_EQ(StepEvents(), Events{});

    IO_SetMousePosition(108, 104);
    EXPECT_EQ(StepEvents(), Events{"6:3 button"});  // no button, under the mouse
    IO_MouseDownEvent(1, 108, 104);
    EXPECT_EQ(StepEvents(), (Events{"6:4 button", "6:12 button", "6:53 button", "6:0 button", "6:50 button"}));
    EXPECT_EQ(StepEvents(), (Events{"6:0 button", "6:50 button"}));
    IO_MouseUpEvent(1, 108, 104);
    EXPECT_EQ(StepEvents(), (Events{"6:3 button", "6:7 button", "6:13 button", "6:56 button"}));

    // A click between two steps raises its pressed and its released events
    // in the one step; away from the button only those for all instances come.
    IO_SetMousePosition(300, 300);
    IO_MouseDownEvent(1, 300, 300);
    IO_MouseUpEvent(1, 300, 300);
    EXPECT_EQ(StepEvents(), (Events{"6:12 button", "6:53 button", "6:50 button", "6:13 button", "6:56 button"}));
    EXPECT_EQ(StepEvents(), Events{});

    IO_MouseWheelUpEvent(0, 0, 0, nullptr);
    IO_MouseWheelDownEvent(0, 0, 0, nullptr);
    EXPECT_EQ(StepEvents(), (Events{"6:60 button", "6:61 button"}));
}

TEST_F(InputGame, MouseEnterAndLeaveComeOnceEach)
{
    Create(HOVER, 100.0f, 100.0f);
    IO_SetMousePosition(10, 10);
    EXPECT_EQ(StepEvents(), Events{});
    IO_SetMousePosition(101, 101);
    EXPECT_EQ(StepEvents(), Events{"6:10 hover"});
    IO_SetMousePosition(115, 115);
    EXPECT_EQ(StepEvents(), Events{});
    IO_SetMousePosition(116, 101);  // the box's right edge is outside
    EXPECT_EQ(StepEvents(), Events{"6:11 hover"});
    EXPECT_EQ(StepEvents(), Events{});
}

}  // namespace
}  // namespace input_game
