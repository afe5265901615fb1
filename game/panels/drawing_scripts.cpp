// The global script file drawing: outlines, gold pins, the overlap test,
// labels, shortened texts, drop shadows and the falling title letters.
#include <cmath>
#include <cstdint>
#include <string>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using namespace panel;

// A coordinate argument; one that is missing or not a number counts as 0.
double Arg(int32_t argc, RValue** args, int32_t i)
{
    if (i >= argc || args[i] == nullptr) return 0;
    const uint32_t kind = RValue_Kind(args[i]);
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    return number ? Number(args[i]) : 0;
}

// x and y of self, an instance or a struct standing in for one.
double SelfVar(CInstance* self, const OVCVarRow& row) { return Number(qwl::Get(qwl::Target(self), row)); }

bool LessOrEqual(double a, double b) { return a <= b + g_MathEpsilon; }

// Code points of UTF-8 text; a continuation byte does not start one.
int32_t CodePoints(const std::string& text)
{
    int32_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

void DropLastCodePoint(std::string* text)
{
    while (!text->empty() && (static_cast<unsigned char>(text->back()) & 0xC0) == 0x80) text->pop_back();
    if (!text->empty()) text->pop_back();
}

}  // namespace

RValue* qwl_Script_draw_rectangle_outline(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_draw_rectangle_outline");
    RValue_InitUndefined(result);
    const double x1 = Arg(argc, args, 0), y1 = Arg(argc, args, 1), x2 = Arg(argc, args, 2), y2 = Arg(argc, args, 3);
    const double w = Arg(argc, args, 4);
    LineWidth(x1, y1, x2, y1, w);
    LineWidth(x2, y1, x2, y2, w);
    LineWidth(x2, y2, x1, y2, w);
    LineWidth(x1, y2, x1, y1, w);
    return result;
}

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

RValue* qwl_Script_overlap(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_overlap");
    const double ownId = SelfVar(self, row_id);
    const double width = SelfVar(self, row_width), height = SelfVar(self, row_height);
    const double mouseX = BuiltinNumber(self, row_mouse_x), mouseY = BuiltinNumber(self, row_mouse_y);
    bool free = true;
    CInstance* panel = self;
    CInstance* outer = other;
    qwl::WithLoop with(panel, outer, *ObjectTarget(OBJ_COMPONENT).get());
    if (with.Runs()) do {
            if (BuiltinNumber(panel, row_id) == ownId) continue;
            const double mx = Snap16(mouseX), my = Snap16(mouseY);
            const double mx2 = mx + width, my2 = my + height;
            const double px = BuiltinNumber(panel, row_x), py = BuiltinNumber(panel, row_y);
            const double pw = Own(panel, row_width), ph = Own(panel, row_height);
            if (LessOrEqual(mx, px + pw) && LessOrEqual(px, mx2) && LessOrEqual(py, my2) && LessOrEqual(my, py + ph))
                free = false;
        } while (with.Next());
    RValue_InitBool(result, free);
    return result;
}

RValue* qwl_Script_draw_label(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_draw_label");
    RValue_InitUndefined(result);
    const double x = Arg(argc, args, 0), y = Arg(argc, args, 1);
    const Value text = argc > 2 && args[2] != nullptr ? Value(*args[2]) : Value();
    const double s = Arg(argc, args, 3), colour = Arg(argc, args, 4), shadow = Arg(argc, args, 5);
    SetFont(FNT_TITLES);
    SetValign(0);
    SetHalign(0);
    SetColour(shadow);
    SetAlpha(0.5);
    TextTransformed(self, other, x, y, text, s, s, 0);
    TextTransformed(self, other, x + 2, y + 2, text, s, s, 0);
    SetAlpha(1);
    SetColour(colour);
    TextTransformed(self, other, x + 4, y + 4, text, s, s, 0);
    return result;
}

// 42 units a character: the last character goes while the text is wider than
// the limit, and "..." follows a cut. A limit below 0 empties the text and
// stops there; a limit that is not a number cuts nothing.
RValue* qwl_Script_string_shorten(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_string_shorten");
    Value text = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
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
        int32_t length = CodePoints(shortened);
        while (length > 0 && length * 42.0 > limit) {
            DropLastCodePoint(&shortened);
            --length;
            cut = true;
        }
    }
    if (cut) shortened += RValue_GetStringOrEmpty(&GameString(STRINGS_DRAWING, str_drawing::dots));
    RValue_InitString(result, shortened.c_str());
    return result;
}

RValue* qwl_Script_drop_shadow(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_drop_shadow");
    RValue_InitUndefined(result);
    const double x1 = Arg(argc, args, 0), y1 = Arg(argc, args, 1), x2 = Arg(argc, args, 2), y2 = Arg(argc, args, 3);
    SetColour(0);
    SetAlpha(0.1);
    // An effects level that is not a number (a game that never set it) draws no layers.
    const Value level = qwl::Global(row_heatlevel);
    const uint32_t kind = RValue_Kind(level.get());
    const bool known = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    const double heat = known ? Number(level) : 0;
    const double layers = known ? 10 - heat - heat : 0;
    const int32_t n = std::isfinite(layers) ? static_cast<int32_t>(layers) : 0;
    double d = 0;
    for (int32_t i = 0; i < n; ++i) {
        Rect(x1 - d, y1 + d, x2 - d, y2 + d);
        d += 4;
    }
    SetAlpha(1);
    return result;
}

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
    Value constructor(ScriptRow_Id(SCRIPT_LOGO_LETTER_RECORD));
    for (const int32_t letter : kLetters) {
        Value character = editor::Text(STRINGS_DRAWING, letter);
        Value record = qwl::New(self, other, ref_NewQWLObject, *constructor.get(), character);
        Value x(px), y(py), depth(-99999.0), object(static_cast<double>(OBJ_LOGOLETTER)), instance;
        qwl::CallBuiltin(self, other, instance.get(), ref_instance_create_depth, x, y, depth, object, record);
        px += 140;
        py -= 30;
    }
    return result;
}

}  // namespace game
