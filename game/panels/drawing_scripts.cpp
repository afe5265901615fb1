// The global script file drawing: outlines, gold pins, the overlap test,
// labels, shortened texts, drop shadows and the falling title letters.
#include <cstdint>
#include <string>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_operators.h"

namespace game {

namespace {

using namespace panel;

// The scripts check and default nothing: an argument that is missing (it
// reads as undefined) or of another kind goes as it is to the built-in or
// the value operation that takes it, which converts it or reports it.

Value Arg(int32_t argc, RValue** args, int32_t i)
{
    // A null entry counts as missing too, so callers can ask for any position from 0 up without
    // looking at argc first.
    return i < argc && args[i] != nullptr ? Value(*args[i]) : Value();
}

// Booleans count as numbers here; undefined, unset and string values do not, and they send the
// callers below to the built-in path.
bool IsNumber(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// Whether the first `count` arguments are all there and numbers: then the
// drawing goes straight to the draw layer, as the built-ins would.
bool Numbers(int32_t argc, RValue** args, int32_t count)
{
    // This test has to come first: the loop below reads `count` entries and would otherwise run
    // past the end of a shorter list.
    if (argc < count) return false;
    for (int32_t i = 0; i < count; ++i)
        if (args[i] == nullptr || !IsNumber(args[i])) return false;
    return true;
}

// a + b and a - b by the runtime's value operations.
Value Plus(const Value& a, double b)
{
    // The result goes into a fresh Value and `a` stays as it was, so a caller can offset the same
    // coordinate several times without the offsets adding up.
    Value sum;
    RValue_AddReal(sum.get(), a.get(), b);
    return sum;
}
Value Minus(const Value& a, double b)
{
    Value difference;
    RValue_SubReal(difference.get(), a.get(), b);
    return difference;
}

// The path for a line whose operands may be of any kind. They are copied and passed on
// unconverted, and whatever the built-in returns lands in `ignored`.
void LineWidthBuiltin(CInstance* self, CInstance* other, const Value& x1, const Value& y1, const Value& x2,
                      const Value& y2, const Value& w)
{
    Value a(x1), b(y1), c(x2), d(y2), width(w), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_line_width, a, b, c, d, width);
}

// The one scale `s` is used for both directions, so the text keeps its proportions, and the angle
// is fixed at 0.
void TextBuiltin(CInstance* self, CInstance* other, const Value& x, const Value& y, const Value& text, const Value& s)
{
    Value a(x), b(y), t(text), xs(s), ys(s), angle(0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_transformed, a, b, t, xs, ys, angle);
}

// x and y of self, an instance or a struct standing in for one.
double SelfVar(CInstance* self, const OVCVarRow& row) { return Number(qwl::Get(qwl::Target(self), row)); }

// The tolerance makes nearly equal values count as equal, so edges that just touch pass the test
// despite rounding.
bool LessOrEqual(double a, double b) { return a <= b + g_MathEpsilon; }

// Code points of UTF-8 text; a continuation byte does not start one.
int32_t CodePoints(const std::string& text)
{
    int32_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// Continuation bytes go first and then the byte that starts the character, so a character of
// several bytes leaves as a whole. For the bytes C3 A9 the loop removes A9 and the last line
// removes C3. An empty text stays empty.
void DropLastCodePoint(std::string* text)
{
    while (!text->empty() && (static_cast<unsigned char>(text->back()) & 0xC0) == 0x80) text->pop_back();
    // The loop may have emptied a text made of continuation bytes alone, and pop_back on an empty
    // string is undefined behaviour.
    if (!text->empty()) text->pop_back();
}

}  // namespace

// Four thick lines go round the corners, each starting where the one before ended, and the last
// returns to the first corner. Both paths below use the same order of corners, so they differ only
// in how the numbers reach the drawing.
RValue* qwl_Script_draw_rectangle_outline(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_draw_rectangle_outline");
    RValue_InitUndefined(result);
    if (Numbers(argc, args, 5)) {
        const double x1 = Number(args[0]), y1 = Number(args[1]), x2 = Number(args[2]), y2 = Number(args[3]);
        const double w = Number(args[4]);
        LineWidth(x1, y1, x2, y1, w);
        LineWidth(x2, y1, x2, y2, w);
        LineWidth(x2, y2, x1, y2, w);
        LineWidth(x1, y2, x1, y1, w);
        return result;
    }
    const Value x1 = Arg(argc, args, 0), y1 = Arg(argc, args, 1), x2 = Arg(argc, args, 2), y2 = Arg(argc, args, 3);
    const Value w = Arg(argc, args, 4);
    LineWidthBuiltin(self, other, x1, y1, x2, y1, w);
    LineWidthBuiltin(self, other, x2, y1, x2, y2, w);
    LineWidthBuiltin(self, other, x2, y2, x1, y2, w);
    LineWidthBuiltin(self, other, x1, y2, x1, y1, w);
    return result;
}

// The arguments are ignored: position and size come from self, which SelfVar lets be a struct as
// well. Each circle is centred on a corner, so about a quarter of it lies inside the rectangle,
// and a body drawn afterwards covers that part.
RValue* qwl_Script_gold_pins(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_gold_pins");
    RValue_InitUndefined(result);
    const double x = SelfVar(self, row_x), y = SelfVar(self, row_y);
    const double w = SelfVar(self, row_width), h = SelfVar(self, row_height);
    const double gold = GlobalNumber(row_gold), gold2 = GlobalNumber(row_gold2);
    CircleColour(x, y, 16, gold, gold2);
    CircleColour(x + w, y, 16, gold, gold2);
    CircleColour(x, y + h, 16, gold, gold2);
    CircleColour(x + w, y + h, 16, gold, gold2);
    return result;
}

// The result is true while the place is free and false once a panel is in the way. The rectangle
// tested has the size of self but sits at the snapped mouse position, not where self is now.
RValue* qwl_Script_overlap(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_overlap");
    const double ownId = SelfVar(self, row_id);
    const double width = SelfVar(self, row_width), height = SelfVar(self, row_height);
    const double mouseX = BuiltinNumber(self, row_mouse_x), mouseY = BuiltinNumber(self, row_mouse_y);
    bool free = true;
    // The loop works on these two copies and moves `panel` from instance to instance, so self and
    // other still mean the caller.
    CInstance* panel = self;
    CInstance* outer = other;
    qwl::WithLoop with(panel, outer, *ObjectTarget(OBJ_COMPONENT).get());
    if (with.Runs()) do {
            // The panel must not block itself when the new place lies near its old one. In a
            // do-while loop `continue` jumps to the condition, so with.Next() still moves on.
            if (BuiltinNumber(panel, row_id) == ownId) continue;
            const double mx = Snap16(mouseX), my = Snap16(mouseY);
            const double mx2 = mx + width, my2 = my + height;
            const double px = BuiltinNumber(panel, row_x), py = BuiltinNumber(panel, row_y);
            const double pw = Own(panel, row_width), ph = Own(panel, row_height);
            // Two rectangles meet when each begins no later than the other ends, on both axes.
            // Touching counts: with mx = 0 and width = 100, a panel at px = 100 passes both
            // horizontal tests and blocks the place if the vertical ones pass too.
            if (LessOrEqual(mx, px + pw) && LessOrEqual(px, mx2) && LessOrEqual(py, my2) && LessOrEqual(my, py + ph))
                free = false;
        } while (with.Next());
    RValue_InitBool(result, free);
    return result;
}

// The text is drawn three times, at offsets 0, 2 and 4: twice half transparent in the shadow
// colour, then once opaque in the label's colour. The readable copy therefore sits 4 units right
// of and below the given point. Font, alignment and colour stay set afterwards.
RValue* qwl_Script_draw_label(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_draw_label");
    RValue_InitUndefined(result);
    const Value x = Arg(argc, args, 0), y = Arg(argc, args, 1), text = Arg(argc, args, 2), s = Arg(argc, args, 3);
    const Value colour = Arg(argc, args, 4), shadow = Arg(argc, args, 5);
    SetFont(FNT_TITLES);
    SetValign(0);
    SetHalign(0);
    if (IsNumber(shadow.get()))
        SetColour(Number(shadow));
    else
        CallByName(self, other, "draw_set_colour", {shadow});
    SetAlpha(0.5);
    TextBuiltin(self, other, x, y, text, s);
    TextBuiltin(self, other, Plus(x, 2), Plus(y, 2), text, s);
    SetAlpha(1);
    if (IsNumber(colour.get()))
        SetColour(Number(colour));
    else
        CallByName(self, other, "draw_set_colour", {colour});
    TextBuiltin(self, other, Plus(x, 4), Plus(y, 4), text, s);
    return result;
}

// 42 units a character: the last character goes while the text is wider than
// the limit, and "..." follows a cut. A limit below 0 empties the text and
// stops there; a limit that is not a number cuts nothing.
RValue* qwl_Script_string_shorten(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_string_shorten");
    Value text = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
    // The measuring below needs a string, so any other kind, a missing text included, goes through
    // the string built-in first.
    if (RValue_Kind(text.get()) != VALUE_STRING) {
        Value converted;
        qwl::CallBuiltin(self, other, converted.get(), ref_string, text);
        text = converted;
    }
    std::string shortened = RValue_GetStringOrEmpty(text.get());
    const bool hasLimit = argc > 1 && args[1] != nullptr && RValue_Kind(args[1]) != VALUE_UNDEFINED &&
                          RValue_Kind(args[1]) != VALUE_UNSET;
    const double limit = hasLimit ? Number(args[1]) : 0;
    bool cut = false;
    if (hasLimit) {
        // Counted once and then kept in step: each DropLastCodePoint removes exactly one byte of
        // the kind that CodePoints counts.
        int32_t length = CodePoints(shortened);
        // With a limit of 100, five characters (210) shrink to two, since 3 * 42 = 126 is too wide
        // and 84 fits. The test for length > 0 ends the loop for a negative limit, which even 0
        // exceeds.
        while (length > 0 && length * 42.0 > limit) {
            DropLastCodePoint(&shortened);
            --length;
            cut = true;
        }
    }
    // The dots come after the measuring and are not counted, so a shortened text can be wider than
    // the limit.
    if (cut) shortened += RValue_GetStringOrEmpty(&GameString(STRINGS_DRAWING, str_drawing::dots));
    RValue_InitString(result, shortened.c_str());
    return result;
}

// The shadow is a stack of n faint black rectangles, each 4 units further left and down than the
// last, so it is darkest where most of them overlap. At heatlevel 2, n is 10 - 2 - 2 = 6 and the
// offsets run from 0 to 20; from level 5 up, n is 0 or less and nothing is drawn.
RValue* qwl_Script_drop_shadow(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_drop_shadow");
    RValue_InitUndefined(result);
    SetColour(0);
    SetAlpha(0.1);
    // n = 10 - heatlevel - heatlevel by the runtime's arithmetic, taken as a
    // 32-bit integer (a level of another kind is the operations' to report).
    const Value level = qwl::Global(row_heatlevel), ten(10.0);
    Value once, twice;
    RValue_Sub(once.get(), ten.get(), level.get());
    RValue_Sub(twice.get(), once.get(), level.get());
    const int32_t n = RValue_ToInt32(twice.get());
    if (Numbers(argc, args, 4)) {
        const double x1 = Number(args[0]), y1 = Number(args[1]), x2 = Number(args[2]), y2 = Number(args[3]);
        double d = 0;
        for (int32_t i = 0; i < n; ++i) {
            Rect(x1 - d, y1 + d, x2 - d, y2 + d);
            d += 4;
        }
    } else {
        const Value x1 = Arg(argc, args, 0), y1 = Arg(argc, args, 1), x2 = Arg(argc, args, 2), y2 = Arg(argc, args, 3);
        double d = 0;
        for (int32_t i = 0; i < n; ++i) {
            CallByName(self, other, "draw_rectangle",
                       {Minus(x1, d), Plus(y1, d), Minus(x2, d), Plus(y2, d), Value(false)});
            d += 4;
        }
    }
    // Ends the 0.1 so that it does not carry over into what is drawn next; the colour stays black,
    // and callers set their own.
    SetAlpha(1);
    return result;
}

// Constructor of the record that summon_logo makes for each letter: self is the new record, and
// the one argument is the character it carries.
RValue* qwl_Script____struct___5_at_summon_logo_drawing(CInstance* self, CInstance*, RValue* result, int32_t argc,
                                                        RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___5@summon_logo_drawing");
    RValue_InitUndefined(result);
    qwl::StoreMember(self, row_char, argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value());
    return result;
}

RValue* qwl_Script_summon_logo(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_summon_logo");
    RValue_InitUndefined(result);
    // The title, two blanks and the processor, a letter instance each.
    static constexpr int32_t kLetters[] = {str_drawing::C,  str_drawing::o,     str_drawing::r,     str_drawing::v,
                                           str_drawing::e,  str_drawing::l,     str_drawing::l,     str_drawing::a,
                                           str_drawing::n,  str_drawing::space, str_drawing::space, str_drawing::x,
                                           str_drawing::t8, str_drawing::t6};
    double px = 1400, py = -100;
    // Looked up once before the loop, since the records of all the letters share this constructor.
    Value constructor(ScriptRow_Id(SCRIPT_LOGO_LETTER_RECORD));
    for (const int32_t letter : kLetters) {
        Value character = editor::Text(STRINGS_DRAWING, letter);
        Value record = qwl::New(self, other, ref_NewQWLObject, *constructor.get(), character);
        // Lower depths are drawn in front, so this value keeps the letters above other things. The
        // record goes along as the last argument, and its members become variables of the new
        // instance.
        Value x(px), y(py), depth(-99999.0), object(static_cast<double>(OBJ_LOGOLETTER)), instance;
        qwl::CallBuiltin(self, other, instance.get(), ref_instance_create_depth, x, y, depth, object, record);
        // The row rises to the right: the last of the 14 entries starts at x = 1400 + 13 * 140 =
        // 3220 and y = -100 - 13 * 30 = -490. Blanks take a step too, which makes the gap between
        // the words.
        px += 140;
        py -= 30;
    }
    return result;
}

}  // namespace game
