// Live-wallpaper mode's window. Where the desktop has no background layer
// (SDL's offscreen driver here) the window is a normal one, said in one
// line. On a virtual X server the window is a desktop-type window over the
// monitor, below every other window, read back through Xlib; it counts as
// covered only when other windows hide all of it, the tick then testing
// every 10th time; the desktop mouse reaches the game once it is hooked.
#include <gtest/gtest.h>

#include <SDL.h>
#include <json-c/json.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/kernel/library.h"
#include "platform/window/game_window.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/input/io_state.h"
#include "runner/json/json_convert.h"
#include "runner/shell/tick.h"
#include "runner/wallpaper/wallpaper.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/script/builtin_table.h"
#include "tests/support/writer_game.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace wallpaper_window_test {

using test_support::CallBuiltin;

// What the tests ask of the X server on a connection of their own. Xlib's
// names stay out of this file: windows and atoms are its 32-bit XIDs held
// in unsigned longs, the display an opaque pointer.
struct Xlib {
    using Display = void;
    using XID = unsigned long;
    Display* (*openDisplay)(const char*);
    int (*closeDisplay)(Display*);
    XID (*defaultRootWindow)(Display*);
    XID (*createSimpleWindow)(Display*, XID, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long);
    int (*mapWindow)(Display*, XID);
    int (*unmapWindow)(Display*, XID);
    int (*moveResizeWindow)(Display*, XID, int, int, unsigned, unsigned);
    int (*destroyWindow)(Display*, XID);
    int (*queryTree)(Display*, XID, XID*, XID*, XID**, unsigned*);
    int (*getGeometry)(Display*, XID, XID*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    XID (*internAtom)(Display*, const char*, int);
    int (*getWindowProperty)(Display*, XID, XID, long, long, int, XID, XID*, int*, unsigned long*, unsigned long*,
                             unsigned char**);
    int (*warpPointer)(Display*, XID, XID, int, int, unsigned, unsigned, int, int);
    int (*free)(void*);
    int (*sync)(Display*, int);

    bool Open()
    {
        const char* error = nullptr;
        void* library = Library_Open("libX11.so.6", &error);
        if (library == nullptr) return false;
        const auto find = [library](const char* name, auto* out) {
            *out = reinterpret_cast<std::remove_pointer_t<decltype(out)>>(Library_Find(library, name));
            return *out != nullptr;
        };
        return find("XOpenDisplay", &openDisplay) && find("XCloseDisplay", &closeDisplay) &&
               find("XDefaultRootWindow", &defaultRootWindow) && find("XCreateSimpleWindow", &createSimpleWindow) &&
               find("XMapWindow", &mapWindow) && find("XUnmapWindow", &unmapWindow) &&
               find("XMoveResizeWindow", &moveResizeWindow) && find("XDestroyWindow", &destroyWindow) &&
               find("XQueryTree", &queryTree) && find("XGetGeometry", &getGeometry) &&
               find("XInternAtom", &internAtom) && find("XGetWindowProperty", &getWindowProperty) &&
               find("XWarpPointer", &warpPointer) && find("XFree", &free) && find("XSync", &sync);
    }
};

class WallpaperWindow : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_savedOutput = g_OutputConsole;
        g_OutputConsole = &m_console;
        g_RunnerOptions.wallpaper = true;
        g_RunnerOptions.monitorChoice = MONITOR_MAIN;
        g_GameHeader.windowFlags = 0x2;
    }
    void TearDown() override
    {
        Window_DestroyAndUnhook(g_WindowHandle);
        g_RunnerOptions.wallpaper = false;
        g_RunnerOptions.monitorChoice = MONITOR_MAIN;
        g_RunnerOptions.monitorIndex = 0;
        g_OutputConsole = m_savedOutput;
    }

    test_support::CapturingConsole m_console;
    tagIConsole* m_savedOutput = nullptr;
};

TEST_F(WallpaperWindow, WithoutABackgroundLayerTheWindowIsANormalOne)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) GTEST_SKIP() << "the desktop has the layer here";
    ASSERT_TRUE(Window_Create(800, 480));
    EXPECT_FALSE(Window_IsWallpaper());
    EXPECT_EQ(Window_GetClientWidth(), 800);
    EXPECT_EQ(Window_GetClientHeight(), 480);
    const std::string line = "Live wallpaper mode needs an X11 desktop: running in a normal window\n";
    EXPECT_EQ(m_console.text.rfind(line, 0), 0u) << m_console.text;
    EXPECT_EQ(m_console.text.find(line, 1), std::string::npos) << m_console.text;
}

