// The machine's arithmetic and its flag model, apart from any panel: the
// exact (unreduced) result of an operation and the four flags derived from
// it. Results wrap to 32 bits only when they are written back.
#pragma once

#include <cstdint>

namespace game {

// Operation codes of the arithmetic unit.
enum AluOperation : int32_t { ALU_INCREMENT = 0, ALU_ADD = 2, ALU_SUBTRACT = 3, ALU_DECREMENT = 6 };

struct AluFlags {
    bool zf = false;
    bool of = false;
    bool cf = false;
    bool sf = false;
};

struct AluOutcome {
    bool known = false;  // false for an operation code outside the table: no result, flags all clear
    double result = 0;
    AluFlags flags;
};

// The whole flag model in one place:
// - SF and ZF come from the exact result, not from its 32-bit form;
// - CF of an addition or increment means "exact result above 2^31 - 1";
// - CF of a subtraction is "B above A, or B negative and A positive", of a
//   decrement "A below 1";
// - OF follows the signed-range rule.
// Subtraction returns A - B + 2^32 and decrement A - 1 + 2^32; the low 32
// bits of those are the 32-bit difference. The operation code and ZF compare
// within the runtime's number tolerance.
AluOutcome Alu_Compute(double operation, double a, double b);

// A value brought into the signed 32-bit range modulo 2^32, as a memory
// block holds it after write-back (4294967295 gives -1).
double Alu_SignedWord(double value);

}  // namespace game
