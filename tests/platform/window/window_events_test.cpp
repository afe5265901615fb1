// Events pushed into SDL's queue reach the window's handlers, and through
// them the input layer, as virtual-key codes and button numbers; each test
// reads the input state after the step that follows.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gamepad/pad_system.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/input/io_state.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_record.h"
#include "tests/platform/window_test_support.h"

namespace {

// The window's events of this pass, then a step: the keys that went down
// (positive) and up (negative) since the last step, in code order.
std::vector<int32_t> StepKeys()
{
    Runner_ProcessMessages();
    IO_Update();
    std::vector<int32_t> keys;
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key)
        if (IO_KeyPressed(key)) keys.push_back(key);
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key)
        if (IO_KeyReleased(key)) keys.push_back(-key);
    return keys;
}

TEST_F(GameWindowTest, KeysReachInputAsVirtualKeyCodes)
{
    struct Case {
        SDL_Scancode scancode;
        std::vector<int32_t> keys;  // down positive, then up negative
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, {'A', -'A'}},
        {SDL_SCANCODE_Z, {'Z', -'Z'}},
        {SDL_SCANCODE_1, {'1', -'1'}},
        {SDL_SCANCODE_0, {'0', -'0'}},
        {SDL_SCANCODE_F1, {0x70, -0x70}},
        {SDL_SCANCODE_F12, {0x7B, -0x7B}},
        {SDL_SCANCODE_KP_1, {0x61, -0x61}},
        {SDL_SCANCODE_KP_0, {0x60, -0x60}},
        {SDL_SCANCODE_LEFT, {VK_LEFT, -VK_LEFT}},
        {SDL_SCANCODE_PAGEDOWN, {VK_NEXT, -VK_NEXT}},
        {SDL_SCANCODE_KP_ENTER, {VK_RETURN, -VK_RETURN}},
        {SDL_SCANCODE_SEMICOLON, {0xBA, -0xBA}},
        {SDL_SCANCODE_GRAVE, {0xC0, -0xC0}},
        // Shift is never split; Control and Alt come again as their side.
        {SDL_SCANCODE_LSHIFT, {VK_SHIFT, -VK_SHIFT}},
        {SDL_SCANCODE_RSHIFT, {VK_SHIFT, -VK_SHIFT}},
        {SDL_SCANCODE_LCTRL, {VK_CONTROL, VK_LCONTROL, -VK_CONTROL, -VK_LCONTROL}},
        {SDL_SCANCODE_RCTRL, {VK_CONTROL, VK_RCONTROL, -VK_CONTROL, -VK_RCONTROL}},
        {SDL_SCANCODE_LALT, {VK_MENU, VK_LMENU, -VK_MENU, -VK_LMENU}},
        {SDL_SCANCODE_RALT, {VK_MENU, VK_RMENU, -VK_MENU, -VK_RMENU}},
        {SDL_SCANCODE_AUDIOPLAY, {}},  // unknown to the runner
    };
    for (const Case& c : cases) {
        PushKey(true, c.scancode);
        PushKey(false, c.scancode);
        EXPECT_EQ(StepKeys(), c.keys) << SDL_GetScancodeName(c.scancode);
    }
}

TEST_F(GameWindowTest, KeyDownCarriesRepeatsAndControlCharacters)
{
    PushKey(true, SDL_SCANCODE_B, KMOD_LSHIFT | KMOD_RCTRL, true);
    EXPECT_EQ(StepKeys(), std::vector<int32_t>{});  // a repeat is no press
    EXPECT_TRUE(IO_KeyDown('B'));
    EXPECT_EQ(IO_GetLastKey(), 'B');
    EXPECT_EQ(IO_GetLastChar(), 2);  // Control+B

    struct Case {
        SDL_Scancode scancode;
        uint32_t character;
    };
    for (const Case& c : {Case{SDL_SCANCODE_BACKSPACE, 8}, Case{SDL_SCANCODE_TAB, 9}, Case{SDL_SCANCODE_RETURN, 13},
                          Case{SDL_SCANCODE_ESCAPE, 27}}) {
        PushKey(true, c.scancode);
        StepKeys();
        EXPECT_EQ(IO_GetLastChar(), static_cast<int32_t>(c.character)) << SDL_GetScancodeName(c.scancode);
    }
}

