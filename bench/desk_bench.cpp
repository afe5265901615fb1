// Corvellan's desk in this process (offscreen video driver unless another is
// set) with a looping program running: INC EAX in cell 0 and JMP -2 in
// cells 1 and 2, put in memory through the editor's own scripts and started
// as the Run button starts it. Frames are not paced (the game's own clock is
// a fixed one that every wait moves on). For the timed frames it prints the
// frames per second of the whole loop, the frame split in the thread's wall
// time (step: input and the update phases; draw: the room's drawing with
// the Draw GUI events; end: the batch flush and the present; and the rest),
// the device draw calls per frame, and the primitives one frame asks the
// drawing routines for, as the line bench/compare_desk.sh hands to LOVE.
//
//     build/bench/desk_bench [FRAMES] [--interval N] [--window-surface]
//     (FRAMES timed, 200 by default; N is the Run speed's interval, 3 as the
//     game starts: one instruction every N frames. The game draws into an
//     application surface of the room's size, 5464 x 3072, scaled onto the
//     window; --window-surface shrinks the surface to the window's size once
//     the desk stands, to show what that fill costs.)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/link/script_table.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "platform/window/game_window.h"
#include "runner/core/command_line.h"
#include "runner/core/value/conversions.h"
#include "runner/gamestate/game_state.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/shell/frame.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"

