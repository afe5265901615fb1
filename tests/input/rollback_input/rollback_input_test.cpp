// Rollback input definitions: packing the local devices into a few bits an
// entry, and unpacking each player's bytes into values with edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "tests/support/runner_fixture.h"

namespace {

// Checks how a list of labels and input constants becomes a packed bit layout, and how packed
// bytes turn back into named values with pressed and released edges. A test sets the definition
// first and the player count after it, then either samples the local devices or feeds bytes
// through Frame and looks up player 0's results with Value. The definition and the input state are
// global, so the fixture resets both before and after a test.
class RollbackInput : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        RollbackInput_Clear();
        IO_Init();
        // The first update after IO_Init copies the current set into the pending one, so it is
        // spent here, before a test posts key events.
        IO_Update();
    }
    void TearDown() override
    {
        RollbackInput_Clear();
        IO_Shutdown();
    }

    static void Define(std::vector<std::pair<const char*, int32_t>> pairs)
    {
        std::vector<RollbackInputEntry> entries;
        for (const auto& [label, constant] : pairs) entries.push_back({label, constant, "", ""});
        RollbackInput_DefineEntries(entries);
    }
    // Player 0 simulates a frame with these bytes.
    static void Frame(std::vector<uint8_t> bytes)
    {
        // Players' bytes lie one after another, RollbackInput_GetSize() bytes for each. std::copy
        // checks no bounds, so pass at most that size times the player count.
        std::copy(bytes.begin(), bytes.end(), RollbackInput_FrameInputs());
        RollbackInput_NextFrame();
    }
    static std::vector<RollbackInputValue> Values()
    {
        std::vector<RollbackInputValue> values;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(RollbackInput_ReadValues(0, &values));
        return values;
    }
    static double Value(const char* name)
    {
        for (const RollbackInputValue& v : Values()) {
            if (name == std::string(v.name)) return v.value;
        }
        // ADD_FAILURE records the failure without leaving the function, so a number still has to
        // be returned.
        ADD_FAILURE() << "no value " << name;
        return -99;
    }
};

TEST_F(RollbackInput, DefaultKeysSortByConstantIntoTwoBytes)
{
    RollbackInput_SetDefault();
    EXPECT_EQ(RollbackInput_GetSize(), 2);
    std::string order;
    for (const RollbackInputEntry& e : RollbackInput_Entries()) order += e.label + " ";
    EXPECT_EQ(order, "space left up right down a c d s w x z ");

    RollbackInput_SetPlayerCount(1);
    IO_KeyDownEvent(32, 0, false);
    IO_KeyDownEvent('Z', 0, false);
    IO_Update();
    const uint8_t* local = RollbackInput_SampleLocal();
    // Twelve keys take one bit each, in sorted order. Space is entry 0, so bit 0 of the first
    // byte; z is entry 11, so bit 3 of the second byte, 0x08.
    EXPECT_EQ(local[0], 0x01);
    EXPECT_EQ(local[1], 0x08);
    IO_KeyUpEvent(32, 0);
    IO_KeyUpEvent('Z', 0);
    IO_Update();
    local = RollbackInput_SampleLocal();
    EXPECT_EQ(local[0] | local[1], 0);

    // A defined game keeps its definition.
    Define({{"fire", 70}});
    RollbackInput_SetDefault();
    EXPECT_EQ(RollbackInput_Entries().size(), 1u);
}

TEST_F(RollbackInput, PackingFollowsConstantOrderMostSignificantBitFirst)
{
    Define({{"stick", 32785}, {"jump", 32}});
    EXPECT_EQ(RollbackInput_GetSize(), 2);
    uint8_t bytes[2] = {};
    RollbackInput_WriteBits(bytes, 0, 1, 1);
    RollbackInput_WriteBits(bytes, 1, RollbackInput_AxisSample(0.0f), 9);  // 250 = 0b011111010
    EXPECT_EQ(bytes[0], 0x7D);  // bit 0 the key, bits 1-7 the axis's top seven (0111110)
    // The axis's last two bits, 1 then 0, land on bits 8 and 9, which are bits 0 and 1 of the
    // second byte.
    EXPECT_EQ(bytes[1], 0x01);
    int32_t offset = 0;
    // Each read moves offset on by the constant's width, so entries must be read in layout order:
    // the key takes it from 0 to 1, the axis from 1 to 10.
    EXPECT_EQ(RollbackInput_ReadBits(bytes, 32, &offset), 1u);
    EXPECT_EQ(RollbackInput_ReadBits(bytes, 32785, &offset), 250u);
    EXPECT_EQ(offset, 10);

    const struct {
        float axis;
        uint32_t packed;
        float value;
    } axes[] = {{0.0f, 250, 0.0f}, {-1.0f, 0, -1.0f}, {1.0f, 500, 1.0f}};
    // The three samples fit (axis + 1) * 250, whose top value of 500 stays within the 511 that
    // nine bits can hold.
    for (const auto& a : axes) {
        EXPECT_EQ(RollbackInput_AxisSample(a.axis), a.packed);
        EXPECT_FLOAT_EQ(RollbackInput_AxisValue(a.packed), a.value);
    }
    const struct {
        int32_t constant;
        int32_t width;
    } widths[] = {{1, 1}, {32769, 1}, {32775, 8}, {32788, 9}, {40960, 32}, {40963, 14}, {40965, 1}, {65, 1}};
    for (const auto& w : widths) EXPECT_EQ(RollbackInput_Width(w.constant), w.width) << w.constant;
}

