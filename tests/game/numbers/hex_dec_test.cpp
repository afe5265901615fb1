// The number texts of the simulated machine: hexadecimal digits, bytes in
// memory order, hexadecimal text read back, and binary text.
#include <cmath>

#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"
#include "tests/game/game_script_fixture.h"

namespace {

using game_test::GameScripts;
using qwl::Value;

std::string Text(const Value& value)
{
    EXPECT_EQ(RValue_Kind(value.get()), VALUE_STRING);
    return RValue_GetStringOrEmpty(value.get());
}

// The kind check reports but does not return, so after a failure the number means nothing.
double Real(const Value& value)
{
    EXPECT_EQ(RValue_Kind(value.get()), VALUE_REAL);
    return value.get()->real;
}

TEST_F(GameScripts, DecToHexGivesDigitsAndTwosComplement)
{
    struct Case {
        double dec;
        double len;  // NaN: not passed
        const char* hex;
    };
    // NaN equals nothing, itself included, so the loop has to ask with std::isnan.
    const double none = std::nan("");
    // len is a least width and cuts nothing: 4096 with 2 stays "1000". Zero has no digits of its
    // own, so 0 gives "0" by the default width of 1 and "" with 0. A negative number takes as many
    // digits as its sign needs: -128 is 256 - 128 = 80 hex, but -129 would read 7F in two digits,
    // so it becomes 4096 - 129 = F7F. Wider results are filled with F.
    const Case cases[] = {
        {255, none, "FF"},   {255, 8, "000000FF"},
        {0, none, "0"},      {0, 0, ""},
        {4096, 2, "1000"},   {-1, none, "F"},
        {-1, 8, "FFFFFFFF"}, {-128, none, "80"},
        {-129, none, "F7F"}, {-256, none, "F00"},
        {-255, 2, "F01"},    {255.9, none, "FF"},
        {1, 2.5, "01"},      {4294967295.0, 8, "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        const Value result = std::isnan(c.len) ? Run(game::qwl_Script_dec_to_hex, c.dec)
                                               : Run(game::qwl_Script_dec_to_hex, c.dec, c.len);
        EXPECT_EQ(Text(result), c.hex) << c.dec << ", " << c.len;
    }
    // An undefined len counts as 1, passed or not.
    EXPECT_EQ(Text(Run(game::qwl_Script_dec_to_hex, 10.0, Value())), "A");
}

TEST_F(GameScripts, FormatFunctionsListBytesLowestFirstAndKeepTheResult)
{
    // The pairs are taken at fixed places, the last first, and joined by spaces. "ABCD" has
    // nothing at the two upper places, which leaves their two separators in front of "CD AB".
    EXPECT_EQ(Text(Run(game::qwl_Script_format_hex_4bytes, "12345678")), "78 56 34 12");
    EXPECT_EQ(Text(Value(*qwl::Member(Self(), game::row_newstr))), "78 56 34 12");
    EXPECT_EQ(Text(Run(game::qwl_Script_format_hex_4bytes, "0000002A")), "2A 00 00 00");
    EXPECT_EQ(Text(Run(game::qwl_Script_format_hex_4bytes, "ABCD")), "  CD AB");
    EXPECT_EQ(Text(Run(game::qwl_Script_format_hex_2bytes, "1234")), "34 12");
    EXPECT_EQ(Text(Run(game::qwl_Script_format_hex_1byte, "ABC")), "AB");
    // The variable on self holds the latest result, whichever of the three functions made it.
    EXPECT_EQ(Text(Value(*qwl::Member(Self(), game::row_newstr))), "AB");
}

TEST_F(GameScripts, HexToDecReadsSignedByDefault)
{
    struct Case {
        const char* hex;
        double bits;
        int isSigned;  // -1: not passed
        double dec;
    };
    // Signed reading takes 2^bits off once when the number reaches 2^(bits-1): "FF" in 8 bits is
    // 255 - 256 = -1. Digits beyond the width are not cut first, so "1FF" gives 511 - 256 = 255.
    // Small letters and spaces are accepted. The 64-bit case stays below 2^53, where a real is
    // still exact.
    const Case cases[] = {
        {"FF", 8, -1, -1},
        {"FF", 8, 0, 255},
        {"7F", 8, -1, 127},
        {"ff ff", 16, -1, -1},
        {"1FF", 8, -1, 255},
        {"0x10", 8, -1, 0},
        {"", 8, -1, 0},
        {"FFFFFFFF", 32, 0, 4294967295.0},
        {"80000000", 32, 1, -2147483648.0},
        {"1234567890ABC", 64, 0, 0x1234567890ABC},
    };
    for (const Case& c : cases) {
        // Leaves the third argument out altogether, to reach the function's own default.
        const Value result = c.isSigned < 0 ? Run(game::qwl_Script_hex_to_dec, c.hex, c.bits)
                                            : Run(game::qwl_Script_hex_to_dec, c.hex, c.bits, c.isSigned == 1);
        EXPECT_EQ(Real(result), c.dec) << c.hex;
    }
}

TEST_F(GameScripts, HexToDecShowsTheSignedResult)
{
    s_messages.clear();
    Run(game::qwl_Script_hex_to_dec, "FF", 8.0);
    // Asserted, since back() on an empty vector is undefined.
    ASSERT_FALSE(s_messages.empty());
    EXPECT_EQ(s_messages.back(), "-1");
    // Drops the signed call's message, so that an empty list speaks for the unsigned call alone.
    s_messages.clear();
    Run(game::qwl_Script_hex_to_dec, "FF", 8.0, false);
    EXPECT_TRUE(s_messages.empty());
}

TEST_F(GameScripts, DecToBinGivesTwosComplementOfTheReducedValue)
{
    struct Case {
        double dec;
        double bits;
        const char* bin;
    };
    // The size is reduced by 2^bits before the sign is applied: 300 leaves 44, and -300 becomes
    // 256 - 44 = 212, or 11010100. A fraction stays with the lowest digit, and the width counts
    // characters: 5.5 gives "101.50", six of them, so two zeros go in front.
    const Case cases[] = {
        {5, 8, "00000101"},    {0, 4, "0000"},
        {300, 8, "00101100"},  {-5, 8, "11111011"},
        {-128, 8, "10000000"}, {-256, 8, "00000000"},
        {-300, 8, "11010100"}, {5, 0, ""},
        {5.5, 8, "00101.50"},  {-1, 32, "11111111111111111111111111111111"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(Run(game::qwl_Script_dec_to_bin, c.dec, c.bits)), c.bin) << c.dec;
}

TEST_F(GameScripts, DecToBinRefusesAnythingButAReal)
{
    Value integer;
    // The number would do; only its kind is wrong. The kind alone decides, so the text "5" is
    // refused as well.
    RValue_AssignInt64(integer.get(), 5);
    for (const Value& dec : {integer, Value(true), Value("5")}) {
        s_messages.clear();
        EXPECT_EQ(Text(Run(game::qwl_Script_dec_to_bin, dec, 8.0)), "");
        ASSERT_EQ(s_messages.size(), 1u);
        EXPECT_EQ(s_messages[0], "Error: Input is not a valid decimal number.");
    }
}

// A 64-bit product at or past 2^63 truncates to the lowest integer, as the
// processor converts it, so the halving ends at once instead of misbehaving.
TEST_F(GameScripts, DecToBinOfProductsPastTheInt64RangeIsDefined)
{
    // Near 2^63 reals lie far apart: the next one below is 1024 less and still converts exactly,
    // while the next one below -2^63 is 2048 further down and is out of range.
    EXPECT_EQ(Real_TruncateToInt64(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(Real_TruncateToInt64(-9223372036854777856.0), INT64_MIN);
    EXPECT_EQ(Real_TruncateToInt64(9223372036854774784.0), 9223372036854774784);
    EXPECT_EQ(Text(Run(game::qwl_Script_dec_to_bin, 9223372036854775808.0, 64.0)), std::string(64, '0'));
    // Only the width is checked for this product, not its digits.
    const std::string high = Text(Run(game::qwl_Script_dec_to_bin, 1.8e19, 64.0));
    EXPECT_EQ(high.size(), 64u);
    // Below 2^63 the bits are exact.
    EXPECT_EQ(Text(Run(game::qwl_Script_dec_to_bin, 4294967296.0 * 3, 64.0)),
              std::string(30, '0') + "11" + std::string(32, '0'));
}

TEST_F(GameScripts, HexDecInitBindsTheSixFunctions)
{
    Value ignored;
    // Needs no self, because the functions are bound to global variables.
    game::qwl_GlobalScript_hex_Dec(nullptr, nullptr, ignored.get(), 0, nullptr);
    for (const OVCVarRow* row : {&game::row_dec_to_hex, &game::row_format_hex_4bytes, &game::row_format_hex_2bytes,
                                 &game::row_format_hex_1byte, &game::row_hex_to_dec, &game::row_dec_to_bin}) {
        const Value method = qwl::Global(*row);
        EXPECT_EQ(RValue_Kind(method.get()), VALUE_OBJECT) << row->name;
    }
}

}  // namespace
