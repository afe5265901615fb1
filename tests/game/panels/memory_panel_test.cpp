// The memory panel in a running game: its size after the creation chain, the
// contact tabs and the cell grid it draws (recorded), resizing within its
// limits, snapping and moving on the 16-unit grid.
#include <string>
#include <vector>

#include "runner/gfx/record/draw_record.h"
#include "tests/game/panels/panel_run.h"

namespace memory_panel_test {

using namespace panel_run;

int32_t s_recordFrame = -1;

// What one Draw of the panel drew: its cells (black shading to intelDark4 at
// the bottom-right), the first cell's size and the tabs' overhang above y.
void RecordedRamDraw(CInstance* self, CInstance* other)
{
    const bool recording = s_frame == s_recordFrame;
    if (recording) DrawRecord_Start();
    const double y = RValue_AsReal(qwl::Get(Panel(game::row_ram), game::row_y).get());
    game::qwl_Object_component_ram_Draw_0(self, other);
    if (!recording) return;
    DrawRecord_Stop();
    const auto dark = static_cast<uint32_t>(RValue_AsReal(qwl::Global(game::row_intelDark4).get()));
    int32_t cells = 0;
    std::string first = "-", overhang = "-";
    char text[64];
    for (const DrawRecord& r : DrawRecord_List()) {
        if (r.kind == DRAW_RECORD_ROUNDRECT && overhang == "-") {
            std::snprintf(text, sizeof text, "%.1f", y - r.p[1]);
            overhang = text;
        }
        if (r.kind != DRAW_RECORD_RECTANGLE || r.outline || r.colour[0] != 0 || r.colour[1] != 0 ||
            r.colour[2] != dark || r.colour[3] != 0)
            continue;
        if (cells++ == 0) {
            std::snprintf(text, sizeof text, "%.2fx%.2f@%.1f", r.p[2] - r.p[0], r.p[3] - r.p[1], r.alpha);
            first = text;
        }
    }
    Fact(("draw" + std::to_string(s_frame)).c_str(), std::to_string(cells) + " " + first + " " + overhang);
}

TEST(MemoryPanel, CellsFollowTheSizeWithinTheLimits)
{
    const game_run::Run run = RunPanels(
        22,
        [](int32_t frame, CInstance*) {
            Value ram = Panel(game::row_ram);
            const double x = 100, y = -800;
            switch (frame) {
            case 1: Fact("created", Box(ram) + " " + Read(ram, game::row_title)); break;
            case 2:
                Fact("limits", Read(ram, game::row_max_width) + " " + Read(ram, game::row_max_height));
                s_recordFrame = 2;
                // The bottom-right corner square starts both resizes.
                PressAt(x + 3296 - 8, y + 400 - 8);
                break;
            case 3: MoveTo(x + 9000, y + 9000); break;
            case 5:
                Fact("largest", Box(ram));
                s_recordFrame = 6;
                break;
            case 7: MoveTo(x + 40, y + 40); break;
            case 9:
                Fact("smallest", Box(ram));
                s_recordFrame = 10;
                break;
            case 11: MoveTo(x + 1000, y + 1060); break;
            case 12: ReleaseAt(x + 1000, y + 1060); break;
            case 13:
                Fact("dragged", Box(ram));
                // A size off the grid snaps down at the next Draw.
                qwl::Set(ram, game::row_height, Value(1050.0));
                break;
            case 14:
                Fact("snapped", Box(ram));
                PressAt(x + 10, y + 10);
                break;
            case 15: MoveTo(100, -805); break;
            case 17: ReleaseAt(100, -805); break;
            case 18: Fact("moved", Box(ram) + " " + Read(ram, game::row_moving)); break;
            default: break;
            }
        },
        [] { game_run::Replace("qwl_Object_component_ram_Draw_0", reinterpret_cast<void*>(RecordedRamDraw)); });
    ASSERT_EQ(run.status, 0) << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        // The record's 3600 x 1050 gives way to the Create chain.
        {"created", "100 -800 3296 400 RAM"},
        {"limits", "4096 3600"},
        // 25 x 6 cells of 131.36 x 64.67 at alpha 0.4; the tabs stand out 22.2.
        {"draw2", "150 131.36x64.67@0.4 22.2"},
        {"largest", "100 -800 4096 3600"},
        {"draw6", "1736 131.74x64.07@0.4 64.0"},
        // 128 wide: no column, so no cell (and no division by zero).
        {"smallest", "100 -800 128 128"},
        {"draw10", "0 - 7.1"},
        {"dragged", "100 -800 992 1056"},
        {"snapped", "100 -800 992 1040"},
        {"moved", "96 -800 992 1040 false"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

}  // namespace memory_panel_test