TEST_F(RollbackInput, RoomCoordinatesKeepTheirSign)
{
    Define({{"mx", 40960}});
    EXPECT_EQ(RollbackInput_GetSize(), 4);
    RollbackInput_SetPlayerCount(1);
    uint8_t bytes[4] = {};
    RollbackInput_WriteBits(bytes, 0, static_cast<uint32_t>(-5), 32);
    // -5 is 0xFFFFFFFB, whose only zero is bit 2. Written from the most significant bit down, that
    // zero comes 30th and lands on bit 29, which gives 0xDFFFFFFF.
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24, 0xDFFFFFFFu);
    int32_t offset = 0;
    EXPECT_EQ(RollbackInput_ReadBits(bytes, 40960, &offset), 0xFFFFFFFBu);
    Frame({bytes[0], bytes[1], bytes[2], bytes[3]});
    EXPECT_EQ(Value("mx"), -5.0);
}

TEST_F(RollbackInput, ALabelOnTwoKeysFollowsEitherKeysEdges)
{
    Define({{"jump", 32}, {"jump", 87}});
    RollbackInput_SetPlayerCount(2);
    const struct {
        uint8_t bits;  // bit 0 space, bit 1 w
        double held, pressed, released;
    } frames[] = {
        {0b00, 0, 0, 0}, {0b01, 1, 1, 0},  // space goes down
        {0b11, 1, 1, 0},                   // w goes down while space is held
        {0b10, 1, 0, 1},                   // space comes up while w is held
        {0b10, 1, 0, 0}, {0b00, 0, 0, 1},
    };
    for (const auto& f : frames) {
        // Two one-bit entries fit in one byte per player; the second byte leaves player 1 idle.
        Frame({f.bits, 0});
        EXPECT_EQ(Value("jump"), f.held) << int(f.bits);
        EXPECT_EQ(Value("jump_pressed"), f.pressed) << int(f.bits);
        EXPECT_EQ(Value("jump_released"), f.released) << int(f.bits);
        // The two entries share one label, so they merge into a single held, pressed and released
        // triple instead of six values.
        EXPECT_EQ(Values().size(), 3u);
    }
    std::vector<RollbackInputValue> values;
    EXPECT_FALSE(RollbackInput_ReadValues(2, &values));
    EXPECT_FALSE(RollbackInput_ReadValues(-1, &values));
}

TEST_F(RollbackInput, AConstantTwiceIsReported)
{
    const bool throwing = g_ErrorsThrow;
    g_ErrorsThrow = false;
    g_ErrorAbortRequested = false;
    Define({{"a", 65}, {"b", 65}});
    // Restored before the assertions, since a failing ASSERT returns at once and would leave the
    // global changed for later tests.
    g_ErrorsThrow = throwing;
    ASSERT_NE(g_LastErrorText, nullptr);
    EXPECT_NE(std::string(g_LastErrorText->Text()).find("Input definition contains constant 65 twice which is not allowed."),
              std::string::npos);
}

TEST_F(RollbackInput, WithoutAGamepadPadEntriesSampleZero)
{
    Define({{"face", 32769}, {"trigger", 32775}, {"stick", 32785}});
    RollbackInput_SetPlayerCount(1);
    const uint8_t* local = RollbackInput_SampleLocal();
    // 1 + 8 + 9 bits make 18, rounded up to three bytes.
    ASSERT_EQ(RollbackInput_GetSize(), 3);
    Frame({local[0], local[1], local[2]});
    EXPECT_EQ(local[0] | local[1] | local[2], 0);
    EXPECT_EQ(Value("face"), 0.0);
    EXPECT_EQ(Value("trigger"), 0.0);
    // Packed 0 is the low end of an axis, not its centre, which is 250, so an all-zero sample
    // unpacks to -1.
    EXPECT_EQ(Value("stick"), -1.0);
}

}  // namespace
