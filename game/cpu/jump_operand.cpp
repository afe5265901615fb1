#include "game/cpu/jump_operand.h"

#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"

namespace game::cpu {

double Jump_OperandDisplacement(CInstance* self, CInstance* other, const Value& operand)
{
    const Value opcode = Field(operand, row_opcode);
    const Value text = RValue_Kind(opcode.get()) == VALUE_STRING ? opcode : Text(self, other, opcode);
    return Jump_Displacement(RValue_GetStringOrEmpty(text.get()));
}

double Jump_TakenDisplacement(CInstance* self, CInstance* other, const Value& operand)
{
    Value opcode = Field(operand, row_opcode), one(1.0), two(2.0), first, second, pair;
    qwl::CallBuiltin(self, other, first.get(), ref_string_char_at, opcode, one);
    qwl::CallBuiltin(self, other, second.get(), ref_string_char_at, opcode, two);
    qwl::CallBuiltin(self, other, pair.get(), ref_string_concat, first, second);
    Value bits(8.0), signedReading, number;
    RValue* args[] = {pair.get(), bits.get(), signedReading.get()};
    qwl_Script_hex_to_dec(self, other, number.get(), 3, args);
    return RValue_ToReal(number.get());
}

JumpOperand Jump_ReadOperand(CInstance* self, CInstance* other, const Value& key, const Value& operand)
{
    JumpOperand read;
    if (KeyIs(key, str_live_system::FF_4)) {
        read.absolute = true;
        read.amount = FieldNumber(operand, row_value);
    } else {
        read.amount = Jump_OperandDisplacement(self, other, operand);
    }
    return read;
}

}  // namespace game::cpu
