// The game window made for a test, with its events injected through SDL's
// queue and the console lines it writes kept.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/window/game_window.h"
#include "runner/core/console.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/input/io_devices.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/support/runner_fixture.h"

// Appends every formatted line to text, so a test can compare the runner's whole output with one
// string.
class KeptConsole final : public tagIConsole {
public:
    // The format attribute counts the implicit this as argument 1, so the format string is 2 and
    // its values start at 3.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        // A longer line is cut to 1023 characters plus the terminator.
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};

// Gives each test a new 320 by 240 window and a reset input state. Pushing an event only queues
// it: Runner_ProcessMessages hands it to the window, and IO_Update then makes it readable as this
// step's input.
class GameWindowTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_OutputConsole = &console;
        g_GameHeader.windowFlags = WINDOW_FLAG_SIZEABLE | WINDOW_FLAG_SHOW_CURSOR;
        ASSERT_TRUE(Window_Create(320, 240));
        Runner_ProcessMessages();  // whatever making the window queued
        Runner_ClearQuit();
        // Reset after the pump above, because a size event handled there can start the countdown.
        g_DisplayReset = DisplayResetState{};
        for (PointerRecord& record : g_PointerRecords) record = PointerRecord{};
        IO_Init();
        IO_Update();  // the first step's hand-over
        // Cleared last, so that text holds only what the test itself causes.
        console.text.clear();
    }

    void TearDown() override
    {
        IO_Shutdown();
        Window_DestroyAndUnhook(g_WindowHandle);
        Runner_ClearQuit();
    }

    uint32_t WindowId() const { return GameWindow_Id(g_WindowHandle); }

    // Fills in the scancode and modifiers but leaves keysym.sym at zero.
    void PushKey(bool down, SDL_Scancode scancode, uint16_t mod = KMOD_NONE, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = WindowId();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    // For size events data1 and data2 are the width and height. The window itself keeps its size,
    // so a test that needs both to agree also calls SDL_SetWindowSize.
    void PushWindowEvent(SDL_WindowEventID id, int32_t data1 = 0, int32_t data2 = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = WindowId();
        event.window.event = static_cast<Uint8>(id);
        event.window.data1 = data1;
        event.window.data2 = data2;
        SDL_PushEvent(&event);
    }

    KeptConsole console;
};
