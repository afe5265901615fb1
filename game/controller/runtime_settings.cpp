// The runtime settings pane (`runtime_settings`): shown while the code pane's
// switch selects it, a drag on its track sets the slider in the next Step,
// which turns the position into `global.stepsperframe`.
#include "game/controller/runtime_settings.h"

#include <cmath>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

namespace {

using namespace panel;

// All positions in this pane are GUI units. The pane runs from its left edge paneX to this right
// border, so w = kGuiWidth - paneX is its current width.
constexpr double kGuiWidth = 5464;
constexpr double kBlack = 0;
constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignCentre = 1;
constexpr double kKnobWidth = 200;
constexpr double kRound = 64;

// Rows are 128 units high: row 1 starts at 560, row 2 at 688 and row 3 at 816. The slider track
// fills row 2.
double RowTop(double row) { return 432 + 128 * row; }

// One step of the table: `below` is an exclusive upper bound, and the lower bound is the previous
// entry's `below`.
struct Band {
    double below;
    double steps;
};
// The bounds must stay in ascending order, because the lookup takes the first band that fits.
constexpr Band kBands[] = {{0.10, 1},   {0.15, 2},   {0.20, 3},   {0.25, 4},   {0.30, 5},   {0.35, 10},
                           {0.40, 15},  {0.45, 20},  {0.50, 25},  {0.55, 50},  {0.60, 100}, {0.65, 150},
                           {0.70, 200}, {0.75, 250}, {0.80, 300}, {0.85, 400}, {0.90, 500}, {0.95, 1000}};
constexpr double kTopSteps = 9999;

Value PaneText(int32_t index) { return Value(GameString(STRINGS_RUNTIME_SETTINGS, index)); }

}  // namespace

// The track spans 5% to 85% of the pane width, and the clamp holds the position at an end when a
// drag runs past it. With paneX 1064, w is 4400 and the track runs from 1284 to 4804, so a pointer
// at 3094 gives (3094 - 50 - 1284) / 3520 = 0.5. paneX must stay below kGuiWidth, since the
// track's width is the divisor.
double RuntimeSliderPosition(double mouseX, double paneX)
{
    const double w = kGuiWidth - paneX;
    const double left = paneX + 0.05 * w, right = paneX + 0.85 * w;
    return Clamp((mouseX - 50 - left) / (right - left), 0, 1);
}

// Position 0.12 fails the first bound and passes 0.15, giving 2. Position 0.5 has reached its own
// bound and falls into the next band, giving 50.
double StepsPerFrameAt(double position)
{
    for (const Band& band : kBands)
        if (position < band.below - g_MathEpsilon) return band.steps;
    return kTopSteps;
}

// With paneX 1064, position 0 puts the knob at 1284, the track's left end. Position 1 gives k of
// about 0.7545 and a knob at about 4592, whose right edge of 4792 lies just inside the track's end
// at 4804.
double RuntimeKnobX(double position, double paneX)
{
    const double w = kGuiWidth - paneX;
    const double k = position / (4400 / (0.8 * w - kKnobWidth));
    return paneX + 0.05 * w + (paneX + 0.8 * w - kKnobWidth) * k;
}

// Only the instance's own fields are set here. global.stepsperframe keeps its value until the
// first drag, and the knob's label shows that value.
void qwl_Object_runtime_settings_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_runtime_settings_Create_0");
    SetOwn(self, row_steps_per_frame_slider_pos, 0);
    SetOwnBool(self, row_sliding1, false);
}

void qwl_Object_runtime_settings_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_runtime_settings_Step_0");
    // Draw sets and clears this flag, so without a drag the global is left alone.
    if (!OwnTruth(self, row_sliding1)) return;
    double mx = 0, my = 0;
    MouseGui(self, other, &mx, &my);
    // The pane edge is the x that Draw stored, which keeps the pointer mapping in line with the
    // track last drawn.
    const double position = RuntimeSliderPosition(mx, BuiltinNumber(self, row_x));
    SetOwn(self, row_steps_per_frame_slider_pos, position);
    qwl::SetGlobal(row_stepsperframe, Value(StepsPerFrameAt(position)));
}

void qwl_Object_runtime_settings_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_runtime_settings_Draw_64");
    if (std::fabs(GlobalNumber(row_rightpane) - 1) > g_MathEpsilon) return;
    double mx = 0, my = 0;
    MouseGui(self, other, &mx, &my);
    const double paneX = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
    // Step reads this x to place the track, so it has to follow the frame's edge on each Draw.
    SetBuiltinNumber(self, row_x, paneX);
    const double w = kGuiWidth - paneX;
    // Text grows with the pane between fixed limits: 0.8 up to a width of 640, and 2 from 1600 on.
    const double scale = Clamp(w / 800, 0.8, 2);
    SetFont(FNT_TEXT);
    SetColour(GlobalNumber(row_intelDark2));
    const double left = paneX + 0.05 * w, right = paneX + 0.85 * w;
    TextTransformed(self, other, left, 400, PaneText(str_runtime_settings::Custom_Runtime), scale, scale, 0);
    TextTransformed(self, other, left, RowTop(1), PaneText(str_runtime_settings::Steps_Per_Frame), scale / 2, scale / 2,
                    0);

    const bool hover = InRectangle(mx, my, left, RowTop(2), right, RowTop(3));
    SetColour(GlobalNumber(hover ? row_intelDark3 : row_intelDark4));
    RoundRectExt(left, RowTop(2), right, RowTop(3), kRound, kRound, false);
    const double knob = RuntimeKnobX(Own(self, row_steps_per_frame_slider_pos), paneX);
    SetColour(GlobalNumber(row_intelDark));
    RoundRectExt(knob, RowTop(2), knob + kKnobWidth, RowTop(3), kRound, kRound, false);
    SetColour(GlobalNumber(row_intelLight));
    RoundRectExt(knob, RowTop(2), knob + kKnobWidth, RowTop(3), kRound, kRound, true);
    SetColour(kWhite);
    // The white field is inset 32 units on each side of the knob; its bottom, 784, equals
    // RowTop(3) - 32.
    Rect(knob + 32, RowTop(2) + 32, knob + kKnobWidth - 32, 400 + 128 * 3);
    SetColour(kBlack);
    SetHalign(kAlignCentre);
    Text(self, other, knob + 96, RowTop(2) + 38, qwl::Global(row_stepsperframe));
    // The headings above are drawn without setting an alignment, so it must be back to left before
    // the next Draw.
    SetHalign(kAlignLeft);

    const Mouse mouse = ReadMouse(self, other);
    // A drag can start only on the track, but a release ends it wherever the pointer is. The
    // release test comes last, so it wins if both are reported together.
    if (mouse.pressed && hover) SetOwnBool(self, row_sliding1, true);
    if (mouse.released) SetOwnBool(self, row_sliding1, false);
}

}  // namespace game
