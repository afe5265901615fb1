// The game run in a child process with a script that acts at the start of
// chosen frames (after the controller's Step, before any Draw): the pointer
// put on room points through the view's own mapping, left-button presses and
// releases, and facts written for the parent.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/room/camera/view_regions.h"
#include "runner/script/builtin_variables.h"
#include "tests/game/game_run.h"

namespace panel_run {

using qwl::Value;

inline std::function<void(int32_t frame, CInstance* con)> s_script;
inline int32_t s_frame = 0;

// The controller's Step, then the script of the frame; the effects level
// stays 0 whatever the frame rate, so every shadow layer is drawn.
inline void ScriptedController(CInstance* self, CInstance* other)
{
    ++s_frame;
    game::qwl_Object_con_Step_0(self, other);
    qwl::SetGlobal(game::row_heatlevel, Value(0.0));
    if (s_script) s_script(s_frame, self);
}

inline void NoCodePane(CInstance*, CInstance*) {}

// The code pane stands aside (its Draw GUI would mark the pointer as over it
// wherever the pane lies on the window, and panels ignore presses there).
inline game_run::Run RunPanels(uint64_t frames, std::function<void(int32_t, CInstance*)> script,
                               const std::function<void()>& setup = nullptr)
{
    return game_run::RunGame(
        frames,
        [script, setup] {
            s_script = script;
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(ScriptedController));
            game_run::Replace("qwl_Object_blocks_frame_Draw_64", reinterpret_cast<void*>(NoCodePane));
            if (setup) setup();
        },
        nullptr);
}

// The window pixel whose room point is (rx, ry), found by stepping along the
// view's mapping from the window's corner with slopes taken nearby.
inline void WindowPoint(double rx, double ry, int32_t* wx, int32_t* wy)
{
    double px = 0, py = 0;
    for (int32_t round = 0; round < 6; ++round) {
        const auto x = static_cast<int32_t>(std::lround(px)), y = static_cast<int32_t>(std::lround(py));
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Window_MouseToRoom(x, y, &x0, &y0);
        Window_MouseToRoom(x + 16, y + 16, &x1, &y1);
        const double sx = (x1 - x0) / 16.0, sy = (y1 - y0) / 16.0;
        if (sx == 0 || sy == 0) break;
        px = x + (rx - x0) / sx;
        py = y + (ry - y0) / sy;
    }
    *wx = static_cast<int32_t>(std::lround(px));
    *wy = static_cast<int32_t>(std::lround(py));
}

inline void MoveTo(double rx, double ry)
{
    int32_t x = 0, y = 0;
    WindowPoint(rx, ry, &x, &y);
    IO_SetMousePosition(x, y);
}
inline void PressAt(double rx, double ry)
{
    int32_t x = 0, y = 0;
    WindowPoint(rx, ry, &x, &y);
    IO_SetMousePosition(x, y);
    IO_MouseDownEvent(1, x, y);
}
inline void ReleaseAt(double rx, double ry)
{
    int32_t x = 0, y = 0;
    WindowPoint(rx, ry, &x, &y);
    IO_SetMousePosition(x, y);
    IO_MouseUpEvent(1, x, y);
}

inline Value Con() { return qwl::Target(static_cast<double>(game::OBJ_CON)); }
inline Value Panel(const OVCVarRow& conVariable) { return qwl::Get(Con(), conVariable); }

inline std::string Text(const Value& value)
{
    char number[40];
    switch (RValue_Kind(value.get())) {
    case VALUE_STRING: return RValue_GetStringOrEmpty(value.get());
    case VALUE_BOOL: return value.get()->real > 0.5 ? "true" : "false";
    case VALUE_REAL: std::snprintf(number, sizeof number, "%.10g", value.get()->real); return number;
    case VALUE_UNDEFINED: return "undefined";
    default: return "kind" + std::to_string(RValue_Kind(value.get()));
    }
}
inline std::string Read(const Value& target, const OVCVarRow& row) { return Text(qwl::Get(target, row)); }

// "x y width height" of a panel.
inline std::string Box(const Value& panel)
{
    return Read(panel, game::row_x) + " " + Read(panel, game::row_y) + " " + Read(panel, game::row_width) + " " +
           Read(panel, game::row_height);
}

inline void Fact(const char* key, const std::string& text)
{
    std::fprintf(game_run::s_facts, "%s %s\n", key, text.c_str());
}

}  // namespace panel_run
