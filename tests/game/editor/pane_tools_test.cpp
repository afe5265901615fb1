// The code pane's palette list, toolbox and scrolling on the live room: what
// the presses, releases and wheel steps of the Draw GUI event change.
#include <cmath>

#include "tests/game/editor/pane_input.h"

namespace pane_tools_test {

using namespace editor_fixture;
using namespace pane_input;
namespace pane = game::pane;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

bool Same(const Value& a, const Value& b) { return RValue_Equals(a.get(), b.get()); }

std::string Held()
{
    const Value held = qwl::Get(Pane(), game::row_block_held);
    std::string text = Text(held);
    for (int32_t i = 0; i < 79 && text == "instance"; ++i)
        if (Same(held, Palette(i))) text = "card" + std::to_string(i);
    return text + " " + Text(qwl::Get(Pane(), game::row_label_held));
}

// --- the toolbox -----------------------------------------------------------------

// At the default layout the box's left edge is 3929.9 and its top 2400.
constexpr double kToolX = 4000, kImm16Y = 2544, kLabelY = 2652, kMacroX = 4250, kCreateY = 2490, kImportY = 2544;
constexpr double kBinX = 5300, kBinY = 2950;

PaneInput Release(double x, double y)
{
    PaneInput input = At(x, y);
    input.released = true;
    return input;
}

void ToolboxScenarios(std::FILE* out)
{
    UseInput();
    Value pane = Pane();
    Draw(At(kToolX, kLabelY));
    const std::string over = Text(qwl::Global(game::row_mouse_over_toolbox));
    Draw(At(3000, 1000));
    Fact(out, "over_toolbox", over + " " + Text(qwl::Global(game::row_mouse_over_toolbox)));

    Events();
    const double labels = RValue_AsReal(qwl::Get(pane, game::row_labelnum).get());
    Draw(LeftAt(kToolX, kLabelY));
    Draw(LeftAt(kToolX, kLabelY));
    const Value label = qwl::Get(pane, game::row_label_held);
    Fact(out, "label_twice",
         std::to_string(RValue_AsReal(qwl::Get(pane, game::row_labelnum).get()) - labels) + " " +
             std::to_string(RValue_AsReal(qwl::Get(label, game::row_number).get()) - labels) + " " +
             Read(label, game::row_color) + " [" + Read(label, game::row_text) + "] " + Held() + " " + Events());
    // An immediate tool drops the carried label.
    Draw(LeftAt(kToolX, kImm16Y));
    Fact(out, "imm16_over_label", Held() + " " + Events());
    // A release away from the bin keeps it; over the bin it goes.
    Draw(Release(4500, 1000));
    Fact(out, "release_elsewhere", Held() + " [" + Events() + "]");
    Draw(Release(kBinX, kBinY));
    Fact(out, "bin_block", Held() + " " + Events());
    Draw(LeftAt(kToolX, kLabelY));
    Events();
    Draw(Release(kBinX, kBinY));
    Fact(out, "bin_label", Held() + " " + Events());
    Draw(Release(kBinX, kBinY));
    Fact(out, "bin_nothing", Held() + " [" + Events() + "]");

    Value os = qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM));
    Draw(LeftAt(kMacroX, kCreateY));
    const std::string created = Read(os, game::row_pane_open);
    Draw(LeftAt(kMacroX, kImportY));
    Fact(out, "macro_panes", created + " " + Read(os, game::row_pane_open));
    qwl::Set(os, game::row_pane_open, Value(0.0));

    // Another tab: no tool takes a press.
    qwl::SetGlobal(game::row_rightpane, Value(2.0));
    Draw(LeftAt(kToolX, kImm16Y));
    Fact(out, "other_tab", Held());
    qwl::SetGlobal(game::row_rightpane, Value(0.0));
}