namespace {

using qwl::Value;
using Clock = std::chrono::steady_clock;

int64_t s_time = 0;
int64_t FixedNow() { return s_time; }
void FixedWait(int64_t microseconds) { s_time += microseconds > 0 ? microseconds : 0; }

// Frames before the program goes in, then frames before the timed ones.
constexpr int32_t kSetUpFrame = 5;
constexpr int32_t kRecordFrame = kSetUpFrame + 10;
constexpr int32_t kFirstTimed = kRecordFrame + 5;
int32_t s_timed = 200;
double s_interval = 3;
bool s_windowSurface = false;

// Palette positions: the 8-bit immediate, JMP Relative, INC EAX.
constexpr double kPaletteImm8 = 0;
constexpr double kPaletteJmpRelative = 27;
constexpr double kPaletteIncEax = 58;

Value Palette(double index)
{
    Value list = qwl::Get(game::editor::CodePane(), game::row_blocks), position(index), entry;
    qwl::CallBuiltin(nullptr, nullptr, entry.get(), game::ref_ds_list_find_value, list, position);
    return entry;
}

Value Place(double palette, double address)
{
    Value args[] = {Palette(palette), Value(address)};
    return game::editor::CallRow(nullptr, nullptr, game::SCRIPT_PLACE_BLOCK, args, 2);
}

void PutLoopAndRun(CInstance* con)
{
    Place(kPaletteIncEax, 0);
    Place(kPaletteJmpRelative, 1);
    // The displacement as the immediate's editor leaves it: its number and its byte.
    Value displacement = Place(kPaletteImm8, 2);
    qwl::Set(displacement, game::row_decimal_data, Value(-2.0));
    qwl::Set(displacement, game::row_opcode, Value("FE"));
    qwl::StoreMember(con, game::row_interval, Value(s_interval));
    qwl::StoreMember(con, game::row_running, Value(true));
}

double CallNumber(const char* name)
{
    int32_t index = -1;
    RValue result{};
    if (!Builtin_Find(name, &index)) return -1;
    Builtin_Call(nullptr, nullptr, &result, 0, index, nullptr);
    return RValue_AsReal(&result);
}

int32_t s_frame = 0;
void SettingUpController(CInstance* self, CInstance* other)
{
    if (s_frame == kSetUpFrame) PutLoopAndRun(self);
    if (s_frame == kSetUpFrame && s_windowSurface) {
        int32_t index = -1;
        RValue result{};
        RValue args[3];
        RValue_InitReal(&args[0], g_ApplicationSurface);
        RValue_InitReal(&args[1], CallNumber("window_get_width"));
        RValue_InitReal(&args[2], CallNumber("window_get_height"));
        RValue* pointers[] = {&args[0], &args[1], &args[2]};
        if (Builtin_Find("surface_resize", &index)) Builtin_Call(nullptr, nullptr, &result, 3, index, pointers);
    }
    game::qwl_Object_con_Step_0(self, other);
}

// One frame in parts, each timed; the wall time of a frame runs from its
// start to the next frame's start.
struct FrameTimes {
    double step, draw, collect, wall, drawCalls;
};
std::vector<FrameTimes> s_times;
Clock::time_point s_lastStart;
FrameTimes s_open{};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void TimedFrame(uint8_t*)
{
    const Clock::time_point start = Clock::now();
    if (s_frame > kFirstTimed && s_times.size() < static_cast<size_t>(s_timed)) {
        s_open.wall = Ms(start - s_lastStart);
        s_open.drawCalls = g_BatcherStats.lastFrameDrawCalls;
        s_times.push_back(s_open);
    }
    s_lastStart = start;
    const bool record = s_frame == kRecordFrame;
    if (record) DrawRecord_Start();
    Run_FrameStartStates();
    GameState_ApplyPendingLoad();
    Run_FrameInput();
    Run_Update();
    const Clock::time_point stepped = Clock::now();
    Run_FrameDrawAndScroll();
    const Clock::time_point drawn = Clock::now();
    Run_FrameCollect();
    const Clock::time_point collected = Clock::now();
    if (record) DrawRecord_Stop();
    s_open = {Ms(stepped - start), Ms(drawn - stepped), Ms(collected - drawn), 0, 0};
    ++s_frame;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (const double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The primitives of the recorded frame, by the kind LOVE draws them as,
// with the filled rectangles' mean size and the lines' mean length in
// window pixels (the view and the GUI both span the room at the start, so
// one scale serves both; the parts off the window are not counted).
struct Mix {
    int32_t rectFill = 0, rectLine = 0, lines = 0, texts = 0, glyphs = 0, sprites = 0, other = 0;
    double textScale = 0;  // the mean of the texts' y scales
    double rectW = 0, rectH = 0, lineLength = 0;
};

Mix CountMix(double scale, double width, double height)
{
    Mix mix;
    double area = 0, sumW = 0, sumH = 0;
    for (const DrawRecord& record : DrawRecord_List()) {
        const float* p = record.p;
        switch (record.kind) {
        case DRAW_RECORD_RECTANGLE: {
            if (record.outline) {
                ++mix.rectLine;
                break;
            }
            ++mix.rectFill;
            const double w = std::max(
                0.0, std::min(std::max(p[0], p[2]) * scale, width) - std::max(std::min(p[0], p[2]) * scale, 0.0));
            const double h = std::max(
                0.0, std::min(std::max(p[1], p[3]) * scale, height) - std::max(std::min(p[1], p[3]) * scale, 0.0));
            area += w * h;
            sumW += w;
            sumH += h;
            break;
        }
        case DRAW_RECORD_LINE:
            ++mix.lines;
            mix.lineLength += std::hypot(p[2] - p[0], p[3] - p[1]) * scale;
            break;
        case DRAW_RECORD_TEXT:
            ++mix.texts;
            mix.textScale += p[3];
            for (const char c : record.text)
                if (c != ' ' && c != '\n' && c != '\r') ++mix.glyphs;
            break;
        case DRAW_RECORD_SPRITE: ++mix.sprites; break;
        case DRAW_RECORD_BLEND_MODE: break;
        default: ++mix.other; break;
        }
    }
    if (mix.texts > 0) mix.textScale /= mix.texts;
    if (mix.lines > 0) mix.lineLength /= mix.lines;
    // A mean rectangle of the mean area, in the mean shape.
    if (mix.rectFill > 0 && sumW > 0 && sumH > 0) {
        const double meanArea = area / mix.rectFill, aspect = sumW / sumH;
        mix.rectW = std::sqrt(meanArea * aspect);
        mix.rectH = std::sqrt(meanArea / aspect);
    }
    return mix;
}

void Report()
{
    std::vector<double> wall, step, draw, collect, end, calls;
    for (const FrameTimes& t : s_times) {
        wall.push_back(t.wall);
        step.push_back(t.step);
        draw.push_back(t.draw);
        collect.push_back(t.collect);
        end.push_back(t.wall - t.step - t.draw - t.collect);
        calls.push_back(t.drawCalls);
    }
    double seconds = 0;
    for (const double ms : wall) seconds += ms / 1000;
    const Value con = qwl::Target(static_cast<double>(game::OBJ_CON));
    const double eax = RValue_AsReal(qwl::Get(qwl::Get(con, game::row_eax), game::row_value).get());
    const bool running = RValue_ToBool(qwl::Get(con, game::row_running).get());
    const double gui = CallNumber("display_get_gui_width");
    const double width = CallNumber("window_get_width");
    const double height = CallNumber("window_get_height");
    const double scale = gui > 0 ? width / gui : 1;
    const Mix mix = CountMix(scale, width, height);
    // Glyphs of about 32 pixels (24 points at 96 dots an inch) at the
    // texts' own scale and the GUI's scale on the window.
    const double textPx = 32 * mix.textScale * scale;
    std::printf(
        "desk surface=%dx%d window=%.0fx%.0f frames=%zu fps=%.1f draw_calls=%.0f interval=%.0f eax=%.0f running=%d\n",
        GR_Surface_GetWidth(g_ApplicationSurface), GR_Surface_GetHeight(g_ApplicationSurface), width, height,
        wall.size(), seconds > 0 ? static_cast<double>(wall.size()) / seconds : 0, Median(calls), s_interval, eax,
        running ? 1 : 0);
    std::printf("desk_ms median frame=%.2f step=%.2f draw=%.2f end=%.2f gc=%.2f draw_end=%.2f\n", Median(wall),
                Median(step), Median(draw), Median(end), Median(collect), Median(draw) + Median(end));
    std::printf("desk_ms mean frame=%.2f step=%.2f draw=%.2f end=%.2f gc=%.2f draw_end=%.2f\n", Mean(wall), Mean(step),
                Mean(draw), Mean(end), Mean(collect), Mean(draw) + Mean(end));
    std::printf(
        "mix rect_fill=%d rect_line=%d line=%d text=%d glyphs=%d sprite=%d other=%d text_px=%.1f "
        "rect_w=%.1f rect_h=%.1f line_length=%.1f\n",
        mix.rectFill, mix.rectLine, mix.lines, mix.texts, mix.glyphs, mix.sprites, mix.other, textPx, mix.rectW,
        mix.rectH, mix.lineLength);
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window-surface") == 0) {
            s_windowSurface = true;
        } else if (std::strcmp(argv[i], "--interval") == 0 && i + 1 < argc) {
            s_interval = std::atof(argv[++i]);
        } else {
            s_timed = std::atoi(argv[i]);
        }
        if (s_timed < 1 || s_interval < 1) {
            std::fprintf(stderr, "usage: desk_bench [FRAMES] [--interval N] [--window-surface]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static const TickClock clock{FixedNow, FixedWait};
    Tick_SetClock(&clock);
    GR_SetTimingMethod(TIMING_SLEEP);
    // The game opens its window at half the display: 1280 x 720.
    Desktop_SetOffscreenDisplaySize(2560, 1440);
    // The frame after the last timed one closes its time.
    g_RunnerDrive.frameLimit = static_cast<uint64_t>(kFirstTimed + s_timed + 2);
    g_RunnerDrive.afterMainLoop = Report;
    s_times.reserve(static_cast<size_t>(s_timed));
    Run_SetFrameOverride(TimedFrame);
    const int32_t row = game::LinkRecord_FindScript("qwl_Object_con_Step_0");
    if (row < 0) return 2;
    game::LinkRecord_Scripts()[row].routine = reinterpret_cast<void*>(SettingUpController);
    Runner_SetCommandLine("corvellan -game \"" CORVELLAN_GAME_DATA "\"");
    Runner_SetGameLink(game::OVC_LinkGameCode);
    return RunnerMain();
}
