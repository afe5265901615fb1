/*
 * Turns the opcode text of a jump's operand block into a number by running the game's string and
 * hex routines in sequence: two characters are picked, joined and converted.
 */
#include "game/cpu/jump_operand.h"

#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"

namespace game::cpu {

double Jump_TakenDisplacement(CInstance* self, CInstance* other, const Value& operand)
{
    Value opcode = Field(operand, row_opcode), one(1.0), two(2.0), first, second, pair;
    qwl::CallBuiltin(self, other, first.get(), ref_string_char_at, opcode, one);
    qwl::CallBuiltin(self, other, second.get(), ref_string_char_at, opcode, two);
    qwl::CallBuiltin(self, other, pair.get(), ref_string_concat, first, second);
    // signedReading stays undefined; read as signed 8 bits, "FE" gives -2 and "05" gives 5.
    Value bits(8.0), signedReading, number;
    RValue* args[] = {pair.get(), bits.get(), signedReading.get()};
    qwl_Script_hex_to_dec(self, other, number.get(), 3, args);
    return RValue_ToReal(number.get());
}

}  // namespace game::cpu
