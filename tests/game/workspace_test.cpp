// The workspace around the machine: the camera's drag and zoom, the panel
// selection by click and marquee, the dotted ground, the top bar's buttons
// and volume slider, the heat level and the runtime settings pane.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/controller/controller.h"
#include "game/controller/runtime_settings.h"
#include "game/controller/top_bar.h"
#include "game/link/script_table.h"
#include "game/panels/panel_support.h"
#include "runner/dialog/dialog.h"
#include "runner/gfx/frame_image.h"
#include "runner/script/builtin_table.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/panels/panel_run.h"
#include "tests/support/golden_image.h"

namespace workspace_test {

using qwl::Value;

// --- tables -----------------------------------------------------------------

TEST(TopBarTables, HeatLevelSpeakerVolumeLoadWarningAndOpen)
{
    // Each bound belongs to the level below it: 29.9 frames a second still gives level 4 and 30
    // gives 3, just as 239.5 gives 1 and 240 gives 0.
    const struct {
        double fps;
        double level;
    } kHeat[] = {{0, 4}, {29.9, 4}, {30, 3}, {59.999, 3}, {60, 2}, {120, 1}, {239.5, 1}, {240, 0}, {500, 0}};
    for (const auto& c : kHeat) EXPECT_EQ(game::HeatLevel(c.fps), c.level) << c.fps;

    // A quarter's upper end stays in that quarter: 0.25 gives frame 1 and 0.26 gives 2. A volume
    // as small as 0.000001 still shows the silent frame 0.
    const struct {
        double vol;
        double frame;
    } kSpeaker[] = {{0, 0}, {0.000001, 0}, {0.01, 1}, {0.25, 1}, {0.26, 2}, {0.75, 3}, {1, 4}};
    for (const auto& c : kSpeaker) EXPECT_EQ(game::SpeakerFrame(c.vol), c.frame) << c.vol;

    // The track runs from fx - 390 to fx - 100; the hit box reaches fx - 10.
    const double fx = 2910;
    // With fx at 2910 the track runs from 2520 to 2810, so fx - 245 = 2665 lies 145 of 290 units
    // along it and gives 0.5. Pointers off either end are held at 0 or 1.
    const struct {
        double mouseX;
        double vol;
    } kVolume[] = {{0, 0}, {fx - 390, 0}, {fx - 245, 0.5}, {fx - 100, 1}, {fx - 10, 1}, {5464, 1}};
    for (const auto& c : kVolume) EXPECT_NEAR(game::VolumeAt(c.mouseX, fx), c.vol, 1e-12) << c.mouseX;

    // The first bound is exclusive and the later ones inclusive: 250 still gives -1, no warning,
    // while 500, 1000 and 2000 already give the next frame. Frame 3 is the last, however high the
    // load.
    const struct {
        double others;
        double frame;
    } kWarning[] = {{0, -1}, {250, -1}, {251, 0}, {499, 0}, {500, 1}, {999, 1}, {1000, 2}, {2000, 3}, {9000, 3}};
    for (const auto& c : kWarning) EXPECT_EQ(game::LoadWarningFrame(c.others), c.frame) << c.others;

    // Only page 1 closes to 0; from each of the other pages tried, the toggle goes to page 1.
    for (double page : {0.0, 2.0, 3.0, 4.0}) EXPECT_EQ(game::OpenToggled(page), 1) << page;
    EXPECT_EQ(game::OpenToggled(1), 0);
}

TEST(RuntimeSettingsTables, SliderPositionKnobAndStepsPerFrame)
{
    // The rows also pin a small slack under each bound: 0.099995, short of 0.1 by 0.000005,
    // already gives 2 steps, while 0.0999, short by 0.0001, still gives 1. Without the slack a
    // position rounded just under a bound would fall back one setting.
    const struct {
        double position;
        double steps;
    } kSteps[] = {
        {0, 1},
        {0.0999, 1},
        {0.099995, 2},
        {0.1, 2},
        {0.12, 2},
        {0.15, 3},
        {0.2, 4},
        {0.25, 5},
        {0.3, 10},
        {0.35, 15},
        {0.4, 20},
        {0.45, 25},
        {0.5, 50},
        {0.55, 100},
        {0.6, 150},
        {0.65, 200},
        {0.7, 250},
        {0.75, 300},
        {0.8, 400},
        {0.85, 500},
        {0.9, 1000},
        {0.9499, 1000},
        {0.95 - 0.00001, 9999},
        {0.95, 9999},
        {1, 9999},
    };
    for (const auto& c : kSteps) EXPECT_EQ(game::StepsPerFrameAt(c.position), c.steps) << c.position;

    // The code pane's edge at 2910: the track spans 3037.7 to 5080.9, the knob
    // held 50 units left of the pointer.
    const struct {
        // The pointer leads the knob by 50, so position 0 is at 3037.7 + 50 = 3087.7 and position
        // 1 lies a track length of 2043.2 further, at 5130.9.
        double mouseX;
        double position;
    } kPositions[] = {{0, 0}, {3087.7, 0}, {3087.7 + 2043.2 / 2, 0.5}, {5130.9, 1}, {5464, 1}};
    for (const auto& c : kPositions)
        EXPECT_NEAR(game::RuntimeSliderPosition(c.mouseX, 2910), c.position, 1e-9) << c.mouseX;
    EXPECT_NEAR(game::RuntimeKnobX(0, 2910), 3037.7, 1e-9);
    // The knob travels 1991.16, not the whole track of 2043.2, so at position 1 it stands 52.04
    // short of the track's end.
    EXPECT_NEAR(game::RuntimeKnobX(1, 2910), 3037.7 + 1991.16, 0.01);
}

TEST(CameraTables, NineNotchesInReachTheSmallestViewAndTheCentreStays)
{
    // A notch changes the height by a fixed 307.2 and the width by 546.4, not by a factor: 3072 -
    // 9 * 307.2 = 307.2, the smallest view.
    game::ViewRect view{0, 0, 5464, 3072};
    for (int32_t notch = 0; notch < 9; ++notch) ASSERT_TRUE(game::ZoomView(&view, +1, 546.4, 307.2)) << notch;
    EXPECT_NEAR(view.h, 307.2, 1e-6);
    EXPECT_NEAR(view.w, 546.4, 1e-6);
    EXPECT_NEAR(view.x + view.w / 2, 2732, 1e-6);
    EXPECT_NEAR(view.y + view.h / 2, 1536, 1e-6);
    const game::ViewRect smallest = view;
    // A notch past the limit returns false and must leave the view untouched, hence the exact
    // comparisons below.
    EXPECT_FALSE(game::ZoomView(&view, +1, 546.4, 307.2));
    EXPECT_EQ(view.h, smallest.h);
    EXPECT_EQ(view.x, smallest.x);

    view = {0, 0, 5464, 3072};
    // The loop ends only because ZoomView returns false at the outer limit: 3072 + 23 * 307.2 =
    // 10137.6.
    int32_t notches = 0;
    while (game::ZoomView(&view, -1, 546.4, 307.2)) ++notches;
    EXPECT_EQ(notches, 23);
    EXPECT_NEAR(view.h, 10137.6, 1e-6);
    EXPECT_NEAR(view.w, 18031.2, 1e-6);
    EXPECT_NEAR(view.x + view.w / 2, 2732, 1e-6);
}

// --- the game, played ---------------------------------------------------------

using panel_run::Fact;
using panel_run::Text;

double ViewVar(CInstance* con, const OVCVarRow& row)
{
    Value value;
    BuiltinVar_Get(con, row.id, 0, value.get());
    return RValue_AsReal(value.get());
}

double ViewsMouse(const OVCVarRow& row)
{
    Value result;
    qwl::CallBuiltin(nullptr, nullptr, result.get(), row);
    return RValue_AsReal(result.get());
}

// The window pixel of a GUI point: the window-to-GUI mapping is a scale and an offset.
void GuiToWindow(double guiX, double guiY, int32_t* x, int32_t* y)
{
    // Two window points, 0 and 100 on both axes, give the offset and the scale, and the mapping is
    // then inverted. If they map to 10 and 210, the scale is 2 and GUI 1000 becomes window pixel
    // (1000 - 10) / 2 = 495.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Input_WindowToGui(0, 0, &x0, &y0);
    Input_WindowToGui(100, 100, &x1, &y1);
    *x = static_cast<int32_t>(std::lround((guiX - x0) / ((x1 - x0) / 100)));
    *y = static_cast<int32_t>(std::lround((guiY - y0) / ((y1 - y0) / 100)));
}
void GuiMove(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, guiY, &x, &y);
    IO_SetMousePosition(x, y);
}
void GuiPress(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, guiY, &x, &y);
    IO_SetMousePosition(x, y);
    IO_MouseDownEvent(1, x, y);
}
void GuiRelease(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, guiY, &x, &y);
    IO_MouseUpEvent(1, x, y);
}

