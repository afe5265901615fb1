// The processor step: checks EIP against the text section, refreshes the
// prefetch queue and the control unit, fetches the block at EIP, hands it to
// the script of its instruction code and advances EIP past it through the
// arithmetic unit.
#include <cmath>

#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

namespace {

using namespace cpu;

constexpr int32_t kCodeHalt = 4;
constexpr int32_t kCodeMacro = 13;
constexpr int32_t kCodeCount = 17;

// The script row of each instruction code; -1: executes nothing.
constexpr int32_t kScriptOfCode[kCodeCount] = {-1, 32, 33, 34, -1, 36, 37, 40, 39, 43, 41, 42, 46, 45, 47, 48, 49};

// The code a block's `instruction` selects, -1 for one that names no row.
int32_t CodeOf(const Value& instruction)
{
    const uint32_t kind = RValue_Kind(instruction.get());
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) return -1;
    const double number = RValue_AsReal(instruction.get());
    const double nearest = std::round(number);
    if (std::fabs(number - nearest) > g_MathEpsilon || nearest < 0 || nearest >= kCodeCount) return -1;
    return static_cast<int32_t>(nearest);
}

// EIP outside 0 to the end of the text section; a value that cannot be
// compared with a number is inside.
bool OutsideTextSection(const Value& eip)
{
    const Value end = Field(ObjectTarget(OBJ_V_OPERATING_SYSTEM), row_end_of_textsection), zero(0.0);
    return RValue_Compare(eip.get(), end.get(), g_MathEpsilon, false) == 1 ||
           RValue_Compare(eip.get(), zero.get(), g_MathEpsilon, false) == -1;
}

// isbq.update_data(), when the queue panel has its method.
void RefillQueue(CInstance* self, CInstance* other, const Value& isbq)
{
    qwl::WithLoop with(self, other, *isbq.get());
    if (with.Runs()) do {
            Value method(*qwl::Member(self, row_update_data));
            if (RValue_Kind(method.get()) == VALUE_OBJECT) qwl::CallMethod(self, other, *method.get());
        } while (with.Next());
}

// An alu_operand_record holding the occupancy. The one the arithmetic unit
// still shows from the last advance is given the new value instead of a new
// record: nothing but that wing holds it, so no step allocates one.
Value OperandRecord(CInstance* self, CInstance* other, const Value& alu, const Value& occupancy)
{
    // Read in the panel itself: a panel not yet given its wings has none to reuse.
    Value record;
    {
        CInstance* panel = self;
        CInstance* panelOther = other;
        qwl::WithLoop with(panel, panelOther, *alu.get());
        if (with.Runs()) record = Value(*qwl::Member(panel, row_b_wing));
    }
    const RValue* raw = record.get();
    if (RValue_Kind(raw) != VALUE_OBJECT || raw->obj == nullptr || raw->obj->m_objectKind != OBJECT_KIND_STRUCT) {
        record = Value();
        RValue_SetNewStruct(record.get());
    }
    Value argument(occupancy), ignored;
    RValue* args[] = {argument.get()};
    qwl_Script____struct___6_at_interpret_live_system(reinterpret_cast<CInstance*>(record.get()->obj), other,
                                                      ignored.get(), 1, args);
    return record;
}

void PlayStepSound(CInstance* self, CInstance* other)
{
    const Value heat = qwl::Global(row_heatlevel);
    if (!(RValue_ToReal(heat.get()) < 3)) return;
    const Value volume = qwl::Global(row_vol);
    Value sound(0.0), priority(1.0), loop(0.0), gain(0.1 * RValue_ToReal(volume.get())), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_audio_play_sound, sound, priority, loop, gain);
}

}  // namespace

RValue* qwl_Script_interpret(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_interpret");
    RValue_InitUndefined(result);
    const Value eipPanel = Con(self, row_eip);
    const Value eip = Field(eipPanel, row_value);
    if (OutsideTextSection(eip)) {
        StopWithLog(self, LiveText(str_live_system::Program_Seg_Faulted_Stopped_by));
        return result;
    }
    const double address = RValue_ToReal(eip.get());

    const Value isbq = Con(self, row_isbq), ecu = Con(self, row_ecu), ram = Con(self, row_ram);
    RefillQueue(self, other, isbq);
    SetField(ecu, row_data, BlockAt(address));
    Highlight(self, other, ecu);
    Pulse(self, other, ram, isbq);
    Pulse(self, other, isbq, ecu);
    Pulse(self, other, ecu, eipPanel);

    Value block = BlockAt(address);
    const bool empty = IsZero(block);
    const int32_t code = empty ? 0 : CodeOf(Field(block, row_instruction));
    if (code == kCodeHalt) {
        SetCon(self, row_running, Value(false));
    } else if (code >= 0 && kScriptOfCode[code] >= 0) {
        RValue* args[] = {block.get()};
        Value ignored;
        ScriptRow_Routine(kScriptOfCode[code])(self, other, ignored.get(), 1, args);
        if (code == kCodeMacro) {
            RValue_InitReal(result, 0);
            return result;
        }
    }

    const Value alu = Con(self, row_alu);
    Highlight(self, other, alu);
    if (!empty) {
        const Value record = OperandRecord(self, other, alu, Field(block, row_occupancy));
        SetField(eipPanel, row_value, AluCalculate(self, other, eipPanel, record, ALU_ADD, Value(false)));
    } else {
        SetField(eipPanel, row_value, Value(FieldNumber(eipPanel, row_value) + 1));
    }
    Pulse(self, other, alu, eipPanel);
    RefreshRegister(self, other, eipPanel);
    PlayStepSound(self, other);
    Highlight(self, other, eipPanel);
    if (RValue_ToBool(qwl::Member(self, row_stop_after_step))) {
        SetCon(self, row_running, Value(false));
        SetCon(self, row_stop_after_step, Value(false));
    }
    return result;
}

// alu_operand_record: {value}.
RValue* qwl_Script____struct___6_at_interpret_live_system(CInstance* self, CInstance*, RValue* result, int32_t argc,
                                                          RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___6@interpret_live_system");
    RValue_InitUndefined(result);
    qwl::StoreMember(self, row_value, Argument(argc, args, 0));
    return result;
}

// hlt(): the processor stops.
RValue* qwl_Script_hlt(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_hlt");
    RValue_InitUndefined(result);
    SetCon(self, row_running, Value(false));
    return result;
}

}  // namespace game
