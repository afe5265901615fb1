// How a jump reads the block in the cell after it. The processor's jumps and
// the code pane's jump arrows both go through here, so an arrow always ends
// on the cell the processor runs next.
#pragma once

#include "runner/compiled_code/compiled_code.h"

namespace game::cpu {

struct JumpOperand {
    // "FF /4": `amount` is the target address itself. Otherwise `amount` is
    // a signed displacement counted from the operand's own cell.
    bool absolute = false;
    double amount = 0;
};

// The operand of the jump whose opcode key is `key`, from its operand block:
// "FF /4" takes the block's value; every other jump (and LOOP) the first two
// characters of the block's opcode text as a signed byte, so an operand of
// 200 ("C8") counts -56. A cell that holds no block raises a script error.
JumpOperand Jump_ReadOperand(CInstance* self, CInstance* other, const qwl::Value& key, const qwl::Value& operand);

// The signed 8-bit displacement alone, read without a side effect (what
// the code pane's arrows show).
double Jump_OperandDisplacement(CInstance* self, CInstance* other, const qwl::Value& operand);

// The same displacement as the processor reads it when LOOP or a relative
// jump is taken: the operand's first two opcode characters joined and read
// by the game's hex_to_dec as a signed 8-bit number, which also writes the
// number to the debug output. Agrees with Jump_OperandDisplacement.
double Jump_TakenDisplacement(CInstance* self, CInstance* other, const qwl::Value& operand);

// The address run next when the jump is taken, its operand standing at
// operandAddress (a shown index works the same for a relative jump).
inline double Jump_Target(const JumpOperand& operand, double operandAddress)
{
    return operand.absolute ? operand.amount : operandAddress + operand.amount;
}

}  // namespace game::cpu