// The view keeps 32-bit floats, and each notch rounds: four digits.
std::string Number(double value)
{
    // A float holding 307.20001 prints as 307.2, so the facts can be compared as plain text.
    char text[40];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The con variables of the selected panels, in the panel table's order.
std::string SelectedPanels()
{
    // Each name is followed by a space, then come a slash and the game's own count, as in "ecx /
    // 1". A count that disagrees with the flags therefore shows up in the text.
    std::string names;
    for (const game::PanelSpec& spec : game::kPanels) {
        Value panel = panel_run::Panel(*spec.conVariable);
        if (RValue_ToBool(qwl::Get(panel, game::row_selected).get()))
            names += std::string(spec.conVariable->name) + " ";
    }
    return names + "/ " + Text(qwl::Global(game::row_components_selected));
}

// A right-button drag keeps the grabbed room point under the pointer; the
// wheel zooms only left of the code pane and stops at the smallest view.
TEST(Camera, ARightDragKeepsTheGrabbedPointAndTheWheelZoomsLeftOfTheCodePane)
{
    // The script is called with the frame number and acts on set frames: input goes in on one
    // frame and its effect is read two frames later, once the game has stepped. Facts written here
    // are compared after the run.
    const game_run::Run run = panel_run::RunPanels(32, [](int32_t frame, CInstance* con) {
        int32_t x = 0, y = 0;
        GuiToWindow(1000, 1000, &x, &y);
        if (frame == 4) {
            IO_SetMousePosition(x, y);
            IO_MouseDownEvent(2, x, y);
        }
        if (frame == 6) IO_SetMousePosition(x + 40, y + 25);
        if (frame == 8) {
            // The start point was taken in room coordinates at the press. If the camera followed
            // the drag, the room point now under the pointer is the same one, to within half a
            // unit.
            const double dx =
                qwl::Member(con, game::row_mouse_xstart)->real - ViewsMouse(game::ref_window_views_mouse_get_x);
            const double dy =
                qwl::Member(con, game::row_mouse_ystart)->real - ViewsMouse(game::ref_window_views_mouse_get_y);
            Fact("grabbed", std::to_string(std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5));
            // The grab check would also hold if neither pointer nor camera had moved. Dragging
            // right and down must push the view left and up, so both coordinates have to be
            // clearly negative.
            Fact("moved", std::to_string(ViewVar(con, game::row_view_xview) < -100) + " " +
                              std::to_string(ViewVar(con, game::row_view_yview) < -60));
            IO_MouseUpEvent(2, x + 40, y + 25);
        }
        bool handled = false;
        // Eleven notches over the workspace: nine take effect.
        if (frame >= 10 && frame <= 20) IO_MouseWheelUpEvent(0, x + 40, y + 25, &handled);
        if (frame == 22) {
            Fact("zoomed",
                 Number(ViewVar(con, game::row_view_wview)) + " " + Number(ViewVar(con, game::row_view_hview)));
            // The pointer is moved two frames ahead of the notch, so the game already sees it over
            // the code pane when the wheel turns.
            GuiMove(4000, 1000);
        }
        // This notch and the one at frame 28 carry the same arguments; only the pointer's place
        // set by GuiMove differs between them.
        if (frame == 24) IO_MouseWheelDownEvent(0, 0, 0, &handled);
        if (frame == 26) {
            Fact("over_code_pane", Number(ViewVar(con, game::row_view_hview)));
            GuiMove(1000, 1000);
        }
        if (frame == 28) IO_MouseWheelDownEvent(0, 0, 0, &handled);
        if (frame == 30) Fact("out_again", Number(ViewVar(con, game::row_view_hview)));
    });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("grabbed"), "1");
    EXPECT_EQ(run.Fact("moved"), "1 1");
    EXPECT_EQ(run.Fact("zoomed"), "546.4 307.2");
    EXPECT_EQ(run.Fact("over_code_pane"), "307.2");
    // One notch out adds 307.2 to the smallest height. Had the notch over the code pane counted
    // too, this would read 921.6.
    EXPECT_EQ(run.Fact("out_again"), "614.4");
}

