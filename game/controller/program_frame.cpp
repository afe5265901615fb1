// The System pane (`program_frame`): Execute/STOP, Step, Reset EIP and BIOS
// buttons, the Speed slider, the Log box, the drag bar and the "System" tab.
// It draws and handles its clicks in Draw GUI and only sets the controller's
// variables; the controller's Step event acts on them in the next frame.
#include <algorithm>
#include <cmath>

#include "game/controller/system_pane.h"
#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/shape/shapes.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/draw_state.h"

namespace game {

namespace {

using qwl::Value;

constexpr double kWhite = 0xFFFFFF;

double Clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }
// In the default rounding mode a half goes to the even neighbour, so 2.5 becomes 2 and 3.5 becomes
// 4.
double Round(double value) { return std::nearbyint(value); }

bool InRectangle(double px, double py, double x1, double y1, double x2, double y2)
{
    return px >= x1 && px <= x2 && py >= y1 && py <= y2;
}

double GlobalNumber(const OVCVarRow& row)
{
    Value value = qwl::Global(row);
    return RValue_AsReal(value.get());
}

Value Controller() { return qwl::Target(static_cast<double>(OBJ_CON)); }
Value CodePane() { return qwl::Target(static_cast<double>(OBJ_BLOCKS_FRAME)); }

double Number(const Value& value) { return RValue_AsReal(value.get()); }

void SetColour(double colour) { GR_Draw_SetColour(static_cast<uint32_t>(Real_TruncateToInt64(colour))); }

void Rectangle(double x1, double y1, double x2, double y2, bool outline)
{
    GR_Draw_Rectangle(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                      outline);
}

void Line(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    Value a(x1), b(y1), c(x2), d(y2), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_line, a, b, c, d);
}

void Triangle(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double x3, double y3)
{
    Value a(x1), b(y1), c(x2), d(y2), e(x3), f(y3), outline(false), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_triangle, a, b, c, d, e, f, outline);
}

void Text(CInstance* self, CInstance* other, double x, double y, Value& text)
{
    Value a(x), b(y), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text, a, b, text);
}

// text shortened to the width, as string_shorten does.
Value Shortened(CInstance* self, CInstance* other, Value text, double width)
{
    Value limit(width), result;
    RValue* args[] = {text.get(), limit.get()};
    ScriptRow_Routine(SCRIPT_STRING_SHORTEN)(self, other, result.get(), 2, args);
    return result;
}

// A button label at scale 1, angle 0.
void Label(CInstance* self, CInstance* other, double x, double y, Value text)
{
    Value a(x), b(y), one(1.0), zero(0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_transformed, a, b, text, one, one, zero);
}

Value PaneText(int32_t index) { return Value(GameString(STRINGS_PROGRAM_FRAME, index)); }

struct Layout {
    // Top of the pane, its inner width and its height, then the code pane's edge.
    double fy, fw, fh, bx;
    // Offsets from the top for a button's upper edge, lower edge and label, then the drop to the
    // second button row, and a button's width.
    double a, b, t, q, c;
};

struct Colours {
    double light, dark, dark2, dark4;
};

// A button: fill and outline by hover, then its label shortened to C - 18.
bool Button(CInstance* self, CInstance* other, const Layout& l, const Colours& colours, double mx, double my, double x1,
            double y1, double x2, double y2, double labelX, double labelY, Value text)
{
    const bool hover = InRectangle(mx, my, x1, y1, x2, y2);
    SetColour(hover ? colours.dark : colours.dark2);
    Rectangle(x1, y1, x2, y2, false);
    SetColour(hover ? kWhite : colours.light);
    Rectangle(x1, y1, x2, y2, true);
    Label(self, other, labelX, labelY, Shortened(self, other, text, l.c - 18));
    return hover;
}

}  // namespace

double SpeedSliderInterval(double mouseX, double frameWidth)
{
    // Turns the pointer's place along the slider into a percentage, then squares a tenth of what
    // remains: the left end gives 100, the middle 5 * 5 = 25, and the right end 0, which the clamp
    // lifts to 1. A smaller interval means a higher speed.
    const double p = Clamp((mouseX - 32) / (frameWidth / 3) * 100, 0, 100);
    const double s = 100 - p;
    return Clamp(Round(100 - (100 - (s / 10) * (s / 10))), 1, 100);
}

