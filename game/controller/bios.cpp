// doBios(step): one frame of the BIOS animation, run with the System pane as
// self. Steps 1-32 light the bits of every register panel from bit 0 up,
// 33-64 clear them again, 65-80 write 999 into ESP and then EBP bit by bit,
// 81-113 run a light across the flags (CF is only ever cleared), and step 114
// ends the animation. Every call then moves bios_step on by one.
#include <cmath>

#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

using namespace panel;

namespace {

constexpr int32_t kLastStep = 114;
// The data indexes of bits 0, 1, 2, 5, 6, 7, 8 and 9: 999 = 0b1111100111.
constexpr int32_t kStackBits[8] = {31, 30, 29, 26, 25, 24, 23, 22};

// value from the bits, then the bits from the value.
void Refresh(CInstance* panel, CInstance* other) { UpdateRegisterData(panel, other, DataToDecimal(panel, other)); }

// With each instance the target names: data[index] := bit (none for index -1), then refresh.
void WriteBit(CInstance* self, CInstance* other, const Value& target, int32_t index, double bit)
{
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) do {
            if (index >= 0) qwl::StoreMemberElement(self, row_data, index, Value(bit));
            Refresh(self, other);
        } while (with.Next());
}

void SetFlag(CInstance* self, CInstance* other, int32_t index, bool on)
{
    Value eflags = qwl::Get(ObjectTarget(OBJ_CON), row_eflags);
    Value names = qwl::Get(eflags, row_eflagnames);
    const RValue* name = RValue_ArrayElement(names.get(), index);
    if (name == nullptr) return;
    Value map = qwl::Get(eflags, row_data), key(*name), value(on), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_set, map, key, value);
}

void Step(CInstance* self, CInstance* other, int32_t s)
{
    const Value registers = ObjectTarget(OBJ_EXTENDED_REGISTER);
    if (s == 0) {
        WriteBit(self, other, registers, -1, 0);
    } else if (s <= 32) {
        WriteBit(self, other, registers, 32 - s, 1);
    } else if (s <= 64) {
        WriteBit(self, other, registers, 64 - s, 0);
    } else if (s <= 72) {
        WriteBit(self, other, qwl::Get(ObjectTarget(OBJ_CON), row_esp), kStackBits[s - 65], 1);
    } else if (s <= 80) {
        WriteBit(self, other, qwl::Get(ObjectTarget(OBJ_CON), row_ebp), kStackBits[s - 73], 1);
    } else if (s <= 113) {
        const int32_t k = s - 80;
        SetFlag(self, other, k / 2, k % 2 == 0);
    } else {
        SetOwnBool(self, row_bios_running, false);
    }
}

}  // namespace

RValue* qwl_Script_doBios(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_doBios");
    RValue_InitUndefined(result);
    const double step = argc > 0 && args[0] != nullptr ? Number(args[0]) : 0;
    const double whole = std::round(step);
    // A step that is not a whole number (within the comparison tolerance)
    // matches no row but the last.
    if (std::fabs(step - whole) <= g_MathEpsilon && whole >= 0)
        Step(self, other, whole >= kLastStep ? kLastStep : static_cast<int32_t>(whole));
    else if (step >= kLastStep)
        SetOwnBool(self, row_bios_running, false);
    SetOwn(self, row_bios_step, Own(self, row_bios_step) + 1);
    return result;
}

}  // namespace game
