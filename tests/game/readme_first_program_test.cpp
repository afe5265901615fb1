// The README's first program, followed as a player follows it with the mouse
// and the keyboard, on the game's default settings: "MOV to EAX" from the
// palette into cell 0, a 32-bit immediate from the tools into cell 1 (its
// editor opens as it is placed), 5 typed and Enter pressed; the palette
// scrolled by its track to "INC EAX" for cell 5 and to "HLT" for cell 6;
// then Step five times and Ctrl+S under the name "first". Keys and text go
// in as the window system's events, through the platform's translation and
// the runner's pump.
#include <SDL.h>

#include <cstring>
#include <string>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "platform/window/game_window.h"
#include "runner/dialog/dialog.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/window_base/window_record.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/game_run.h"
#include "tests/game/played_input.h"
#include "tests/support/runner_child.h"

namespace readme_first_program_test {

using editor_fixture::Text;
using qwl::Value;

uint32_t WindowId() { return g_WindowHandle != nullptr ? GameWindow_Id(g_WindowHandle) : 0; }

void PushKey(uint32_t type, SDL_Scancode scancode, uint16_t modifiers)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = WindowId();
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void PushText(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId();
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

// What the player does, one thing every few frames: a click at a point of
// the GUI space (or in a grid cell), a key with the text it types, or
// Ctrl+S. A Step is a click; what the machine holds after it is noted
// before the next action.
struct Action {
    const char* what;
    double x = 0, y = 0;
    int32_t cell = -1;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    const char* text = nullptr;
    bool controlS = false;
    bool step = false;
};

constexpr double kCardX = 4300, kTrackX = 5345;
constexpr double Track(double progress) { return 556 + 2044 * progress; }
constexpr double kMiddle = played_input::kCellMiddle;

const Action kActions[] = {
    {"card MOV to EAX", kCardX, 600 + 5 * 256 + 128},
    {"cell 0", kMiddle, kMiddle, 0},
    {"tool imm32", 4000, 2598},
    {"cell 1", kMiddle, kMiddle, 1},
    {"5", 0, 0, -1, SDL_SCANCODE_5, "5"},
    {"Enter", 0, 0, -1, SDL_SCANCODE_RETURN},
    {"palette track at 0.635", kTrackX, Track(0.635)},  // card 58, INC EAX, near the top
    {"card INC EAX", kCardX, 1130},
    {"cell 5", kMiddle, kMiddle, 5},
    {"palette track at 0.86", kTrackX, Track(0.86)},  // card 78, HLT
    {"card HLT", kCardX, 1130},
    {"cell 6", kMiddle, kMiddle, 6},
    {"Step", 790, 2857, -1, SDL_SCANCODE_UNKNOWN, nullptr, false, true},
    {"Step", 790, 2857, -1, SDL_SCANCODE_UNKNOWN, nullptr, false, true},
    {"Step", 790, 2857, -1, SDL_SCANCODE_UNKNOWN, nullptr, false, true},
    {"Step", 790, 2857, -1, SDL_SCANCODE_UNKNOWN, nullptr, false, true},
    {"Step", 790, 2857, -1, SDL_SCANCODE_UNKNOWN, nullptr, false, true},
    {"Ctrl+S", 0, 0, -1, SDL_SCANCODE_UNKNOWN, nullptr, true},
};
constexpr int32_t kActionCount = static_cast<int32_t>(std::size(kActions));
constexpr int32_t kFirstFrame = 4;
// Move, press, release, and time for a Step on the default interval of 3.
constexpr int32_t kFramesPerAction = 9;

int32_t s_frame = 0;
std::string s_steps;

// EAX, EIP and whether the processor runs.
std::string Machine()
{
    const Value con = qwl::Target(static_cast<double>(game::OBJ_CON));
    return "EAX " + Text(qwl::Get(qwl::Get(con, game::row_eax), game::row_value)) + " EIP " +
           Text(qwl::Get(qwl::Get(con, game::row_eip), game::row_value)) +
           (RValue_ToBool(qwl::Get(con, game::row_running).get()) ? " running" : " stopped");
}

void Act(const Action& action, int32_t phase)
{
    if (action.controlS) {
        if (phase == 1) {
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_S, KMOD_LCTRL);
        }
        if (phase == 2) {
            PushKey(SDL_KEYUP, SDL_SCANCODE_S, KMOD_LCTRL);
            PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
        }
        return;
    }
    if (action.key != SDL_SCANCODE_UNKNOWN) {
        if (phase == 1) {
            PushKey(SDL_KEYDOWN, action.key, KMOD_NONE);
            if (action.text != nullptr) PushText(action.text);
        }
        if (phase == 2) PushKey(SDL_KEYUP, action.key, KMOD_NONE);
        return;
    }
    double gx = action.x, gy = action.y;
    if (action.cell >= 0) {
        played_input::CellCorner(action.cell, &gx, &gy);
        gx += action.x;
        gy += action.y;
    }
    int32_t x = 0, y = 0;
    played_input::WindowPoint(gx, gy, &x, &y);
    IO_SetMousePosition(x, y);
    if (phase == 1) IO_MouseDownEvent(1, x, y);
    if (phase == 2) IO_MouseUpEvent(1, x, y);
}

// Before the controller's own Step of every frame.
void PlayerController(CInstance* self, CInstance* other)
{
    ++s_frame;
    const int32_t n = (s_frame - kFirstFrame) / kFramesPerAction;
    const int32_t phase = (s_frame - kFirstFrame) % kFramesPerAction;
    if (s_frame >= kFirstFrame && n <= kActionCount && phase == 0 && n > 0 && kActions[n - 1].step)
        s_steps += Machine() + " | ";
    if (s_frame >= kFirstFrame && n < kActionCount) Act(kActions[n], phase);
    game::qwl_Object_con_Step_0(self, other);
}

ScriptedDialogForm s_dialogs;

void Report(std::FILE* out)
{
    std::string cells;
    for (int32_t a = 0; a < 10; ++a) {
        const Value cell = game::editor::Cell(a);
        if (game::editor::IsEmpty(cell)) continue;
        cells += std::to_string(a) + ":" + Text(qwl::Get(cell, game::row_longname)) + ":" +
                 Text(qwl::Get(cell, game::row_subtitle)) + " ";
    }
    std::fprintf(out, "cells %s\n", cells.c_str());
    std::fprintf(out, "steps %s\n", s_steps.c_str());
    std::string asked;
    for (const auto& shown : s_dialogs.shown) asked += shown.prompt + "[" + shown.text + "] ";
    std::fprintf(out, "asked %s\n", asked.c_str());
    std::fprintf(out, "saved %s/Corvellan/myprograms/first.cvlp\n", std::getenv("XDG_DATA_HOME"));
}

TEST(ReadmeFirstProgram, FourStepsGiveFiveThenSixAndTheHaltThenCtrlSSavesIt)
{
    const game_run::Run run = game_run::RunGame(
        kFirstFrame + (kActionCount + 1) * kFramesPerAction,
        [] {
            s_frame = 0;
            s_dialogs.answers.push_back(DialogAnswer{true, "first", ""});
            Dialog_SetForm(&s_dialogs);
            editor_fixture::NoteEffects();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(PlayerController));
        },
        Report);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("cells"), "0:MOV to EAX:EAX 1:32-bit immediate:5 5:INC EAX:EAX 6:HLT: ");
    // The MOV goes past its opcode block only: its immediate is a Step of its
    // own, which runs nothing. After the halt a Step walks on into the next,
    // empty, cell.
    EXPECT_EQ(run.Fact("steps"), "EAX 5 EIP 1 stopped | EAX 5 EIP 5 stopped | EAX 6 EIP 6 stopped | "
                                 "EAX 6 EIP 7 stopped | EAX 6 EIP 8 stopped | ");
    EXPECT_EQ(run.Fact("asked"), "Enter a name for your program:[myprogram] ");
    const std::string saved = test_support::ReadFile(run.Fact("saved"));
    EXPECT_EQ(saved.substr(0, saved.find("::", 7)), "BLOCK::MOV") << run.Fact("saved");
    EXPECT_NE(saved.find("BLOCK::imm::8421504::4210752::05 00 00 00::"), std::string::npos) << saved;
    EXPECT_NE(saved.find("BLOCK::HLT::"), std::string::npos) << saved;
}

}  // namespace readme_first_program_test
