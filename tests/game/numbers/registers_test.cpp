// A register's 32 bits and its number kept in step, signed or not.
#include <string>

#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/array/array_access.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"
#include "tests/game/game_script_fixture.h"

namespace {

using game_test::GameScripts;
using qwl::Value;

// Self starts with 32 zero bits in data and no signed variable. The highest bit is data[0], so 5
// ends in 101 at indexes 29 to 31.
class Registers : public GameScripts {
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        SetData(32);
    }

    void SetData(int32_t length)
    {
        // Cleared first, or a shorter length would leave the elements of the longer array behind;
        // the 31-element test depends on this.
        qwl::StoreMember(Self(), game::row_data, Value());
        // Runs downwards, so the first store already reaches the last index.
        for (int32_t i = length - 1; i >= 0; --i) qwl::StoreMemberElement(Self(), game::row_data, i, Value(0.0));
    }
    void SetSigned(bool flag) { qwl::StoreMember(Self(), game::row_signed, Value(flag)); }

    // data as text, data[0] first.
    std::string Bits()
    {
        const RValue* data = qwl::Member(Self(), game::row_data);
        std::string bits;
        for (int32_t i = 0; i < RefArray_Length(data->arr); ++i)
            bits += RValue_AsReal(RefArray_Element(data->arr, i)) == 1 ? '1' : '0';
        return bits;
    }
    double RegisterValue() { return qwl::Member(Self(), game::row_value)->real; }
    // Worked out again from the bits, as a check on the number that the update stored.
    double Decimal() { return Run(game::qwl_Script_data_to_decimal).get()->real; }
};

TEST_F(Registers, UpdateWritesBitsAndValue)
{
    struct Case {
        double n;
        const char* bits;
        double whenSigned;
        double whenUnsigned;
    };
    const std::string ones(32, '1');
    // The bits are the number modulo 2^32, whatever signed says; the flag changes only how they
    // are read back. -2147483649 + 4294967296 = 2147483647, whose top bit is clear, so both
    // readings agree. For -1 the top bit is set, and they differ by 2^32.
    const Case cases[] = {
        {5, "00000000000000000000000000000101", 5, 5},
        {-1, "11111111111111111111111111111111", -1, 4294967295.0},
        {2147483648.0, "10000000000000000000000000000000", -2147483648.0, 2147483648.0},
        {4294967296.0, "00000000000000000000000000000000", 0, 0},
        {-2147483649.0, "01111111111111111111111111111111", 2147483647, 2147483647},
        {3.7, "00000000000000000000000000000010", 2, 2},
        {-2147483648.0, "10000000000000000000000000000000", -2147483648.0, 2147483648.0},
    };
    for (const Case& c : cases) {
        // Set before the update, which reads the flag when it stores the number.
        SetSigned(true);
        Run(game::qwl_Script_update_register_data, c.n);
        EXPECT_EQ(Bits(), c.bits) << c.n;
        EXPECT_EQ(RegisterValue(), c.whenSigned) << c.n;
        SetSigned(false);
        Run(game::qwl_Script_update_register_data, c.n);
        EXPECT_EQ(RegisterValue(), c.whenUnsigned) << c.n;
        // The flag is still false here, so the bits have to give the unsigned number.
        EXPECT_EQ(Decimal(), c.whenUnsigned) << c.n;
    }
}

TEST_F(Registers, WithoutSignedTheBitsReadUnsigned)
{
    // SetSigned has not been called, so the variable does not exist and the reading falls back to
    // unsigned.
    Run(game::qwl_Script_update_register_data, -1.0);
    EXPECT_EQ(RegisterValue(), 4294967295.0);
}

TEST_F(Registers, LongerDataKeepsItsLengthAndMissingDataIsMade)
{
    SetData(40);
    // Ones, because zeros could not show whether the update had cleared the elements past the
    // 32nd.
    for (int32_t i = 32; i < 40; ++i) qwl::StoreMemberElement(Self(), game::row_data, i, Value(1.0));
    Run(game::qwl_Script_update_register_data, 5.0);
    EXPECT_EQ(Bits(), "00000000000000000000000000000101" + std::string(8, '0'));

    // With data undefined, the update makes an array of 32 elements itself.
    qwl::StoreMember(Self(), game::row_data, Value());
    Run(game::qwl_Script_update_register_data, 6.0);
    EXPECT_EQ(Bits(), "00000000000000000000000000000110");
    EXPECT_EQ(RegisterValue(), 6);
}

TEST_F(Registers, ShortDataIsAnIndexError)
{
    // Both readings must fail alike: 31 elements end at index 30, so the request for the lowest
    // bit at 31 is out of bounds.
    for (bool flag : {true, false}) {
        SetData(31);
        SetSigned(flag);
        try {
            Run(game::qwl_Script_data_to_decimal);
            // Reached only if nothing was thrown; without it a run that raised no error would
            // pass.
            ADD_FAILURE() << "no error for 31 elements";
        } catch (OVQWLException& exception) {
            qwl::Caught caught(exception);
            EXPECT_NE(std::string(caught.Message()).find("index out of bounds request 31 maximum size is 31"),
                      std::string::npos)
                << caught.Message();
        }
    }
}

TEST_F(Registers, InitBindsBothFunctions)
{
    Value ignored;
    game::qwl_GlobalScript_registers(nullptr, nullptr, ignored.get(), 0, nullptr);
    EXPECT_EQ(RValue_Kind(qwl::Global(game::row_update_register_data).get()), VALUE_OBJECT);
    EXPECT_EQ(RValue_Kind(qwl::Global(game::row_data_to_decimal).get()), VALUE_OBJECT);
}

}  // namespace