TEST(Toolbox, ToolsPickUpAndTheBinTakesBack)
{
    const game_run::Run run = RunEditor(ToolboxScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"over_toolbox", "true false"},
        // Two numbers used, the second record carried: colour 255, no text.
        {"label_twice", "2.000000 1.000000 255 [] -4 kind6 sound 3,sound 3"},
        {"imm16_over_label", "card1 -4 sound 3"},
        {"release_elsewhere", "card1 -4 []"},
        {"bin_block", "-4 -4 sound 1"},
        {"bin_label", "-4 -4 sound 1"},
        {"bin_nothing", "-4 -4 []"},
        {"macro_panes", "2 3"},
        {"other_tab", "-4 -4"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- scrolling -------------------------------------------------------------------

TEST(PaneScroll, TheAddressRuleAndTheThumbMapping)
{
    EXPECT_EQ(pane::Scroll_FirstAddress(0, 1400, 27, 3), 0);
    EXPECT_EQ(pane::Scroll_FirstAddress(1, 1400, 27, 3), 1371);
    EXPECT_EQ(pane::Scroll_FirstAddress(10.0 / 1400, 1400, 80, 10), 10);
    // Five steps of one 9-column row each fall a row behind: the product floors.
    double progress = 0;
    for (int i = 0; i < 5; ++i) progress = std::clamp(progress + 9.0 / 1400, 0.0, 1.0);
    EXPECT_EQ(pane::Scroll_FirstAddress(progress, 1400, 36, 9), 36);
    const struct {
        double y, progress;
    } kThumb[] = {{556, 0}, {100, 0}, {2600, 1}, {3000, 1}, {1578, 0.5}};
    for (const auto& c : kThumb) EXPECT_DOUBLE_EQ(pane::Scroll_ThumbProgress(c.y), c.progress) << c.y;
}

std::string Grid()
{
    return Read(Pane(), game::row_first_address) + " " + Read(Pane(), game::row_scrollbar_progress_1);
}

void ScrollScenarios(std::FILE* out)
{
    UseInput();
    Value pane = Pane();
    PaneInput wheel = At(1500, 1000);
    // A grid 2300 wide: 9 columns.
    qwl::Set(pane, game::row_frame_x, Value(1024.0));
    qwl::Set(pane, game::row_delimiter_position, Value(1 - 2300.0 / 4440));
    wheel.wheelUp = true;
    for (int i = 0; i < 5; ++i) Draw(wheel);
    Fact(out, "nine_columns", Read(pane, game::row_columns) + " " + Read(pane, game::row_first_address));
    wheel.wheelUp = false;
    wheel.wheelDown = true;
    for (int i = 0; i < 7; ++i) Draw(wheel);
    Fact(out, "wheel_down", Grid());
    qwl::Set(pane, game::row_frame_x, Value(2910.0));
    qwl::Set(pane, game::row_delimiter_position, Value(0.65));

    // The default pane at the bottom: 1371, then the walk to the last 27 cells.
    qwl::Set(pane, game::row_scrollbar_progress_1, Value(1.0));
    qwl::Set(pane, game::row_first_address, Value(1371.0));
    std::string walk;
    for (int i = 0; i < 3; ++i) {
        Draw(At(0, 0));
        walk += Read(pane, game::row_first_address) + " ";
    }
    Fact(out, "walk", walk);

    // Dragging the grid thumb: a press on the track, then the thumb follows y.
    PaneInput press = LeftAt(2940, 1578);
    Draw(press);
    Fact(out, "grid_press", Read(pane, game::row_scrolling1) + " " + Grid());
    PaneInput held = At(2940, 300);
    held.held = true;
    Draw(held);
    Fact(out, "grid_drag_top", Grid());
    Draw(At(2940, 300));
    Fact(out, "grid_release", Read(pane, game::row_scrolling1));

    // The palette: its wheel keeps within 0..1, its track starts a drag.
    PaneInput paletteWheel = At(4500, 1000);
    paletteWheel.wheelDown = true;
    Draw(paletteWheel);
    const std::string down = Read(pane, game::row_scrollbar_progress_2);
    paletteWheel.wheelDown = false;
    paletteWheel.wheelUp = true;
    Draw(paletteWheel);
    Fact(out, "palette_wheel", down + " " + Read(pane, game::row_scrollbar_progress_2));
    Draw(LeftAt(5345, 1578));
    Fact(out, "palette_press", Read(pane, game::row_scrolling2) + " " + Read(pane, game::row_scrollbar_progress_2));
    Draw(At(5345, 1578));
    Fact(out, "palette_release", Read(pane, game::row_scrolling2));
    qwl::Set(pane, game::row_scrollbar_progress_2, Value(0.0));
}

TEST(PaneScroll, WheelsThumbsAndTheBottomWalk)
{
    const game_run::Run run = RunEditor(ScrollScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"nine_columns", "9 36"},
        {"wheel_down", "0 0"},
        {"walk", "1372 1373 1373 "},
        // The track's press takes the thumb to the mouse in the same frame.
        {"grid_press", "true 699 0.5"},
        {"grid_drag_top", "0 0"},
        {"grid_release", "false"},
        {"palette_wheel", "0 0.01"},
        {"palette_press", "true 0.5"},
        {"palette_release", "false"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- the palette list ---------------------------------------------------------------

TEST(PaletteList, CardsFadeTowardsTheEnds)
{
    const struct {
        double y;
        bool hovered;
        double alpha;
    } kCases[] = {
        {600, false, 1},           {1899, false, 1},  {600 + 6 * 256, false, 1 - 236.0 / 300},
        {600 + 7 * 256, false, 0}, {500, false, 0.8}, {500, true, 1},
        {501, false, 1},           {350, false, 0.4}, {200, true, 0},
    };
    for (const auto& c : kCases) EXPECT_NEAR(pane::Palette_CardAlpha(c.y, c.hovered), c.alpha, 1e-12) << c.y;
}

int32_t CardsDrawn(double left)
{
    int32_t cards = 0;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && std::fabs(r.p[0] - left) < 0.01) ++cards;
    return cards;
}

void PaletteScenarios(std::FILE* out)
{
    UseInput();
    Value pane = Pane();
    DrawRecord_Start();
    Draw(At(0, 0));
    DrawRecord_Stop();
    Fact(out, "cards_at_top", std::to_string(CardsDrawn(kDelimiter + 156)));

    // Card 0's information button, which lies on the card: the box opens, nothing is picked up.
    constexpr double kButtonX = kDelimiter + 156 + 0.95 * (5250 - (5250 - kDelimiter) / 10 - kDelimiter - 156);
    Events();
    Draw(LeftAt(kButtonX, 600 + 25.6));
    Fact(out, "info_button",
         Read(pane, game::row_info_box_on) + " " + Read(pane, game::row_info_box_block_number) + " " + Held() + " [" +
             Events() + "]");
    // Elsewhere on card 1: picked up.
    Draw(LeftAt(4300, 1000));
    Fact(out, "pick_up", Held() + " " + Events());
    // On the edge shared by cards 2 and 3: the later card wins, the sound plays twice.
    Draw(LeftAt(4300, 600 + 3 * 256));
    Fact(out, "shared_edge", Held() + " " + Events());
    // Over a ModR/M editor the card stays, the information button still works.
    qwl::Set(pane, game::row_block_held, Value(-4.0));
    qwl::SetGlobal(game::row_mouse_is_over_modrm, Value(true));
    Draw(LeftAt(4300, 1000));
    Draw(LeftAt(kButtonX, 600 + 2 * 256 + 25.6));
    Fact(out, "over_modrm", Held() + " " + Read(pane, game::row_info_box_block_number) + " [" + Events() + "]");
    qwl::SetGlobal(game::row_mouse_is_over_modrm, Value(false));

    // A narrow palette (5250 - delimiter 4825.5 is not above 500): no card, no pick-up.
    qwl::Set(pane, game::row_delimiter_position, Value(0.25));
    DrawRecord_Start();
    Draw(LeftAt(5000, 1000));
    DrawRecord_Stop();
    int32_t tools = 0;
    for (const DrawRecord& r : DrawRecord_List()) tools += r.kind == DRAW_RECORD_TEXT && r.text == "Tools" ? 1 : 0;
    Fact(out, "narrow",
         std::to_string(CardsDrawn(5464 - 0.25 * 2554 + 156)) + " " + std::to_string(tools) + " " + Held() + " [" +
             Events() + "]");
    qwl::Set(pane, game::row_delimiter_position, Value(0.65));
}

TEST(PaletteList, ButtonsPickUpAndTheNarrowPane)
{
    const game_run::Run run = RunEditor(PaletteScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"cards_at_top", "7"},  // cards 0-6; card 7's top at 2392 is hidden
        {"info_button", "true 0 -4 -4 []"},
        {"pick_up", "card1 -4 sound 3"},
        {"shared_edge", "card3 -4 sound 3,sound 3"},
        {"over_modrm", "-4 -4 2 []"},
        {"narrow", "0 1 -4 -4 []"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

}  // namespace pane_tools_test
