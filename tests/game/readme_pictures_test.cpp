// The README's pictures, made by the game itself at 1920 x 1080: the desk
// after start-up, a two-instruction program stepped once, and the
// Macro-Maker open. Run on purpose only, from the project folder:
//   CORVELLAN_PICTURES=docs build/tests/game_tests --gtest_also_run_disabled_tests
//   --gtest_filter='ReadmePictures.*'
#include <cstdlib>
#include <string>

#include "runner/gfx/frame_image.h"
#include "platform/window/game_window.h"
#include "tests/game/game_run.h"
#include "tests/game/played_input.h"

namespace readme_pictures_test {

using played_input::Press;

// The game's window is half the display's size.
void LargeDisplay() { Desktop_SetOffscreenDisplaySize(3840, 2160); }

std::string Target(const char* name)
{
    const char* folder = std::getenv("CORVELLAN_PICTURES");
    return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

void Picture(const char* name, uint64_t frames, std::span<const Press> presses)
{
    static std::string path;
    path = Target(name);
    const game_run::Run run = game_run::RunGame(
        frames,
        [presses] {
            game_run::KeepPixels();
            LargeDisplay();
            played_input::Start(presses);
        },
        [](std::FILE*) { GR_SaveFrameImage(path.c_str()); });
    ASSERT_EQ(run.status, 0) << run.output;
}

// The palette track, scrolled to a card that then sits at the top of the list.
constexpr double kTrackX = 5345;
constexpr double TrackY(double at) { return 556 + 2044 * at; }

TEST(ReadmePictures, DISABLED_Desk) { Picture("desk.png", 240, {}); }

TEST(ReadmePictures, DISABLED_SteppedProgram)
{
    static const Press kPresses[] = {
        {"palette track at INC EAX", kTrackX, TrackY(0.635)},
        {"card INC EAX", 4300, 1130},
        {"cell 0", played_input::kCellMiddle, played_input::kCellMiddle, 0},
        {"palette track at HLT", kTrackX, TrackY(0.86)},
        {"card HLT", 4300, 1130},
        {"cell 1", played_input::kCellMiddle, played_input::kCellMiddle, 1},
        {"Step", 790, 2857},
    };
    Picture("stepped.png", played_input::FramesFor(std::size(kPresses)) + 200, kPresses);
}

TEST(ReadmePictures, DISABLED_MacroMaker)
{
    static const Press kPresses[] = {{"Create Macro", 4259, 2479}};
    Picture("macro_maker.png", played_input::FramesFor(std::size(kPresses)) + 200, kPresses);
}

}  // namespace readme_pictures_test
