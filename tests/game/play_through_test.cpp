// A scripted play-through as a player makes it: the palette scrolled to
// INC EAX, picked and pressed into cell 0, scrolled on to HLT, which goes
// into cell 1, then Step pressed twice. A first run records the window's
// input to a stream; the stream is played back, on the same fixed clock,
// by the game in a test run (which reads the machine back) and by the
// driver program, and both leave the same golden frame of the desk.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/dialog/dialog.h"
#include "runner/gfx/frame_image.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/script/builtin_table.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/played_input.h"
#include "tests/support/build_paths.h"
#include "tests/support/golden_image.h"
#include "tests/support/runner_child.h"

namespace play_through_test {

using editor_fixture::Text;
using qwl::Value;

using played_input::WindowPoint;

// Where the clicks land at the default layout. The palette's 79 cards of
// 256 scroll by 288 * 79 over the track from 556 to 2600: at 0.635 card 58
// (INC EAX) has its top near 1001, at 0.86 card 78 (HLT).
struct Click {
    const char* what;
    double x, y;
};
constexpr double kCell = (3803.9 - 2910 - 250) / 3;
const Click kClicks[] = {
    {"palette track at 0.635", 5345, 556 + 2044 * 0.635},
    {"card INC EAX", 4300, 1130},
    {"cell 0", 2972 + kCell / 2, 556 + kCell / 2},
    {"palette track at 0.86", 5345, 556 + 2044 * 0.86},
    {"card HLT", 4300, 1130},
    {"cell 1", 2972 + 1.5 * kCell, 556 + kCell / 2},
    {"Step", 790, 2857},
    {"Step", 790, 2857},
};
constexpr int32_t kClickCount = static_cast<int32_t>(std::size(kClicks));
constexpr int32_t kFirstClickFrame = 4;
constexpr int32_t kFramesPerClick = 8;  // press, release, and time for a Step at interval 3
constexpr uint64_t kFrames = kFirstClickFrame + kClickCount * kFramesPerClick + 2;
constexpr int32_t kControl = 17;

int32_t s_frame = 0;
bool s_saveAtEnd = false;  // Control+S after the clicks

// Records: the clicks handed to the window's handlers before the
// controller's Step; they reach the input set, and the stream, a frame later.
void ClickingController(CInstance* self, CInstance* other)
{
    ++s_frame;
    const int32_t n = (s_frame - kFirstClickFrame) / kFramesPerClick;
    const int32_t phase = (s_frame - kFirstClickFrame) % kFramesPerClick;
    if (s_frame >= kFirstClickFrame && n < kClickCount && phase < 2) {
        int32_t x = 0, y = 0;
        WindowPoint(kClicks[n].x, kClicks[n].y, &x, &y);
        IO_SetMousePosition(x, y);
        if (phase == 0)
            IO_MouseDownEvent(1, x, y);
        else
            IO_MouseUpEvent(1, x, y);
    }
    if (s_saveAtEnd && n == kClickCount && phase == 0) {
        IO_KeyDownEvent(kControl, 4, false);
        IO_KeyDownEvent('S', 4, false);
    }
    if (s_saveAtEnd && n == kClickCount && phase == 1) {
        IO_KeyUpEvent('S', 4);
        IO_KeyUpEvent(kControl, 0);
    }
    game::qwl_Object_con_Step_0(self, other);
}

// Plays back: the texts drawn in the last frame are kept.
BuiltinRoutine s_drawText = nullptr;
BuiltinRoutine s_drawTextTransformed = nullptr;
std::set<std::string> s_texts;
void SpyText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= 3) s_texts.insert(Text(&args[2]));
    s_drawText(result, self, other, argc, args);
}
void SpyTextTransformed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= 3) s_texts.insert(Text(&args[2]));
    s_drawTextTransformed(result, self, other, argc, args);
}
BuiltinRoutine Spy(const char* name, BuiltinRoutine spy)
{
    int32_t index = -1;
    const char* found = nullptr;
    int32_t argumentCount = 0;
    BuiltinRoutine original = nullptr;
    if (Builtin_Find(name, &index)) Builtin_GetInfo(index, &found, &original, &argumentCount);
    Builtin_Replace(name, spy);
    return original;
}
void WatchingController(CInstance* self, CInstance* other)
{
    if (++s_frame == 1) {
        s_drawText = Spy("draw_text", SpyText);
        s_drawTextTransformed = Spy("draw_text_transformed", SpyTextTransformed);
    }
    s_texts.clear();
    game::qwl_Object_con_Step_0(self, other);
}