TEST_F(GameWindowTest, TypedTextReachesInputAsUtf16UnitsAndBecomesKeyboardString)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId();
    SDL_strlcpy(event.text.text, "a\xC3\xA9\xF0\x9F\x98\x80", sizeof event.text.text);  // a, é, an emoji
    SDL_PushEvent(&event);
    std::vector<uint32_t> seen;
    // Record every character, not only the last.
    struct Collector {
        static bool Hand(const WindowEvent& e, void* user)
        {
            if (e.kind == WindowEventKind::Character) static_cast<std::vector<uint32_t>*>(user)->push_back(e.character);
            Window_Proc(e);
            return true;
        }
    };
    WindowEvents_Pump(Collector::Hand, &seen);
    EXPECT_EQ(seen, (std::vector<uint32_t>{'a', 0xE9, 0xD83D, 0xDE00}));
    IO_Update();
    EXPECT_EQ(IO_GetLastChar(), 0x1F600);  // the pair joined
    EXPECT_STREQ(IO_GetKeyboardString(), "a\xC3\xA9\xF0\x9F\x98\x80");
}

TEST_F(GameWindowTest, MouseButtonsReachInputNumberedOneToFive)
{
    struct Case {
        uint8_t sdlButton;
        int32_t button;
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3}, {SDL_BUTTON_X1, 4}, {SDL_BUTTON_X2, 5}};
    for (const Case& c : cases) {
        for (bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = WindowId();
            event.button.button = c.sdlButton;
            event.button.x = 17;
            event.button.y = -3;  // a captured mouse reports outside the window
            SDL_PushEvent(&event);
            Runner_ProcessMessages();
            IO_Update();
            EXPECT_EQ(g_Window.captureCount, down ? 1 : 0);
            EXPECT_EQ(IO_MouseButtonPressed(c.button, 0), down) << c.button;
            EXPECT_EQ(IO_MouseButtonReleased(c.button, 0), !down) << c.button;
            EXPECT_EQ(IO_GetMouseLastButton(0), c.button);
        }
    }
    // The left button's pointer record kept where it went up.
    EXPECT_EQ(g_PointerRecords[0].x, 17);
    EXPECT_EQ(g_PointerRecords[0].y, -3);

    // SDL's click made from a touch is left to the touch's own pointer.
    SDL_Event touchClick{};
    touchClick.type = SDL_MOUSEBUTTONDOWN;
    touchClick.button.windowID = WindowId();
    touchClick.button.which = SDL_TOUCH_MOUSEID;
    touchClick.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&touchClick);
    Runner_ProcessMessages();
    IO_Update();
    EXPECT_FALSE(IO_MouseButtonPressed(1, 0));
}

TEST_F(GameWindowTest, WheelAndMouseMoves)
{
    for (int32_t notches : {1, -2, 0}) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = WindowId();
        event.wheel.y = notches;
        SDL_PushEvent(&event);
    }
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = WindowId();
    move.motion.x = 40;
    move.motion.y = 30;
    SDL_PushEvent(&move);
    Runner_ProcessMessages();
    IO_Update();
    EXPECT_TRUE(IO_MouseWheelUp(0));
    EXPECT_TRUE(IO_MouseWheelDown(0));
    EXPECT_EQ(IO_GetWindowMouseX(), 40);
    EXPECT_EQ(IO_GetWindowMouseY(), 30);

    WindowEvent still{};
    still.kind = WindowEventKind::MouseWheel;
    EXPECT_EQ(Window_Proc(still), 1);  // no movement: answered, nothing else
    IO_Update();
    EXPECT_FALSE(IO_MouseWheelUp(0) || IO_MouseWheelDown(0));
}

TEST_F(GameWindowTest, AltF4ClosesTheWindowAndAltEnterSwitchesFullscreen)
{
    g_GameRunning = true;
    PushKey(true, SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_EQ(StepKeys(), std::vector<int32_t>{VK_RETURN});
    EXPECT_EQ(SharedRunnerBlock_Get()->fullscreenWanted, 1);
    EXPECT_FALSE(g_RunnerQuitSeen);

    PushKey(true, SDL_SCANCODE_F4, KMOD_LALT);
    PushKey(true, SDL_SCANCODE_A);  // queued before the quit: still handled
    EXPECT_EQ(StepKeys(), (std::vector<int32_t>{'A'}));
    EXPECT_TRUE(g_RunnerQuitSeen);
    EXPECT_FALSE(g_GameRunning);
    EXPECT_EQ(console.text, "###game_end###254\n");
}

TEST_F(GameWindowTest, ProcessQuitEndsThePassAndLeavesTheRestQueued)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PushKey(true, SDL_SCANCODE_A);
    EXPECT_EQ(StepKeys(), std::vector<int32_t>{});
    EXPECT_TRUE(g_RunnerQuitSeen);
    EXPECT_EQ(StepKeys(), std::vector<int32_t>{'A'});
}