// The virtual X server's one screen is 1280 x 1024 (tests/run_under_xvfb.sh).
class WallpaperOnX11 : public WallpaperWindow {
protected:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver == nullptr || std::strcmp(driver, "x11") != 0) GTEST_SKIP() << "runs on a virtual X server";
        ASSERT_TRUE(m_x.Open());
        m_display = m_x.openDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        m_root = m_x.defaultRootWindow(m_display);
        WallpaperWindow::SetUp();
    }
    void TearDown() override
    {
        if (m_display == nullptr) return;
        WallpaperWindow::TearDown();
        if (m_other != 0) m_x.destroyWindow(m_display, m_other);
        m_x.closeDisplay(m_display);
    }

    // A window of the test's own mapped at the place given, then the
    // wallpaper made and shown, which a newly shown window would cover.
    void ShowWithAnotherWindow(int x, int y, unsigned width, unsigned height)
    {
        m_other = m_x.createSimpleWindow(m_display, m_root, x, y, width, height, 0, 0, 0);
        m_x.mapWindow(m_display, m_other);
        Settle();
        ASSERT_TRUE(Window_Create(640, 480));
        ASSERT_TRUE(Window_IsWallpaper());
        GameWindow_Show(g_WindowHandle);
        Settle();
    }
    void Settle()
    {
        m_x.sync(m_display, 0);
        SDL_PumpEvents();
        Timing_Wait(50000, false);
        SDL_PumpEvents();
        m_x.sync(m_display, 0);
    }

    // The root's children from the bottom of the stack up.
    std::vector<unsigned long> Stack()
    {
        unsigned long root = 0;
        unsigned long parent = 0;
        unsigned long* children = nullptr;
        unsigned count = 0;
        m_x.queryTree(m_display, m_root, &root, &parent, &children, &count);
        std::vector<unsigned long> stack(children, children + count);
        if (children != nullptr) m_x.free(children);
        return stack;
    }
    bool OfTypeDesktop(unsigned long window)
    {
        const unsigned long type = m_x.internAtom(m_display, "_NET_WM_WINDOW_TYPE", 0);
        const unsigned long desktop = m_x.internAtom(m_display, "_NET_WM_WINDOW_TYPE_DESKTOP", 0);
        unsigned long actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        constexpr unsigned long kAtom = 4;  // XA_ATOM
        if (m_x.getWindowProperty(m_display, window, type, 0, 8, 0, kAtom, &actual, &format, &count, &left, &data) !=
            0)
            return false;
        const bool desktopType = data != nullptr && count >= 1 && *reinterpret_cast<unsigned long*>(data) == desktop;
        if (data != nullptr) m_x.free(data);
        return desktopType;
    }
    // The wallpaper among the root's children: the one of the desktop's type.
    size_t WallpaperAt(const std::vector<unsigned long>& stack)
    {
        for (size_t i = 0; i < stack.size(); ++i)
            if (OfTypeDesktop(stack[i])) return i;
        return stack.size();
    }
    // The game subscribes to the desktop mouse, which hooks it.
    void HookDesktopMouse()
    {
        RValue names;
        json_object* tree = JSON_ParseText(R"(["desktop_mouse"])");
        JSON_ToRValue(&names, nullptr, tree);
        json_object_put(tree);
        RValue result;
        RValue_InitUndefined(&result);
        F_WallpaperSetSubscriptions(result, nullptr, nullptr, 1, &names);
        RValue_Release(&names);
    }

    Xlib m_x{};
    Xlib::Display* m_display = nullptr;
    unsigned long m_root = 0;
    unsigned long m_other = 0;
};

TEST_F(WallpaperOnX11, TheWindowIsADesktopWindowOverTheMonitorBelowTheOthers)
{
    ShowWithAnotherWindow(10, 10, 200, 200);
    const std::vector<unsigned long> stack = Stack();
    const size_t wallpaper = WallpaperAt(stack);
    ASSERT_LT(wallpaper, stack.size()) << "no window of type _NET_WM_WINDOW_TYPE_DESKTOP";
    size_t other = stack.size();
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i] == m_other) other = i;
    ASSERT_LT(other, stack.size());
    EXPECT_LT(wallpaper, other);  // below the window shown before it

    unsigned long root = 0;
    int x = -1;
    int y = -1;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    m_x.getGeometry(m_display, stack[wallpaper], &root, &x, &y, &width, &height, &border, &depth);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 1024u);
    // The game's own size is the monitor's.
    EXPECT_EQ(g_GameHeader.windowWidth, 1280);
    EXPECT_EQ(g_GameHeader.windowHeight, 1024);
    EXPECT_EQ(m_console.text.find("normal window"), std::string::npos) << m_console.text;
}

// A monitor number that names no monitor takes the primary one.
TEST_F(WallpaperOnX11, AMonitorNumberOutsideTheListTakesThePrimaryMonitor)
{
    g_RunnerOptions.monitorChoice = MONITOR_INDEX;
    g_RunnerOptions.monitorIndex = 7;
    ShowWithAnotherWindow(0, 0, 10, 10);
    EXPECT_EQ(Window_GetClientWidth(), 1280);
    EXPECT_EQ(Window_GetClientHeight(), 1024);
}

