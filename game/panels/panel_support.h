// What the machine panels share: reading and writing their variables, the
// mouse of the step, the drawing calls they make and the shared scripts they
// call through the script table (so a test may stand in for one).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_exception.h"

namespace game::panel {

using qwl::Value;

// Sound asset 0: the click of a register bit or a flag.
constexpr double kClickSound = 0;

double Number(const RValue* value);
inline double Number(const Value& value) { return Number(value.get()); }
bool Truth(const RValue* value);
inline bool Truth(const Value& value) { return Truth(value.get()); }

// self.row, own variables.
double Own(CInstance* self, const OVCVarRow& row);
bool OwnTruth(CInstance* self, const OVCVarRow& row);
void SetOwn(CInstance* self, const OVCVarRow& row, double value);
void SetOwnBool(CInstance* self, const OVCVarRow& row, bool value);
// The built-in instance variables x, y, id and object_index.
double BuiltinNumber(CInstance* self, const OVCVarRow& row);
void SetBuiltinNumber(CInstance* self, const OVCVarRow& row, double value);
double GlobalNumber(const OVCVarRow& row);
bool GlobalTruth(const OVCVarRow& row);
// An object by index as a target value.
inline Value ObjectTarget(GameObject object) { return qwl::Target(static_cast<double>(object)); }

// v − (v mod 16), the remainder taking the sign of v: snaps towards zero.
inline double Snap16(double v) { return v - std::fmod(v, 16.0); }
// The lower limit first, the upper last: hi wins when hi < lo.
inline double Clamp(double v, double lo, double hi) { return std::fmin(hi, std::fmax(lo, v)); }

// The colour of a selected panel's outline and of the move line.
inline constexpr double kWhite = 16777215;
// point_in_rectangle and point_in_triangle, the runner's built-ins (the
// triangle leaves out the edge facing its first corner).
using editor::InRectangle;
using editor::InTriangle;
// The rectangle test made here, as the built-in does it: 32-bit floats,
// every edge included.
bool InRectangle(double px, double py, double x1, double y1, double x2, double y2);

// The mouse of the step in room coordinates and the left button's edges.
struct Mouse {
    double x = 0;
    double y = 0;
    bool pressed = false;
    bool released = false;
};
Mouse ReadMouse(CInstance* self, CInstance* other);
// device_mouse_x_to_gui(0), device_mouse_y_to_gui(0): the editor's.
using editor::MouseGui;

// The draw state and shapes (outline false fills).
void SetColour(double colour);
void SetAlpha(double alpha);
void SetFont(int32_t font);
void SetHalign(int32_t align);
void SetValign(int32_t align);
void Rect(double x1, double y1, double x2, double y2, bool outline = false);
void RectColour(double x1, double y1, double x2, double y2, double c1, double c2, double c3, double c4);
void Triangle(double x1, double y1, double x2, double y2, double x3, double y3);
void Line(double x1, double y1, double x2, double y2);
void LineWidth(double x1, double y1, double x2, double y2, double width);
void CircleColour(double x, double y, double radius, double centre, double rim);
void RoundRectExt(double x1, double y1, double x2, double y2, double rx, double ry, bool outline);
void RoundRectColourExt(double x1, double y1, double x2, double y2, double rx, double ry, double c1, double c2);
void Text(CInstance* self, CInstance* other, double x, double y, const Value& text);
void TextTransformed(CInstance* self, CInstance* other, double x, double y, const Value& text, double xs, double ys,
                     double angle);
// draw_sprite_ext, through the runner's direct sprite draw.
void SpriteExt(CInstance* self, CInstance* other, double sprite, double frame, double x, double y, double xs, double ys,
               double angle, double colour, double alpha);
// A built-in the link record has no row for, by its name; undefined when
// the runner has no such built-in.
Value CallByName(CInstance* self, CInstance* other, const char* name, std::initializer_list<Value> args);
// The entry of a memory cell or a queue slot names a block that still
// exists: 0, and a block destroyed since, count as empty.
bool BlockPresent(CInstance* self, CInstance* other, const Value& entry);
// audio_play_sound(sound, priority, loop, gain).
void PlaySound(CInstance* self, CInstance* other, double sound, double priority, const Value& loop, double gain);
double StringHeight(CInstance* self, CInstance* other, const Value& text);

// show_debug_message of a caught script error's value.
void ErrorToDebugOutput(CInstance* self, CInstance* other, OVQWLException& exception);
// A drawing under an error guard: a script error stops it there and goes to
// the debug output, and the event returns as if the drawing had ended.
template <typename Drawing>
void DrawGuarded(CInstance* self, CInstance* other, Drawing drawing)
{
    try {
        drawing();
    } catch (OVQWLException& exception) {
        ErrorToDebugOutput(self, other, exception);
    }
}
double StringWidth(CInstance* self, CInstance* other, const Value& text);

// The shared scripts of the drawing file, through their script-table rows.
void DropShadow(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2);
void GoldPins(CInstance* self, CInstance* other);
void RectangleOutline(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double width);
void HighlightComponent(CInstance* self, CInstance* other, const Value& target);
void UpdateRegisterData(CInstance* self, CInstance* other, double n);
double DataToDecimal(CInstance* self, CInstance* other);

// event_inherited().
void Inherited(CInstance* self, CInstance* other);

// The common panel handles of the panels that draw their own body: the
// translucent strips when hovered or selected, the press tests on them and on
// the move grip (which takes the move from every other panel), alpha back to 1.
void HandleStripsAndPresses(CInstance* self, CInstance* other, const Mouse& mouse, double x, double y, double w,
                            double h, bool active);
// Gives `moving` to self alone.
void TakeTheMove(CInstance* self, CInstance* other);
// Lets go of the two resize grips and the move.
void ReleaseGrips(CInstance* self);
// Resizes by the grips held, from 128 up to the limits, then snaps the size
// to a multiple of 16.
void ResizeByGrips(CInstance* self, const Mouse& mouse, double x, double y, double maxWidth, double maxHeight);
// While moving: a white line from the corner to the pointer, and the corner
// at the pointer snapped to 16. A release lets go of everything.
void FollowTheMove(CInstance* self, const Mouse& mouse, double x, double y);

}  // namespace game::panel