TEST_F(GameWindowTest, FocusLossPausesClearsInputAndFreesPointers)
{
    for (int64_t id : {7, 8}) {
        WindowEvent down{};
        down.kind = WindowEventKind::PointerDown;
        down.pointerId = id;
        down.x = 5;
        Window_Proc(down);
    }
    WindowEvent up{};
    up.kind = WindowEventKind::PointerUp;
    up.pointerId = 8;
    Window_Proc(up);
    EXPECT_EQ(g_PointerRecords[0].state, 0x80000003u);
    EXPECT_EQ(g_PointerRecords[1].pointerId, 0xFFFFFFFFu);
    PushKey(true, SDL_SCANCODE_A);
    StepKeys();
    ASSERT_TRUE(IO_KeyDown('A'));
    ASSERT_TRUE(IO_MouseButtonDown(1, 0));  // the touch holding record 0

    const int32_t pauses = PauseEvent_RegisteredCount();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    StepKeys();
    EXPECT_EQ(PauseEvent_RegisteredCount(), pauses + 1);
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(SharedRunnerBlock_Get()->windowActive, 0);
    EXPECT_EQ(g_PointerRecords[0].state, 0u);
    EXPECT_EQ(g_PointerRecords[0].pointerId, 0xFFFFFFFFu);
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    // The contact whose up never came keeps its index's touch flag: the next
    // one there holds the button down without a new press.
    WindowEvent again{};
    again.kind = WindowEventKind::PointerDown;
    again.pointerId = 9;
    Window_Proc(again);
    StepKeys();
    EXPECT_TRUE(IO_MouseButtonDown(1, 0));
    EXPECT_FALSE(IO_MouseButtonPressed(1, 0));

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Runner_ProcessMessages();
    EXPECT_EQ(SharedRunnerBlock_Get()->windowActive, 1);
    EXPECT_EQ(PauseEvent_RegisteredCount(), pauses + 1);
}

TEST_F(GameWindowTest, OnlyTheEndOfAUserResizeRequestsTheDisplayReset)
{
    g_Window.ignoreNextSize = true;
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 240);  // the one creation sends
    Runner_ProcessMessages();
    EXPECT_EQ(g_DisplayReset.countdown, 0);

    SDL_SetWindowSize(SDL_GetWindowFromID(WindowId()), 400, 300);
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 400, 300);
    Runner_ProcessMessages();
    EXPECT_EQ(g_DisplayReset.countdown, 10);
    EXPECT_EQ(g_DisplayReset.requestedWidth, 400);
    EXPECT_EQ(g_DisplayReset.requestedHeight, 300);
    EXPECT_TRUE(g_DisplayReset.sizeAlreadyApplied);

    // While the countdown runs, the size changes the reset itself makes are ignored.
    g_DisplayReset.countdown = 4;
    SDL_SetWindowSize(SDL_GetWindowFromID(WindowId()), 410, 310);
    Runner_ProcessMessages();
    EXPECT_EQ(g_DisplayReset.countdown, 4);
    EXPECT_EQ(g_DisplayReset.requestedWidth, 400);
}

// With no desktop to hand focus out, the shown window has it: the gamepads
// are read and a game that pauses while inactive runs. Hidden, it has not.
TEST_F(GameWindowTest, AShownWindowWithoutADesktopHasTheFocus)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") != 0) GTEST_SKIP() << "needs the offscreen driver";
    SDL_Window* window = SDL_GetWindowFromID(WindowId());
    SDL_HideWindow(window);
    EXPECT_FALSE(Window_HasFocus());
    SDL_ShowWindow(window);
    EXPECT_TRUE(Window_HasFocus());
}

// A pad moved while a window exists reads as moved, whoever has the focus.
TEST_F(GameWindowTest, APadMovesWithAWindowOpen)
{
    ASSERT_TRUE(PadSystem_Start());
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Window Test Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    PadHandle* pad = Pad_Open(index, true);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    PadSystem_Update();
    PadControllerState state;
    ASSERT_TRUE(Pad_ReadController(pad, &state));
    EXPECT_EQ(state.leftX, 32767);
    EXPECT_NE(state.buttons & PAD_BIT_A, 0);
    Pad_Close(pad);
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    PadSystem_Stop();
}

TEST(FrameTimer, AGameSpeedBelowOneCountsAsOne)
{
    struct Case {
        double fps;
        int64_t due;
    };
    for (const Case& c :
         {Case{60.0, -166666}, Case{30.9, -333333}, Case{0.5, -10000000}, Case{0.0, -10000000}, Case{-5.0, -10000000},
          // Truncated as the processor does: past the 64-bit integers, or no number, is the lowest one.
          Case{1.0e30, -10000000}, Case{static_cast<double>(NAN), -10000000}, Case{1.0e7, -1}})
        EXPECT_EQ(Runner_FrameTimerDueTime(c.fps), c.due) << c.fps;
}

}  // namespace
