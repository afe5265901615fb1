// The step effects: a fading yellow frame over a panel (component_highlight)
// and a fading yellow wire between two panels (pulse_wire), started by
// highlight_component and pulse_from_to unless the effects level is too high.
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"

namespace game {

using namespace panel;

namespace {

// Two scripts check the effects level, let the memory panel stand in for a memory block, pack what
// the effect needs into a record and create an instance with it. From then on the instance runs by
// its own events: Create sets the starting alpha, Step lowers it and destroys the instance once it
// has faded, and Draw paints with what is left. Sizes and wire ends are taken at the start, so an
// effect does not follow a panel that moves later. The record must reach the instance before its
// Create event, because the wire's Create reads both ends from it.
constexpr double kYellow = 65535;

Value Arg(int32_t argc, RValue** args, int32_t i) { return i < argc && args[i] != nullptr ? Value(*args[i]) : Value(); }

// heatlevel < limit; an effects level that is not a number allows nothing.
bool LevelBelow(double limit)
{
    const Value heat = qwl::Global(row_heatlevel);
    const uint32_t kind = RValue_Kind(heat.get());
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return false;
    const double level = Number(heat);
    // A level within the tolerance of the limit counts as equal and so is not below it: for a
    // limit of 2, levels 0 and 1 pass and 2 does not.
    return level < limit && std::fabs(level - limit) > g_MathEpsilon;
}

// A memory block stands for itself through the memory panel.
Value PanelFor(const Value& target)
{
    // The target must have an object_index to be asked for; whatever is not a block comes back
    // unchanged.
    if (Number(qwl::Get(target, row_object_index)) == static_cast<double>(OBJ_BLOCK))
        return qwl::Get(ObjectTarget(OBJ_CON), row_ram);
    return target;
}

// Read anew in each Step, so a change of the interval also changes the pace of effects already
// running.
double Interval() { return Number(qwl::Get(ObjectTarget(OBJ_CON), row_interval)); }

// Both callers drop the returned instance; it lives on until its own Step destroys it.
Value Create(CInstance* self, CInstance* other, double x, double y, double depth, GameObject object, Value& record)
{
    Value a(x), b(y), c(depth), d(static_cast<double>(object)), instance;
    qwl::CallBuiltin(self, other, instance.get(), ref_instance_create_depth, a, b, c, d, record);
    return instance;
}

// Repeated subtraction seldom lands on exactly 0, so a remainder within the tolerance counts as
// faded.
bool Faded(double opacity) { return opacity <= g_MathEpsilon; }

}  // namespace

// Constructor of the highlight's record; the order, width and then height, must match the call in
// highlight_component.
RValue* qwl_Script____struct___3_at_highlight_component_drawing(CInstance* self, CInstance*, RValue* result,
                                                                int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___3@highlight_component_drawing");
    RValue_InitUndefined(result);
    qwl::StoreMember(self, row_width, Arg(argc, args, 0));
    qwl::StoreMember(self, row_height, Arg(argc, args, 1));
    return result;
}

// The level is tested before the target is looked at, so a suppressed highlight reads nothing from
// its argument. The result is 0 whether or not a frame was made.
RValue* qwl_Script_highlight_component(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_highlight_component");
    if (LevelBelow(2)) {
        const Value target = PanelFor(Arg(argc, args, 0));
        Value width = qwl::Get(target, row_width), height = qwl::Get(target, row_height);
        Value constructor(ScriptRow_Id(SCRIPT_HIGHLIGHT_RECORD));
        Value record = qwl::New(self, other, ref_NewQWLObject, *constructor.get(), width, height);
        // The depth given here lasts only until the Create event, which stores -550.
        Create(self, other, Number(qwl::Get(target, row_x)), Number(qwl::Get(target, row_y)), -555,
               OBJ_COMPONENT_HIGHLIGHT, record);
    }
    RValue_InitReal(result, 0);
    return result;
}

RValue* qwl_Script____struct___4_at_pulse_from_to_drawing(CInstance* self, CInstance*, RValue* result, int32_t argc,
                                                          RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___4@pulse_from_to_drawing");
    RValue_InitUndefined(result);
    qwl::StoreMember(self, row_origin, Arg(argc, args, 0));
    qwl::StoreMember(self, row_endpoint, Arg(argc, args, 1));
    return result;
}

// The limit is one higher than for the frames, so at level 2 wires still pulse while highlights
// are already off.
RValue* qwl_Script_pulse_from_to(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_pulse_from_to");
    if (LevelBelow(3)) {
        Value origin = PanelFor(Arg(argc, args, 0));
        Value endpoint = PanelFor(Arg(argc, args, 1));
        Value constructor(ScriptRow_Id(SCRIPT_PULSE_RECORD));
        Value record = qwl::New(self, other, ref_NewQWLObject, *constructor.get(), origin, endpoint);
        Create(self, other, Number(qwl::Get(origin, row_x)), Number(qwl::Get(origin, row_y)), 1, OBJ_PULSE_WIRE,
               record);
    }
    RValue_InitReal(result, 0);
    return result;
}

void qwl_Object_component_highlight_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_component_highlight_Create_0");
    SetOwn(self, row_alpha, 0.3);
    SetBuiltinNumber(self, row_depth, -550);
}