// The panels framed during a drag, by their corner, and the frames' count.
std::vector<std::string> s_framed;
// Takes the place of the game's outline script: it draws nothing and records the calling panel
// when the call has five arguments and the fifth is 32. The panel is found by matching the
// caller's id against the panel table.
RValue* NoteOutline(CInstance* self, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    if (argc == 5 && args[4]->real == 32) {
        for (const game::PanelSpec& spec : game::kPanels) {
            Value panel = panel_run::Panel(*spec.conVariable);
            if (RValue_AsReal(qwl::Get(panel, game::row_id).get()) == game::panel::BuiltinNumber(self, game::row_id))
                s_framed.push_back(spec.conVariable->name);
        }
    }
    RValue_InitUndefined(result);
    return result;
}

// The set drops repeated outlines of one panel, and walking the table fixes the order, so the text
// does not depend on the order of drawing and can be compared with SelectedPanels.
std::string Framed()
{
    std::set<std::string> names(s_framed.begin(), s_framed.end());
    std::string text;
    for (const game::PanelSpec& spec : game::kPanels)
        if (names.count(spec.conVariable->name) != 0) text += std::string(spec.conVariable->name) + " ";
    return text;
}

// Holds the clicked point from the press at frame 16 to the release at frame 17, since the script
// keeps no locals between calls.
std::pair<double, double> s_click;
std::pair<double, double> Centre(const Value& panel)
{
    const auto number = [&](const OVCVarRow& row) { return RValue_AsReal(qwl::Get(panel, row).get()); };
    return {number(game::row_x) + number(game::row_width) / 2, number(game::row_y) + number(game::row_height) / 2};
}

