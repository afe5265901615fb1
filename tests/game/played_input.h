// Presses a player makes, fed to the window's input handlers on the fixed
// clock of a game run: one press and release every few frames, at a point
// of the GUI space or of a cell of the code pane's grid as it is shown at
// that moment (so a scrolled grid is pressed where the player sees it).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>

#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "tests/game/editor/editor_fixture.h"

namespace played_input {

// A press at (x, y) of the GUI space, or, for cell >= 0, at (x, y) from the
// top-left corner of that cell of the grid; with dragToY >= 0 the mouse
// goes to that y with the button held, and the button comes up there.
struct Press {
    const char* what;
    double x, y;
    int32_t cell = -1;
    double dragToY = -1;
};

constexpr int32_t kFirstFrame = 4;
constexpr int32_t kFramesPerPress = 9;  // move, press, (drag,) release, and time for a Step at interval 3
constexpr double kCellMiddle = 100;     // within a cell of the default side (214.6)

constexpr uint64_t FramesFor(size_t presses) { return kFirstFrame + presses * kFramesPerPress + 2; }

// Where the grid shows the top-left corner of a cell (the label's rule).
inline void CellCorner(int32_t cell, double* x, double* y)
{
    using editor_fixture::Pane;
    const auto pane = [](const OVCVarRow& row) { return game::editor::Number(qwl::Get(Pane(), row)); };
    const double frameX = pane(game::row_frame_x), columns = pane(game::row_columns);
    const double dx = 5464 - (5464 - frameX) * pane(game::row_delimiter_position);
    const double lx = frameX + (1 - pane(game::row_delimiter_position)) * 0.1 * pane(game::row_frame_width);
    const double side = std::clamp((dx - frameX - 250) / columns, 100.0, 1000.0);
    const double k = cell - pane(game::row_first_address);
    *x = frameX + std::floor(0.075 * (dx - lx)) + side * std::fmod(k, columns);
    *y = 556 + side * std::floor(k / columns);
}

inline void WindowPoint(double guiX, double guiY, int32_t* x, int32_t* y)
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Input_WindowToGui(0, 0, &x0, &y0);
    Input_WindowToGui(100, 100, &x1, &y1);
    *x = static_cast<int32_t>(std::lround((guiX - x0) / ((x1 - x0) / 100)));
    *y = static_cast<int32_t>(std::lround((guiY - y0) / ((y1 - y0) / 100)));
}

inline std::span<const Press> s_presses;
inline std::function<void(int32_t)> s_before;  // called with a press's index as it is made
inline int32_t s_frame = 0;

// Feeds this frame's event, then runs the controller's Step: the event
// reaches the input state the game reads in the next frame.
inline void Feed()
{
    ++s_frame;
    const int32_t n = (s_frame - kFirstFrame) / kFramesPerPress;
    const int32_t phase = (s_frame - kFirstFrame) % kFramesPerPress;
    if (s_frame < kFirstFrame || n >= static_cast<int32_t>(s_presses.size()) || phase > 3) return;
    const Press& press = s_presses[n];
    if (phase == 3 && press.dragToY < 0) return;
    double gx = press.x, gy = press.y;
    if (press.cell >= 0) {
        CellCorner(press.cell, &gx, &gy);
        gx += press.x;
        gy += press.y;
    }
    if (phase == 0 && s_before) s_before(n);
    if (phase >= 2 && press.dragToY >= 0) gy = press.dragToY;
    int32_t x = 0, y = 0;
    WindowPoint(gx, gy, &x, &y);
    // The mouse comes to the point a frame before the button goes down, as
    // a hand moves it: what the game tests from the last frame's hover (the
    // toolbox's, for one) then sees where the press lands.
    IO_SetMousePosition(x, y);
    if (phase == 1) IO_MouseDownEvent(1, x, y);
    if (phase == (press.dragToY >= 0 ? 3 : 2)) IO_MouseUpEvent(1, x, y);
}

inline void PressingController(CInstance* self, CInstance* other)
{
    Feed();
    game::qwl_Object_con_Step_0(self, other);
}

// In the child before the runner starts.
inline void Start(std::span<const Press> presses, std::function<void(int32_t)> before = nullptr)
{
    s_presses = presses;
    s_before = std::move(before);
    s_frame = 0;
    editor_fixture::NoteEffects();
    game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(PressingController));
}

}  // namespace played_input