void qwl_Object_component_highlight_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_highlight_Step_0");
    // At interval 1 the step is 0.025 * 100 / 100 = 0.025, so 0.3 fades in 12 steps; at interval
    // 100 it is 0.00025 and takes 1200. The interval must stay below 101 for the alpha to fall at
    // all.
    const double alpha = Own(self, row_alpha) - 0.025 * (101 - Interval()) / 100;
    SetOwn(self, row_alpha, alpha);
    if (Faded(alpha)) CallByName(self, other, "instance_destroy", {});
}

void qwl_Object_component_highlight_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_highlight_Draw_0");
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    SetColour(kYellow);
    SetAlpha(Own(self, row_alpha));
    RectangleOutline(self, other, x, y, x + Own(self, row_width), y + Own(self, row_height), 8);
    SetAlpha(1);
}

// These zeros are placeholders: the record given at creation replaces them before Create reads the
// two members.
void qwl_Object_pulse_wire_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_pulse_wire_PreCreate_0");
    Inherited(self, other);
    SetOwn(self, row_origin, 0);
    SetOwn(self, row_endpoint, 0);
}

void qwl_Object_pulse_wire_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_pulse_wire_Create_0");
    SetOwn(self, row_alph, 0.35);
    SetBuiltinNumber(self, row_depth, 5);
    const Value origin(*qwl::Member(self, row_origin));
    const Value endpoint(*qwl::Member(self, row_endpoint));
    // The wire runs between the panels' centres, worked out once here: a panel at x = 100 with
    // width 512 gives 356.
    SetOwn(self, row_or_x, Number(qwl::Get(origin, row_x)) + Number(qwl::Get(origin, row_width)) / 2);
    SetOwn(self, row_or_y, Number(qwl::Get(origin, row_y)) + Number(qwl::Get(origin, row_height)) / 2);
    SetOwn(self, row_en_x, Number(qwl::Get(endpoint, row_x)) + Number(qwl::Get(endpoint, row_width)) / 2);
    SetOwn(self, row_en_y, Number(qwl::Get(endpoint, row_y)) + Number(qwl::Get(endpoint, row_height)) / 2);
}

void qwl_Object_pulse_wire_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_pulse_wire_Step_0");
    // A slower fade than the frame's: at interval 1 each step takes 0.01, so 0.35 lasts 35 steps.
    const double alph = Own(self, row_alph) - 0.01 * (101 - Interval()) / 100;
    SetOwn(self, row_alph, alph);
    if (Faded(alph)) CallByName(self, other, "instance_destroy", {});
}

void qwl_Object_pulse_wire_Draw_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_pulse_wire_Draw_0");
    SetAlpha(Own(self, row_alph));
    SetColour(kYellow);
    const double orX = Own(self, row_or_x), orY = Own(self, row_or_y);
    const double enX = Own(self, row_en_x), enY = Own(self, row_en_y);
    // The wire bends twice, halfway across: from (0, 0) to (200, 100) it goes through (100, 0) and
    // (100, 100). With both ends at the same height the middle piece has no length.
    const double mid = (orX + enX) / 2;
    LineWidth(orX, orY, mid, orY, 16);
    LineWidth(mid, orY, mid, enY, 16);
    LineWidth(mid, enY, enX, enY, 16);
    SetAlpha(1);
}

}  // namespace game