// A marquee dragged either way frames, then selects, the same panels; a
// click on a panel selects it alone and starts no marquee.
TEST(Selection, AMarqueeEitherWayFramesAndSelectsTheSamePanels)
{
    // The first drag goes from (50, 1150) to (1450, 1250) and the second goes back over the same
    // rectangle. Frames are read while the button is still down, selections two frames after it is
    // released.
    const game_run::Run run = panel_run::RunPanels(
        24,
        [](int32_t frame, CInstance* con) {
            // What the last frame's Draw framed.
            const std::string framed = Framed();
            // Cleared on every frame, so the next reading holds only what one Draw framed and not
            // the whole drag.
            s_framed.clear();
            switch (frame) {
            case 4: panel_run::PressAt(50, 1150); break;
            case 6: panel_run::MoveTo(1450, 1250); break;
            case 7:
                Fact("marquee", Text(Value(*qwl::Member(con, game::row_selection_marquee))));
                panel_run::MoveTo(1450, 1250);
                break;
            case 8:
                Fact("framed_down", framed);
                panel_run::ReleaseAt(1450, 1250);
                break;
            case 10:
                Fact("selected_down", SelectedPanels());
                panel_run::PressAt(1450, 1250);
                break;
            case 12: panel_run::MoveTo(50, 1150); break;
            case 14:
                Fact("framed_up", framed);
                panel_run::ReleaseAt(50, 1150);
                break;
            case 16: {
                Fact("selected_up", SelectedPanels());
                // The marquee must not have framed ecx, as checked below, so its selection here
                // can only come from the click.
                s_click = Centre(panel_run::Panel(game::row_ecx));
                panel_run::PressAt(s_click.first, s_click.second);
                break;
            }
            case 17: panel_run::ReleaseAt(s_click.first, s_click.second); break;
            case 19:
                Fact("clicked", SelectedPanels() + " " + Text(Value(*qwl::Member(con, game::row_selection_marquee))));
                break;
            default: break;
            }
        },
        [] { game_run::Replace("qwl_Script_draw_rectangle_outline", reinterpret_cast<void*>(NoteOutline)); });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("marquee"), "true");
    const std::string framed = run.Fact("framed_down");
    // Searching backwards from position 0 matches only at the start, so the framed list must open
    // with eax and ebx.
    EXPECT_EQ(framed.rfind("eax ebx ", 0), 0u) << framed;
    EXPECT_EQ(framed.find("ecx"), std::string::npos) << framed;
    EXPECT_EQ(run.Fact("framed_up"), framed);
    // Only the opening part is compared, because the selected text goes on with the slash and the
    // count after the names.
    EXPECT_EQ(run.Fact("selected_down").substr(0, framed.size()), framed);
    EXPECT_EQ(run.Fact("selected_up"), run.Fact("selected_down"));
    EXPECT_EQ(run.Fact("clicked"), "ecx / 1 false");
}

// --- the dotted ground ---------------------------------------------------------

int32_t s_spritesMade = 0;
// The real routine, kept so that CountSprites can count a call and still pass it on; the tile is
// then built as usual.
BuiltinRoutine s_spriteFromSurface = nullptr;
void CountSprites(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    ++s_spritesMade;
    s_spriteFromSurface(result, self, other, argc, args);
}

void NoDrawing(CInstance*, CInstance*) {}