TEST_F(WallpaperOnX11, ItIsCoveredOnlyWhileOtherWindowsHideAllOfIt)
{
    ShowWithAnotherWindow(0, 0, 1280, 1000);
    EXPECT_FALSE(Wallpaper_IsCovered());
    m_x.moveResizeWindow(m_display, m_other, 0, 0, 1280, 1024);
    Settle();
    EXPECT_TRUE(Wallpaper_IsCovered());

    // The tick looks again on every 60th tick while it is shown: within 60
    // it finds it covered, and runs no frame from then on.
    g_Window.covered = false;
    int ticks = 1;
    while (!Tick_WallpaperStaysCovered() && ticks < 60) ++ticks;
    EXPECT_TRUE(g_Window.covered);
    // Covered, it looks every 10th tick: shown again, it runs frames within 10.
    m_x.unmapWindow(m_display, m_other);
    Settle();
    ticks = 1;
    while (Tick_WallpaperStaysCovered() && ticks < 10) ++ticks;
    EXPECT_FALSE(g_Window.covered);
    EXPECT_LE(ticks, 10);
}

TEST_F(WallpaperOnX11, TheDesktopMouseReachesTheGameOnceHooked)
{
    ShowWithAnotherWindow(600, 600, 100, 100);
    HookDesktopMouse();
    EXPECT_NE(m_console.text.find("#######!!!!!####### Hooking Mouse Input\n"), std::string::npos) << m_console.text;
    EXPECT_TRUE(g_Window.timerDriven);
    // The frame timer fires at once, then a frame later.
    EXPECT_TRUE(Runner_FrameTimerFired());
    Runner_ArmFrameTimer();
    EXPECT_GT(Runner_FrameTimerWait(1000000), 0);

    m_x.warpPointer(m_display, 0, m_root, 0, 0, 0, 0, 321, 123);
    Settle();
    Wallpaper_LookAtMouse();
    IO_Update();  // the frame's input step
    EXPECT_EQ(IO_GetWindowMouseX(), 321);
    EXPECT_EQ(IO_GetWindowMouseY(), 123);
}

// The game cannot move its wallpaper off the monitor it covers.
TEST_F(WallpaperOnX11, APositionOrCentringLeavesTheWallpaperWhereItIs)
{
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();
    ShowWithAnotherWindow(600, 600, 100, 100);
    CallBuiltin("window_set_position", nullptr, {100.0, 120.0});
    CallBuiltin("window_center", nullptr, {});
    Settle();
    Runner_ProcessMessages();
    const std::vector<unsigned long> stack = Stack();
    const size_t wallpaper = WallpaperAt(stack);
    ASSERT_LT(wallpaper, stack.size());
    unsigned long root = 0;
    int x = -1;
    int y = -1;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    m_x.getGeometry(m_display, stack[wallpaper], &root, &x, &y, &width, &height, &border, &depth);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 1280u);
    Builtin_FreeTable();
}

// A click on the wallpaper reaches its own window as well as the desktop
// mouse; the game takes it once, from the desktop mouse, as it takes
// nothing else of the window's own mouse: no wheel.
TEST_F(WallpaperOnX11, TheWallpapersOwnMouseEventsAreNotTheGames)
{
    const char* error = nullptr;
    void* xtest = Library_Open("libXtst.so.6", &error);
    if (xtest == nullptr) GTEST_SKIP() << "no XTest library";
    using FakeButton = int (*)(Xlib::Display*, unsigned, int, unsigned long);
    const auto fakeButton = reinterpret_cast<FakeButton>(Library_Find(xtest, "XTestFakeButtonEvent"));
    ASSERT_NE(fakeButton, nullptr);
    ShowWithAnotherWindow(600, 600, 100, 100);
    HookDesktopMouse();
    m_x.warpPointer(m_display, 0, m_root, 0, 0, 0, 0, 100, 100);
    Settle();
    Runner_ProcessMessages();
    Wallpaper_LookAtMouse();
    IO_Update();

    const auto press = [&](unsigned button, bool down) {
        fakeButton(m_display, button, down ? 1 : 0, 0);
        Settle();
        Runner_ProcessMessages();  // the window's own events
        Wallpaper_LookAtMouse();   // the desktop mouse
        IO_Update();
    };
    press(1, true);
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
    EXPECT_FALSE(IO_MouseButtonDown(1, 1)) << "the one click made a second contact";
    press(1, false);
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
    // The wheel turned over the wallpaper: button 4 down and up.
    press(4, true);
    EXPECT_FALSE(IO_MouseWheelUp(0));
    press(4, false);
}

}  // namespace wallpaper_window_test
