/*
 * Calls the maths builtins by name through a shared fixture and checks the value, kind or error
 * text that comes back. Num reads a result as a number and Text as a string, while Call keeps the
 * whole outcome for tests that look at its kind or error. Where an exact random draw is expected,
 * the test saves the generator's state, draws from it directly, puts the state back and then calls
 * the builtin. That state, the seed and the seed lock are global, so the order of calls inside the
 * random tests matters.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "tests/maths/math_test_support.h"

namespace math_values_test {

using math_test::MathBuiltins;
using math_test::SameReal;

// NaN is unequal even to itself, so results that may be NaN go through std::isnan or SameReal, not
// EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(MathBuiltins, MinAndMaxReturnTheWinningArgumentInItsOwnKind)
{
    // The text is compared as the number 7, which beats 3, yet the argument comes back still a
    // string.
    const math_test::Outcome fromString = Call("max", {S("7"), R(3)});
    ASSERT_EQ(RValue_Kind(&fromString.value), VALUE_STRING);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&fromString.value), "7");

    const math_test::Outcome earliest = Call("max", {I32(2), R(2.0)});
    EXPECT_EQ(RValue_Kind(&earliest.value), VALUE_INT32);  // equal numbers: the first wins

    EXPECT_EQ(Num("min", {}), 0.0);
    EXPECT_EQ(Num("max", {}), 0.0);
    EXPECT_EQ(Num("min", {R(3), R(kNaN), R(1)}), 1.0);     // a later NaN is never chosen
    EXPECT_TRUE(std::isnan(Num("max", {R(kNaN), R(5)})));  // a first NaN is never replaced
    // The two zeros compare equal, and -1e-300 is below both. Rounded to single precision it would
    // become a zero too and could not win.
    EXPECT_EQ(Num("min", {R(-0.0), R(0.0), R(-1e-300)}), -1e-300);
}

TEST_F(MathBuiltins, MeanMedianAndChoose)
{
    EXPECT_EQ(Num("mean", {}), 0.0);
    EXPECT_EQ(Num("mean", {R(1), I32(2), S("3"), R(4)}), 2.5);
    EXPECT_EQ(Num("median", {}), 0.0);
    EXPECT_EQ(Num("median", {R(5)}), 5.0);
    // Sorted, the values are 1, 2, 3, 4, and index 4 / 2 = 2 holds 3. Averaging the middle pair
    // would give 2.5.
    EXPECT_EQ(Num("median", {R(4), R(1), R(3), R(2)}), 3.0);  // the upper middle of an even count
    EXPECT_EQ(Num("median", {R(9), R(-1), R(7)}), 7.0);
    // NaN leaves no consistent order; the sort must still keep to its numbers.
    std::vector<RValue> mixed;
    // Every third entry from i = 0 is NaN, and the others lie in 0 to 10: i = 1 gives 7, i = 2
    // gives 14 % 11 = 3.
    for (int i = 0; i < 40; ++i) mixed.push_back(R(i % 3 == 0 ? kNaN : (i * 7) % 11));
    const double middle = Num("median", mixed);
    // Which entry lands in the middle depends on the sort, so NaN or any number in range is
    // accepted; anything else was not in the input.
    EXPECT_TRUE(std::isnan(middle) || (middle >= 0 && middle <= 10)) << middle;

    EXPECT_EQ(Num("choose", {}), 0.0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Text("choose", {S("only")}), "only");

    Random_Seed(31);
    RandomSnapshot before;
    Random_GetState(&before);
    const uint32_t expected = Random_Next() % 3;
    // Without this restore, choose would use the next draw instead of the one just predicted. The
    // arguments run up from 10, so an index of 2 must give 12.
    Random_SetState(&before);
    EXPECT_EQ(Num("choose", {R(10), R(11), R(12)}), 10.0 + expected);
}

TEST(MedianOrder, ComparesByTheDifference)
{
    EXPECT_EQ(Median_CompareReals(1, 2), -1);
    EXPECT_EQ(Median_CompareReals(2, 2), 0);
    EXPECT_EQ(Median_CompareReals(3, 2), 1);
    // NaN on either side gives 1, so each value claims to come after the other and a sort gets
    // contradictory answers.
    EXPECT_EQ(Median_CompareReals(kNaN, 2), 1);
    EXPECT_EQ(Median_CompareReals(2, kNaN), 1);
}

// Degrees run anticlockwise while y grows downwards: a target at y = 10 lies at 270, and
// lengthdir_y(10, 90) is -10. Expected values with no exact float are rounded to one first, since
// the double 0.1 differs from 0.1f.
TEST_F(MathBuiltins, GeometryInSinglePrecision)
{
    // Angle differences fall in -180 up to but not including 180, so half a turn is -180 either
    // way round; 10 - 350 = -340 wraps to 20, and 725 loses two turns to give 5.
    const struct {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"point_direction", {0, 0, 0, 10}, 270.0},
        {"point_direction", {0, 0, 0, -10}, 90.0},
        {"point_direction", {0, 0, -1, 0}, 180.0},
        {"point_direction", {0, 0, 1, 0}, 0.0},
        {"point_direction", {5, 5, 5, 5}, 0.0},
        {"point_direction", {0, 0, 1, -1}, 45.0},
        {"point_direction", {0, 0, 1, 1}, 315.0},
        {"point_distance", {1, 1, 4, 5}, 5.0},
        {"point_distance", {0, 0, 0.1, 0}, static_cast<double>(0.1f)},
        {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7.0},
        {"lengthdir_x", {10, 90}, 0.0},
        {"lengthdir_y", {10, 90}, -10.0},
        {"lengthdir_x", {10, 180}, -10.0},
        {"lengthdir_x", {3.00004, 0}, 3.0},  // snapped
        {"lengthdir_x", {-3.00004, 0}, -3.0},
        {"lengthdir_x", {2.99996, 0}, static_cast<double>(2.99996f)},  // not snapped
        {"lengthdir_y", {1, 45}, static_cast<double>(-(1.0f * std::sin((45.0f * 3.1415927f) / 180.0f)))},
        {"dot_product", {1, 2, 3, 4}, 11.0},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32.0},
        {"dot_product_normalised", {2, 0, 0, 3}, 0.0},
        {"dot_product_normalised", {2, 0, 5, 0}, 1.0},
        {"dot_product_normalised", {0, 0, 1, 0}, kNaN},  // a zero length is not caught
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, -7}, -1.0},
        {"angle_difference", {180, 0}, -180.0},
        {"angle_difference", {0, 180}, -180.0},
        {"angle_difference", {10, 350}, 20.0},
        {"angle_difference", {350, 10}, -20.0},
        {"angle_difference", {725, 0}, 5.0},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (const double a : c.args) args.push_back(R(a));
        const double actual = Num(c.name, args);
        // SameReal has to accept NaN against NaN for the zero-length row. The message prints two
        // arguments, so a row needs at least two.
        EXPECT_TRUE(SameReal(actual, c.expected))
            << c.name << " " << c.args[0] << "," << c.args[1] << " gave " << actual;
    }
}

TEST_F(MathBuiltins, CharactersAndConversions)
{
    EXPECT_EQ(Text("chr", {R(0)}), "");
    EXPECT_EQ(Text("chr", {R(0x41)}), "A");
    // The UTF-8 length grows with the code: one byte for 0x41, two here, three for 0x20AC and four
    // for 0x1F600.
    EXPECT_EQ(Text("chr", {R(0xE9)}), "\xC3\xA9");
    EXPECT_EQ(Text("chr", {R(0x20AC)}), "\xE2\x82\xAC");
    EXPECT_EQ(Text("chr", {R(0x1F600)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Text("chr", {R(0xD800)}), "\xED\xA0\x80");  // surrogates are not refused
    EXPECT_EQ(Text("chr", {R(-1)}), "\xF7\xBF\xBF\xBF");  // read unsigned; bits above 20 lost
    EXPECT_EQ(Text("ansi_char", {R(0)}), "");
    // Only the low byte of 0x1E9 is kept, and it is stored raw rather than as UTF-8.
    EXPECT_EQ(Text("ansi_char", {R(0x1E9)}), "\xE9");
    EXPECT_EQ(Num("ord", {S("")}), 0.0);
    EXPECT_EQ(Num("ord", {S("\xE2\x82\xAC and more")}), 0x20AC);
    EXPECT_EQ(Num("ord", {R(7)}), '7');  // the number's text

    EXPECT_EQ(Num("real", {S("12.5")}), 12.5);
    EXPECT_EQ(Num("real", {I64(int64_t{1} << 53)}), 9007199254740992.0);
    const math_test::Outcome unconvertible = Call("real", {S("twelve")});
    EXPECT_EQ(unconvertible.error, "unable to convert string \"twelve\" to number");

    const math_test::Outcome flag = Call("bool", {R(0.6)});
    EXPECT_EQ(RValue_Kind(&flag.value), VALUE_BOOL);
    EXPECT_EQ(flag.value.real, 1.0);
    EXPECT_EQ(Call("bool", {S("false")}).value.real, 0.0);

    const math_test::Outcome pointer = Call("ptr", {R(255.9)});
    EXPECT_EQ(RValue_Kind(&pointer.value), VALUE_PTR);
    // The fraction is cut off, not rounded to 256.
    EXPECT_EQ(pointer.value.v64, 255);
}

// The index is read as far as its digits go: "12abc" gives 12, "x" gives 0, and too large a number
// stops at INT32_MAX. An unknown type name still parses, with all bits set as its code, but a
// missing index or a prefix other than lower-case "ref" does not.
TEST(HandleParseText, SplitsIntoTypeAndIndex)
{
    const struct {
        const char* text;
        bool parsed;
        uint32_t typeCode;
        int32_t index;
    } cases[] = {
        {"ref ds_map 3", true, REFTYPE_DS_MAP, 3},
        {"ref sprite -2", true, REFTYPE_SPRITE, -2},
        {"ref ds_list 12abc", true, REFTYPE_DS_LIST, 12},
        {"ref ds_list x", true, REFTYPE_DS_LIST, 0},
        {"ref time source 4", true, 0xFFFFFFFFu, 0},  // the name ends at the first blank
        {"ref nonsense 4", true, 0xFFFFFFFFu, 4},
        {"ref ds_map 99999999999", true, REFTYPE_DS_MAP, INT32_MAX},
        {"ref ds_map", false, 0, 0},
        {"ds_map 3", false, 0, 0},
        {"Ref ds_map 3", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t typeCode = 0;
        int32_t index = 0;
        EXPECT_EQ(HandleParse_Split(c.text, &typeCode, &index), c.parsed) << c.text;
        // The outputs are compared only after a successful split.
        if (!c.parsed) continue;
        EXPECT_EQ(typeCode, c.typeCode) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
}

TEST_F(MathBuiltins, RandomDrawsCoverTheirWholeRanges)
{
    Random_Seed(2024);
    std::set<double> seen;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Num("irandom", {R(0)}), 0.0);
        const double negative = Num("irandom", {R(-3)});
        EXPECT_TRUE(negative >= -3 && negative <= 0) << negative;
        seen.insert(negative);
        // Bounds given in reverse order still mean 2 to 5, both ends included.
        const double ranged = Num("irandom_range", {R(5), R(2)});
        EXPECT_TRUE(ranged >= 2 && ranged <= 5) << ranged;
        seen.insert(ranged);
        const double real = Num("random", {R(10)});
        EXPECT_TRUE(real >= 0 && real < 10) << real;
        const double span = Num("random_range", {R(8), R(4)});
        EXPECT_TRUE(span >= 4 && span < 8) << span;
    }
    // The two integer ranges do not overlap, so one set shows that 200 rounds reached all four
    // values of each, ends included.
    EXPECT_EQ(seen, (std::set<double>{-3, -2, -1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(Num("random_range", {R(4), R(4)}), 4.0);
    // At these extremes, stepping one past the bound would overflow a signed 64-bit integer; the
    // result must still have the right sign.
    EXPECT_GE(Num("irandom", {I64(INT64_MAX)}), 0.0);
    EXPECT_LE(Num("irandom", {I64(INT64_MIN)}), 0.0);
    // This range holds 2^64 values, one more than an unsigned 64-bit count can express.
    const double wide = Num("irandom_range", {I64(INT64_MIN), I64(INT64_MAX)});
    EXPECT_FALSE(std::isnan(wide));

    // The draws are the generator's: irandom(n) is Random_Int64Below(n + 1).
    RandomSnapshot before;
    Random_GetState(&before);
    const int64_t expected = Random_Int64Below(1000001);
    Random_SetState(&before);
    EXPECT_EQ(Num("irandom", {R(1000000)}), static_cast<double>(expected));
}

TEST_F(MathBuiltins, SeedsAndTheSeedLock)
{
    EXPECT_EQ(Num("random_set_seed", {R(-1)}), 0.0);
    // The seed is kept as 32 unsigned bits, so -1 reads back as 4294967295, and seeding with that
    // number below must repeat the same first draw.
    EXPECT_EQ(Num("random_get_seed", {}), 4294967295.0);
    const double first = Num("random", {R(1)});
    Call("random_set_seed", {R(4294967295.0)});
    EXPECT_EQ(Num("random", {R(1)}), first);

    const double seed = Num("randomise", {});
    EXPECT_EQ(Num("random_get_seed", {}), seed);

    g_RandomSeedLocked = true;
    // The lock binds the builtins, not this direct call, so the seed becomes 8 and must still be 8
    // after both refusals.
    Random_Seed(8);
    EXPECT_EQ(Call("random_set_seed", {R(9)}).error, "The random number seed is set to be read-only");
    EXPECT_EQ(Call("randomise", {}).error, "The random number seed is set to be read-only");
    EXPECT_EQ(Random_GetSeed(), 8u);
    {
        ErrorSuppressScope suppressed;
        EXPECT_EQ(Num("random_set_seed", {R(9)}), 0.0);  // reported, then reseeded as usual
        EXPECT_TRUE(suppressed.Failed());
    }
    EXPECT_EQ(Random_GetSeed(), 9u);
}

}  // namespace math_values_test
