// How a relative jump or LOOP reads the block in the cell after it.
#pragma once

#include "runner/compiled_code/compiled_code.h"

namespace game::cpu {

// The displacement as the processor reads it when LOOP or a relative jump
// is taken: the operand's first two opcode characters joined and read by
// the game's hex_to_dec as a signed 8-bit number, which also writes the
// number to the debug output.
double Jump_TakenDisplacement(CInstance* self, CInstance* other, const qwl::Value& operand);

}  // namespace game::cpu