double SpeedLevel(double interval)
{
    // Squares as well, to fill the bar: interval 1 gives 10 * 10 = 100, 25 gives 7.6 * 7.6 = 57.76
    // and so 58, and 100 gives 0.01, raised to 1.
    const double speed = (101 - interval) / 10;
    return Clamp(Round(100 - (100 - speed * speed)), 1, 100);
}

void qwl_Object_program_frame_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_program_frame_Create_0");
    // Lies 16 below the lowest place a drag allows; the first drag or tab press brings the pane
    // into the range 1840 to 2696.
    qwl::StoreMember(self, row_frame_y, Value(2712.0));
    qwl::StoreMember(self, row_resizing, Value(false));
    qwl::StoreMember(self, row_bios_running, Value(false));
    qwl::StoreMember(self, row_bios_step, Value(0.0));
    Value target = qwl::Target(self);
    Value depth(20.0);
    Variable_SetOnValue(target.get(), row_depth.id, ARRAY_INDEX_NO_INDEX, depth.get());
    qwl::StoreMember(self, row_frame_width, Value(0.0));
    qwl::StoreMember(self, row_errorlog_string, PaneText(str_program_frame::Log));
}

// Runs in a fixed order: measure, draw, act on a press, follow a drag, run the BIOS. The hover
// flags come from the measured layout and are used again for the press, so a click hits what was
// just drawn. Changes to frame_y made after the drawing show in the next frame.
void qwl_Object_program_frame_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_program_frame_Draw_64");
    Value zero(0.0), mouseXValue, mouseYValue;
    qwl::CallBuiltin(self, other, mouseXValue.get(), ref_device_mouse_x_to_gui, zero);
    qwl::CallBuiltin(self, other, mouseYValue.get(), ref_device_mouse_y_to_gui, zero);
    const double mx = Number(mouseXValue), my = Number(mouseYValue);

    Layout l{};
    l.fy = RValue_AsReal(qwl::Member(self, row_frame_y));
    l.bx = Number(qwl::Get(CodePane(), row_frame_x));
    const bool barHover = InRectangle(mx, my, 0, l.fy - 64, l.bx - 32, l.fy);
    qwl::StoreMember(self, row_frame_width, Value(l.bx - 64));
    qwl::StoreMember(self, row_frame_height, Value(3076 - l.fy));
    // The code pane's edge less 32 on either side; the buttons and the slider start at x 32.
    l.fw = l.bx - 64;
    l.fh = 3076 - l.fy;
    // The offsets scale with the height between limits. A pane at 2696 is 380 high and gets 114,
    // 190, 117.8 and 95; at 1840 it is 1236 high, the first three stop at 228, 328 and 228, and
    // the row drop is 309.
    l.a = Clamp(0.3 * l.fh, 32, 228);
    l.b = Clamp(0.5 * l.fh, 64, 328);
    l.t = Clamp(0.31 * l.fh, 35, 228);
    l.q = 0.25 * l.fh;
    l.c = l.fw / 6;
    const Colours colours{GlobalNumber(row_intelLight), GlobalNumber(row_intelDark), GlobalNumber(row_intelDark2),
                          GlobalNumber(row_intelDark4)};
    const double fy = l.fy, fw = l.fw, c = l.c;

    // Background, drag bar and its chevron.
    GR_Draw_SetAlpha(0.4f);
    SetColour(kWhite);
    Rectangle(0, fy, l.bx - 32, 3008, false);
    GR_Draw_SetAlpha(0.2f);
    SetColour(colours.dark2);
    Rectangle(0, fy, l.bx - 32, 3008, false);
    // Full opacity has to come back here, or the bar, buttons and texts would be drawn at 0.2.
    GR_Draw_SetAlpha(1.0f);
    SetColour(barHover ? colours.dark : colours.dark2);
    Rectangle(0, fy - 64, l.bx - 32, fy, false);
    SetColour(barHover ? colours.dark2 : colours.dark4);
    Rectangle(0, fy - 64, l.bx - 32, fy, true);
    SetColour(barHover ? kWhite : colours.light);
    Line(self, other, fw / 2 - fw / 6, fy - 16, fw / 2, fy - 32);
    Line(self, other, fw / 2, fy - 32, fw / 2 + fw / 6, fy - 16);

    // The "System" tab: a rectangle and a triangle.
    GR_Text_SetFont(FNT_TEXT);
    // Tests the same rectangle and triangle as are drawn below, joined at x 280, so the pointed
    // end reacts too.
    const bool tabHover = InRectangle(mx, my, 0, fy + 28, 280, fy + 104) ||
                          editor::InTriangle(self, other, mx, my, 280, fy + 28, 280, fy + 104, 310, fy + 66);
    SetColour(tabHover ? colours.dark : 0);
    Rectangle(0, fy + 28, 280, fy + 104, false);
    Triangle(self, other, 280, fy + 28, 280, fy + 104, 310, fy + 66);
    SetColour(kWhite);
    Value system = PaneText(str_program_frame::System);
    Text(self, other, 16, fy + 32, system);

    Value controller = Controller();
    const bool running = RValue_ToBool(qwl::Get(controller, row_running).get());
    // Each call draws a button and reports the hover; the press is handled further down. With the
    // edge at 3064 the inner width is 3000 and a button 500 wide, so the columns run from 32 to
    // 532 and from 582 to 1082.
    const bool runHover = Button(self, other, l, colours, mx, my, 32, fy + l.a, 32 + c, fy + l.b, 38, fy + l.t,
                                 PaneText(running ? str_program_frame::STOP : str_program_frame::Execute));
    const bool resetHover = Button(self, other, l, colours, mx, my, 32, fy + l.q + l.a, 32 + c, fy + l.q + l.b, 38,
                                   fy + l.q + l.t, PaneText(str_program_frame::Reset_EIP));
    const bool stepHover = Button(self, other, l, colours, mx, my, 32 + 1.1 * c, fy + l.a, 32 + 2.1 * c, fy + l.b,
                                  38 + 1.1 * c, fy + l.t, PaneText(str_program_frame::Step));
    const bool biosHover = Button(self, other, l, colours, mx, my, 32 + 1.1 * c, fy + l.q + l.a, 32 + 2.1 * c,
                                  fy + l.q + l.b, 38 + 1.1 * c, fy + l.q + l.t, PaneText(str_program_frame::BIOS));

    // The slider needs a pane over 800 high, that is a frame_y below 2276. In a lower pane it is
    // neither drawn nor able to take the pointer.
    if (l.fh > 800) {
        const double x1 = 32, y1 = fy + l.q + 128 + l.a, x2 = 32 + fw / 3, y2 = fy + l.q + 186 + l.b;
        const bool sliderHover = InRectangle(mx, my, x1, y1, x2, y2);
        SetColour(sliderHover ? colours.dark : colours.dark2);
        Rectangle(x1, y1, x2, y2, false);
        const double outline = sliderHover ? kWhite : colours.light;
        SetColour(outline);
        Rectangle(x1, y1, x2, y2, true);
        const double interval = Number(qwl::Get(controller, row_interval));
        const double level = SpeedLevel(interval);
        // Still in the outline's colour. At an inner width of 3000 and level 58 the bar ends at
        // 1038 * 0.58 = 602.04; the cap at fw / 3 holds it inside the slider.
        Rectangle(38, fy + l.q + 208 + l.a, Clamp((38 + fw / 3) * level / 100, 38, fw / 3), y2, false);
        SetColour(colours.light);
        // The interval runs backwards to the speed, so 101 minus it is shown: 100 for interval 1,
        // 1 for interval 100.
        Value number(101 - interval), numberText, speed = PaneText(str_program_frame::Speed), label;
        qwl::CallBuiltin(self, other, numberText.get(), ref_string, number);
        qwl::CallBuiltin(self, other, label.get(), ref_string_concat, speed, numberText);
        Value shortened = Shortened(self, other, label, fw / 3 - 18);
        Text(self, other, 38, fy + l.q + 134 + l.t, shortened);
        // The slider follows the pointer while the left button is held over it.
        Value left(1.0), held;
        qwl::CallBuiltin(self, other, held.get(), ref_mouse_check_button, left);
        // Hover is tested anew in each frame, so the value stops changing once the pointer leaves
        // the slider. The level was read earlier, so the bar follows one frame later.
        if (RValue_ToBool(held.get()) && sliderHover)
            qwl::Set(controller, row_interval, Value(SpeedSliderInterval(mx, fw)));
    }

    // The Log box.
    const double logBottom = fy + Clamp(0.7 * l.fh, 224, 628);
    SetColour(colours.dark2);
    Rectangle(32 + 0.5 * fw, fy + l.a, 32 + 0.9 * fw, logBottom, false);
    SetColour(colours.light);
    Rectangle(32 + 0.5 * fw, fy + l.a, 32 + 0.9 * fw, logBottom, true);
    {
        Value x(46 + 0.5 * fw), y(fy + 10 + l.a), separation(-1.0), wrap(0.35 * fw), ignored;
        Value log(*qwl::Member(self, row_errorlog_string));
        qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_ext, x, y, log, separation, wrap);
    }

    Value left(1.0), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_mouse_check_button_pressed, left);
    if (RValue_ToBool(pressed.get())) {
        if (barHover) qwl::StoreMember(self, row_resizing, Value(true));
        if (runHover) {
            qwl::Set(controller, row_running, Value(!RValue_ToBool(qwl::Get(controller, row_running).get())));
            qwl::StoreMember(self, row_errorlog_string, PaneText(str_program_frame::Log));
        }
        if (resetHover) {
            Value eip = qwl::Get(controller, row_eip);
            qwl::Set(eip, row_value, Value(0.0));
            // Copies, because the loop rebinds them to the eip instance for the script call, while
            // self and other must go on naming the pane for the rest of the event.
            CInstance* outer = self;
            CInstance* outerOther = other;
            qwl::WithLoop with(outer, outerOther, *eip.get());
            // A target that matches no instance skips the body, which the do loop would otherwise
            // run once.
            if (with.Runs()) do {
                    Value cleared(0.0), ignored;
                    RValue* args[] = {cleared.get()};
                    ScriptRow_Routine(SCRIPT_UPDATE_REGISTER_DATA)(outer, outerOther, ignored.get(), 1, args);
                } while (with.Next());
        }
        if (tabHover) {
            // Any place but the fully open 1840 opens the pane; only from there does the tab fold
            // it down to 2696.
            if (std::fabs(RValue_AsReal(qwl::Member(self, row_frame_y)) - 1840) > g_MathEpsilon) {
                qwl::StoreMember(self, row_frame_y, Value(1840.0));
                Value pane = CodePane();
                // Opening also widens a narrow code pane edge: 2000 becomes 3000. Folding leaves
                // the edge as it is.
                qwl::Set(pane, row_frame_x, Value(Clamp(Number(qwl::Get(pane, row_frame_x)), 3000, 6000)));
            } else {
                qwl::StoreMember(self, row_frame_y, Value(2696.0));
            }
        }
        if (stepHover) {
            qwl::Set(controller, row_running, Value(true));
            qwl::Set(controller, row_stop_after_step, Value(true));
        }
        if (biosHover) {
            qwl::StoreMember(self, row_bios_running, Value(true));
            qwl::StoreMember(self, row_bios_step, Value(0.0));
        }
    }

    // The flag, not the hover, keeps the drag alive, so a fast pointer may leave the bar. A
    // pointer at 2500 gives 2484. Release is tested after the move, so the last position counts.
    if (RValue_ToBool(qwl::Member(self, row_resizing))) {
        Value mouseY;
        qwl::CallBuiltin(self, other, mouseY.get(), ref_device_mouse_y_to_gui, zero);
        qwl::StoreMember(self, row_frame_y, Value(Clamp(Number(mouseY) - 16, 1840, 2696)));
        Value left2(1.0), held;
        qwl::CallBuiltin(self, other, held.get(), ref_mouse_check_button, left2);
        if (!RValue_ToBool(held.get())) qwl::StoreMember(self, row_resizing, Value(false));
    }

    // Calls the script in each frame with the stored step for as long as the flag is set. A press
    // of BIOS above takes effect here in the same event, starting from step 0.
    if (RValue_ToBool(qwl::Member(self, row_bios_running))) {
        Value step(*qwl::Member(self, row_bios_step)), ignored;
        RValue* args[] = {step.get()};
        ScriptRow_Routine(SCRIPT_DO_BIOS)(self, other, ignored.get(), 1, args);
    }
}

}  // namespace game