// Every drawing event but the controller's Draw stands aside.
void OnlyTheGroundDraws()
{
    // Rows are picked by name: an object event whose name holds _Draw_ gets the empty routine,
    // while Step and other events keep theirs, so the game still runs normally.
    OVCScriptRow* rows = game::LinkRecord_Scripts();
    for (int32_t row = 0; row < game::LinkRecord_ScriptCount(); ++row) {
        const std::string name = rows[row].name;
        if (name.rfind("qwl_Object_", 0) != 0 || name.find("_Draw_") == std::string::npos) continue;
        if (name == "qwl_Object_con_Draw_0") continue;
        rows[row].routine = reinterpret_cast<void*>(NoDrawing);
    }
}

Value CallNamed(const char* name, Value argument)
{
    return game::panel::CallByName(nullptr, nullptr, name, {argument});
}

TEST(Ground, TheDotTileIsBuiltOnceIntoATiledGridLayer)
{
    // Static, so the lambdas can use it without a capture. The process id keeps test processes
    // running at once from writing the same image.
    static std::string s_png;
    s_png = ::testing::TempDir() + "ground_" + std::to_string(getpid()) + ".png";
    const game_run::Run run = game_run::RunGame(
        6,
        [] {
            game_run::KeepPixels();
            OnlyTheGroundDraws();
            // RunGame does not set up the panel script by itself here, so the scripted controller
            // is put in by hand and s_script is what it calls.
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(panel_run::ScriptedController));
            panel_run::s_script = [](int32_t frame, CInstance* con) {
                if (frame != 1) return;
                // The runner's table is built at start: the counter goes in before the first Draw.
                int32_t index = -1;
                Builtin_Find("sprite_create_from_surface", &index);
                const char* name = nullptr;
                int32_t argumentCount = 0;
                // The real routine must be fetched before the replacement goes in; afterwards the
                // lookup could yield the counter itself, which would then call itself without end.
                Builtin_GetInfo(index, &name, &s_spriteFromSurface, &argumentCount);
                Builtin_Replace("sprite_create_from_surface", CountSprites);
                // The smallest view, so that a dot is several pixels wide.
                const double view[] = {0, 0, 546.4, 307.2};
                // Listed in the same order as the numbers in view, since the loop pairs them by
                // index.
                const OVCVarRow* rows[] = {&game::row_view_xview, &game::row_view_yview, &game::row_view_wview,
                                           &game::row_view_hview};
                for (int32_t i = 0; i < 4; ++i) {
                    Value value(view[i]);
                    BuiltinVar_Set(con, rows[i]->id, 0, value.get());
                }
            };
        },
        [](std::FILE* out) {
            Value layer = CallNamed("layer_get_id", Value("Grid"));
            Value elements = CallNamed("layer_get_all_elements", layer);
            // A result that is no array counts as -1 and an empty one leaves the background
            // undefined, so a missing layer fails the comparison instead of reading an element
            // that is not there.
            const int32_t count = RValue_Kind(elements.get()) == VALUE_ARRAY ? RefArray_Length(elements->arr) : -1;
            Value background = count > 0 ? Value(*RefArray_Element(elements->arr, 0)) : Value();
            std::fprintf(out, "grid %s %s %s %d %d\n", Text(CallNamed("layer_get_depth", layer)).c_str(),
                         Text(CallNamed("layer_background_get_htiled", background)).c_str(),
                         Text(CallNamed("layer_background_get_vtiled", background)).c_str(), count, s_spritesMade);
            GR_SaveFrameImage(s_png.c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    // One layer at depth 256 holding one background, tiled both ways; one sprite made in six frames.
    EXPECT_EQ(run.Fact("grid"), "256 1 1 1 1");
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(golden::ReadPng(s_png, &pixels, &width, &height)) << run.output;
    // A corner of the frame: the lattice repeats, so a few tiles show it all.
    constexpr int32_t kSide = 160;
    // The copy below indexes kSide rows and columns without a check, so a smaller image has to
    // stop the test here.
    ASSERT_GE(width, kSide);
    ASSERT_GE(height, kSide);
    std::vector<uint32_t> corner(static_cast<size_t>(kSide) * kSide);
    // Source rows are width apart and copied rows kSide apart: pixel (3, 2) moves from 2 * width +
    // 3 to 2 * 160 + 3 = 323.
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            corner[static_cast<size_t>(y) * kSide + x] = pixels[static_cast<size_t>(y) * width + x];
    golden::Expect("workspace_ground", corner, kSide, kSide);
}

}  // namespace workspace_test