std::string s_png;
void Report(std::FILE* out)
{
    std::string cells;
    for (int32_t a = 0; a < 8; ++a) {
        Value cell = game::editor::Cell(a);
        if (game::editor::IsEmpty(cell)) continue;
        cells += std::to_string(a) + ":" + Text(qwl::Get(cell, game::row_longname)) + " ";
    }
    std::fprintf(out, "cells %s\n", cells.c_str());
    Value con = qwl::Target(static_cast<double>(game::OBJ_CON));
    Value eax = qwl::Get(con, game::row_eax);
    std::string bits;
    Value data = qwl::Get(eax, game::row_data);
    for (int32_t i = 0; i < RefArray_Length(data->arr); ++i) bits += Text(RefArray_Element(data->arr, i));
    std::fprintf(out, "eax %s %s\n", Text(qwl::Get(eax, game::row_value)).c_str(), bits.c_str());
    std::fprintf(out, "running %s\n", Text(qwl::Get(con, game::row_running)).c_str());
    std::fprintf(out, "eax_hex_drawn %d\n", s_texts.count("01 00 00 00") != 0 ? 1 : 0);
    if (!s_png.empty()) GR_SaveFrameImage(s_png.c_str());
    std::fprintf(out, "saved %s/Corvellan/myprograms/played.cvlp\n", std::getenv("XDG_DATA_HOME"));
}

// Each 2 x 2 block of the frame averaged into one pixel, to keep the golden file small.
std::vector<uint32_t> Halved(const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    std::vector<uint32_t> half(static_cast<size_t>(width / 2) * (height / 2));
    for (int32_t y = 0; y < height / 2; ++y)
        for (int32_t x = 0; x < width / 2; ++x) {
            uint32_t out = 0;
            for (int32_t channel = 0; channel < 4; ++channel) {
                uint32_t sum = 0;
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx)
                        sum += (pixels[static_cast<size_t>(2 * y + dy) * width + 2 * x + dx] >> (8 * channel)) & 0xFF;
                out |= ((sum + 2) / 4) << (8 * channel);
            }
            half[static_cast<size_t>(y) * (width / 2) + x] = out;
        }
    return half;
}

void ExpectGoldenDesk(const std::string& png, const std::string& output)
{
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png << "\n" << output;
    golden::Expect("desk_after_two_steps", Halved(pixels, width, height), width / 2, height / 2);
}

TEST(PlayThrough, IncEaxThenHltStepsToOneAndStops)
{
    const std::string folder = ::testing::TempDir() + "play_through_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string stream = folder + "/input.rec";

    const game_run::Run recorded = game_run::RunGame(
        kFrames,
        [] {
            s_frame = 0;
            s_saveAtEnd = false;
            editor_fixture::NoteEffects();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(ClickingController));
        },
        nullptr, "-record \"" + stream + "\"");
    ASSERT_EQ(recorded.status, 0) << recorded.output;

    s_png = folder + "/played.png";
    const game_run::Run played = game_run::RunGame(
        kFrames,
        [] {
            game_run::KeepPixels();
            s_frame = 0;
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(WatchingController));
        },
        Report, "-playback \"" + stream + "\"");
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(played.Fact("cells"), "0:INC EAX 1:HLT ");
    EXPECT_EQ(played.Fact("eax"), "1 00000000000000000000000000000001");
    EXPECT_EQ(played.Fact("running"), "false");
    EXPECT_EQ(played.Fact("eax_hex_drawn"), "1");
    ExpectGoldenDesk(s_png, played.output);

    // The driver, on the same stream, draws the same last frame.
    const std::string drivePng = folder + "/driven.png";
    const std::string command =
        "\"" + build_paths::DriveCorvellan() + "\" -game \"" + build_paths::GameData() + "\" --frames " +
        std::to_string(kFrames) + " --playback \"" + stream + "\" --png \"" + drivePng + "\" > \"" + folder +
        "/drive.txt\" 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    ExpectGoldenDesk(drivePng, "");
}

// The same program saved with Control+S under the name the query is given:
// the file equals its golden file.
ScriptedDialogForm s_dialogs;
TEST(PlayThrough, ControlSSavesTheProgramUnderTheGivenName)
{
    const std::string folder = ::testing::TempDir() + "play_through_save_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string stream = folder + "/input.rec";
    const auto answer = [] {
        s_dialogs.answers.push_back(DialogAnswer{true, "played", ""});
        Dialog_SetForm(&s_dialogs);
    };
    const game_run::Run recorded = game_run::RunGame(
        kFrames + kFramesPerClick,
        [answer] {
            s_frame = 0;
            s_saveAtEnd = true;
            answer();
            editor_fixture::NoteEffects();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(ClickingController));
        },
        nullptr, "-record \"" + stream + "\"");
    ASSERT_EQ(recorded.status, 0) << recorded.output;

    s_png.clear();
    const game_run::Run played = game_run::RunGame(
        kFrames + kFramesPerClick,
        [answer] {
            s_frame = 0;
            answer();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(WatchingController));
        },
        Report, "-playback \"" + stream + "\"");
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(played.Fact("cells"), "0:INC EAX 1:HLT ");
    const std::string written = test_support::ReadFile(played.Fact("saved"));
    ASSERT_FALSE(written.empty()) << played.Fact("saved") << "\n" << played.output;
    const std::string golden = std::string(CORVELLAN_GOLDEN_DIR) + "/inc_eax_hlt.cvlp";
    const char* update = std::getenv("CORVELLAN_UPDATE_GOLDEN");
    if (update != nullptr && update[0] == '1') std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, test_support::ReadFile(golden));
}

}  // namespace play_through_test
