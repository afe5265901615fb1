// The graphics layer started on a hidden game window (OpenGL, or the null
// device), its state put back afterwards, and console lines kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/graphics/render_device_null.h"
#include "platform/window/game_window.h"
#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/gr_view.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/support/runner_fixture.h"

// Gives graphics tests a started device and a record of what was printed. SetUp points both global
// console pointers at the fixture's LineConsole, Start makes the window and then the device on it,
// and TearDown takes the device down before the window. A test calls Start itself, since SetUp
// opens no window.
class LineConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        // A longer message is cut to 2047 characters; nothing is put between the texts of two
        // calls.
        char line[2048];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};

class GraphicsTest : public test_support::RunnerTest {
protected:
    // A window of the size and the graphics layer on it.
    void Start(RenderDeviceKind kind, int32_t width, int32_t height, uint32_t flags = 0)
    {
        g_GameHeader.windowFlags = WINDOW_FLAG_SIZEABLE | flags;
        ASSERT_TRUE(Window_Create(width, height));
        GR_D3D_SetDeviceKind(kind);
        GR_D3D_Init(g_WindowHandle, width, height, flags);
        ASSERT_NE(GR_D3D_Device, nullptr) << "no graphics device; the console said: " << console.text;
        // A null device here would let a drawing test run without OpenGL, so the start fails
        // instead.
        if (kind == RenderDeviceKind::OpenGL) {
            ASSERT_STRNE(GR_D3D_Device->Info().name, "null") << "OpenGL is not available: " << console.text;
        }
        Runner_ProcessMessages();
        g_DisplayReset.countdown = 0;
        // Cleared last: the asserts above quote the start-up lines, and the test then finds just
        // what came later.
        console.text.clear();
    }

    // The cast is unchecked, so it holds only after Start with the null kind.
    NullRenderDevice* Null() { return static_cast<NullRenderDevice*>(GR_D3D_Device); }

    void SetUp() override
    {
        g_OutputConsole = &console;
        g_ErrorConsole = &console;
    }

    void TearDown() override
    {
        GR_D3D_Shutdown();
        Window_DestroyAndUnhook(g_WindowHandle);
        Runner_ClearQuit();
    }

    LineConsole console;
};
