// One golden frame of the desk: the nine registers EAX to EIP drawn by the
// panel base, the register panel and the extended register panel alone
// (every other drawing event stands aside), halved for the comparison.
#include <cstring>
#include <string>
#include <vector>

#include "game/link/script_table.h"
#include "runner/gfx/frame_image.h"
#include "tests/game/panels/panel_run.h"
#include "tests/support/golden_image.h"

namespace desk_golden_test {

void NoDrawing(CInstance*, CInstance*) {}

const char* const kDrawingEvents[] = {"qwl_Object_component_Draw_0", "qwl_Object_register_Draw_0",
                                      "qwl_Object_extended_register_Draw_0"};

// Every Draw, Draw GUI and Draw End event but the register panels' does nothing.
void OnlyTheRegistersDraw()
{
    OVCScriptRow* rows = game::LinkRecord_Scripts();
    for (int32_t row = 0; row < game::LinkRecord_ScriptCount(); ++row) {
        const std::string name = rows[row].name;
        if (name.rfind("qwl_Object_", 0) != 0 || name.find("_Draw_") == std::string::npos) continue;
        bool kept = false;
        for (const char* event : kDrawingEvents) kept = kept || name == event;
        if (kept) continue;
        // Only the four event bodies of objects: Draw_0, Draw_64 and Draw_73.
        rows[row].routine = reinterpret_cast<void*>(NoDrawing);
    }
}

// Each 2 x 2 block of the frame averaged into one pixel.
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

TEST(DeskGolden, TheRegistersOnTheDesk)
{
    static std::string s_png;
    s_png = ::testing::TempDir() + "desk_" + std::to_string(getpid()) + ".png";
    const game_run::Run run = game_run::RunGame(
        6,
        [] {
            game_run::KeepPixels();
            OnlyTheRegistersDraw();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(panel_run::ScriptedController));
        },
        [](std::FILE*) { GR_SaveFrameImage(s_png.c_str()); });
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(golden::ReadPng(s_png, &pixels, &width, &height)) << "no frame saved at " << s_png << "\n"
                                                                  << run.output;
    golden::Expect("desk_registers", Halved(pixels, width, height), width / 2, height / 2);
}

}  // namespace desk_golden_test
