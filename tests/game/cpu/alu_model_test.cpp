// The flag model of the arithmetic unit, apart from any panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "game/cpu/alu_model.h"

namespace alu_model_test {

using game::Alu_Compute;

// "ZOCS" as 0/1.
std::string Flags(const game::AluFlags& f)
{
    // The empty std::string comes first so that each + appends a character; without it the chars
    // would be added together as integers.
    return std::string() + (f.zf ? '1' : '0') + (f.of ? '1' : '0') + (f.cf ? '1' : '0') + (f.sf ? '1' : '0');
}

// Pins exact results and flags, row by row, including sums that leave the signed range. There the
// expected flags are the model's own: 2147483647 + 1 expects the sign flag clear, though the
// 32-bit word would be negative.
TEST(AluModel, GoldenCases)
{
    struct Case {
        int op;
        double a, b, result;
        const char* zocs;
    };
    // Results are not reduced to 32 bits. Subtract and decrement rows carry the operand added as
    // its complement to 2^32: 5 - 3 is 5 + 4294967293 = 4294967298, and 7 - 7 is 4294967296 with
    // the zero flag set.
    const Case cases[] = {
        {game::ALU_ADD, 2147483647, 1, 2147483648.0, "0110"},
        {game::ALU_ADD, -1, -1, -2, "0001"},
        {game::ALU_ADD, -2147483648.0, -1, -2147483649.0, "0101"},
        {game::ALU_ADD, 1, 4294967295.0, 4294967296.0, "0110"},
        {game::ALU_SUBTRACT, 5, 3, 4294967298.0, "0000"},
        {game::ALU_SUBTRACT, 3, 5, 4294967294.0, "0011"},
        {game::ALU_SUBTRACT, 7, 7, 4294967296.0, "1000"},
        {game::ALU_SUBTRACT, -2147483648.0, 1, 2147483647.0, "0111"},
        {game::ALU_SUBTRACT, 0, -1, 4294967297.0, "0000"},
        {game::ALU_SUBTRACT, 5, -3, 4294967304.0, "0010"},
        {game::ALU_INCREMENT, -1, 0, 0, "1000"},
        {game::ALU_INCREMENT, 2147483647, 0, 2147483648.0, "0110"},
        {game::ALU_DECREMENT, 0, 0, 4294967295.0, "0011"},
        {game::ALU_DECREMENT, 1, 0, 4294967296.0, "1000"},
        {game::ALU_DECREMENT, -2147483648.0, 0, 2147483647.0, "0111"},
        {game::ALU_SUBTRACT, -1, 0, 4294967295.0, "0011"},
    };
    for (const Case& c : cases) {
        const game::AluOutcome out = Alu_Compute(c.op, c.a, c.b);
        EXPECT_TRUE(out.known);
        // Exact comparison of doubles holds here because each expected value is an integer far
        // below 2^53.
        EXPECT_EQ(out.result, c.result) << c.op << " " << c.a << " " << c.b;
        EXPECT_EQ(Flags(out.flags), c.zocs) << c.op << " " << c.a << " " << c.b;
    }
    // An operation outside the table: no value, all flags clear.
    const game::AluOutcome none = Alu_Compute(5, 1, 2);
    EXPECT_FALSE(none.known);
    EXPECT_EQ(Flags(none.flags), "0000");
}

// For signed operands whose exact result lies in the signed range, ZF, SF and
// OF are those of a 32-bit two's-complement machine.
TEST(AluModel, SignedInRangeResultsMatchTwosComplementFlags)
{
    // The fixed seed repeats the same operands on each run, so a failure can be reproduced.
    std::mt19937 random(65);
    std::uniform_int_distribution<int64_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 20000; ++i) {
        // Every seventh pair has equal operands, since random 32-bit values would almost never
        // make a subtraction come out as zero.
        const int64_t a = any(random), b = i % 7 == 0 ? a : any(random);
        for (const int op : {game::ALU_ADD, game::ALU_SUBTRACT, game::ALU_INCREMENT, game::ALU_DECREMENT}) {
            int64_t exact = 0;
            switch (op) {
            case game::ALU_ADD: exact = a + b; break;
            case game::ALU_SUBTRACT: exact = a - b; break;
            case game::ALU_INCREMENT: exact = a + 1; break;
            default: exact = a - 1; break;
            }
            // The 64-bit sum cannot overflow, so this test sees the true result. Skipping what
            // lies outside the signed range is also what lets the overflow flag be expected clear
            // below.
            if (exact < INT32_MIN || exact > INT32_MAX) continue;
            const auto word = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(exact)));
            // Increment and decrement get a random b too, so their flags must depend on a alone.
            const game::AluFlags f = Alu_Compute(op, static_cast<double>(a), static_cast<double>(b)).flags;
            EXPECT_EQ(f.zf, word == 0) << op << " " << a << " " << b;
            EXPECT_EQ(f.sf, word < 0) << op << " " << a << " " << b;
            EXPECT_FALSE(f.of) << op << " " << a << " " << b;
        }
    }
}

TEST(AluModel, SignedWordReducesModulo2To32)
{
    const double cases[][2] = {
        {4294967295.0, -1},
        {2147483647.0, 2147483647.0},
        {2147483648.0, -2147483648.0},
        {6442450944.0, -2147483648.0},
        {-2147483649.0, 2147483647.0},
        {-4294967297.0, -1},
        {8589934597.0, 5},
        {-5, -5},
    };
    // Each input is brought into the signed 32-bit range by whole multiples of 2^32: 6442450944 -
    // 2^32 is 2147483648, which wraps to -2147483648, and 8589934597 - 2 * 2^32 is 5.
    for (const auto& c : cases) EXPECT_EQ(game::Alu_SignedWord(c[0]), c[1]) << c[0];
}

}  // namespace alu_model_test
