// The buffer object on its own: alignment and wrapping of the position, the
// data types, f16, reads past the end, seeks, resizes and the byte routines,
// and the sizes that once overflowed 32 bits.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/script/compiled_value.h"
#include "tests/support/runner_fixture.h"

namespace buffer_object_test {

using qwl::Value;

// Builds the 64-bit integer directly, since a real has only 53 bits of precision and could not
// hold a value such as INT64_MIN + 3.
Value I64(int64_t integer)
{
    RValue raw{};
    raw.v64 = integer;
    raw.kind = VALUE_INT64;
    return Value(raw);
}

// Copies the whole block up to its size, not just the used part, so the tests also see the bytes
// that were never written.
std::vector<uint8_t> Bytes(const IBuffer& buffer) { return {buffer.Data(), buffer.Data() + buffer.Size()}; }

// The prefix makes the kind part of the comparison. Seventeen significant digits identify a double
// exactly, so a value that went through f32 shows its lost precision.
std::string Show(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL: {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value->real);
        return text;
    }
    case VALUE_INT32: return "i32 " + std::to_string(value->v32);
    case VALUE_INT64: return "i64 " + std::to_string(value->v64);
    case VALUE_STRING: return "\"" + std::string(RValue_GetStringOrEmpty(value)) + "\"";
    case VALUE_UNDEFINED: return "undefined";
    default: return "kind " + std::to_string(RValue_Kind(value));
    }
}

// Reads at the current position and moves it as the buffer's own Read does. The code is optional,
// for tests that care only about the value.
std::string ReadShown(IBuffer& buffer, int32_t dataType, int32_t* code = nullptr)
{
    Value out;
    const int32_t result = buffer.Read(dataType, out.get());
    if (code != nullptr) *code = result;
    return Show(out.get());
}

class BufferObject : public test_support::RunnerTest {};

TEST_F(BufferObject, TypedWritesAlignThePositionAndRaiseTheUsedSize)
{
    Buffer_Standard buffer(16, BUFFER_FIXED, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 4, 0u);
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value(7.0).get()), BUFFER_OK);
    // The byte leaves the position at 1; the u32 moves up to 4, fills bytes 4 to 7 and leaves 8.
    // The skipped bytes 1 to 3 stay zero, and the number is stored low byte first.
    EXPECT_EQ(buffer.Write(BUFFER_U32, Value(0x01020304).get()), BUFFER_OK);
    EXPECT_EQ(buffer.Position(), 8);
    EXPECT_EQ(buffer.UsedSize(), 8);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{7, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

    const int32_t requests[][2] = {{-3, 1},    {0, 1},     {1, 1},      {3, 4},      {64, 64},
                                   {511, 512}, {512, 512}, {513, 1024}, {1024, 1024}};
    // Requests below 1 become 1 and the others go up to the next power of two: 3 gives 4, 512
    // stays and 513 gives 1024.
    for (const auto& [requested, rounded] : requests) EXPECT_EQ(Buffer_RoundAlignment(requested), rounded) << requested;
}

TEST_F(BufferObject, AWrapBufferCarriesItsWrapPhaseIntoTheAlignment)
{
    Buffer_Standard buffer(10, BUFFER_WRAP, 4);
    buffer.Seek(0, 9);
    // 9 aligns to 12, which wraps to 2 with the size (mod 4) as the phase.
    ASSERT_EQ(buffer.Write(BUFFER_U32, Value(0x44332211).get()), BUFFER_OK);
    // The four bytes went to 2 through 5. The phase of 2 is what is left of the size 10 after
    // dividing by 4, and it is added to the position when aligning.
    EXPECT_EQ(buffer.Position(), 6);
    EXPECT_EQ(buffer.WrapPhase(), 2);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}));
    // 6 + 2 is a multiple of 4: the next u32 goes to 6 and ends at the end.
    ASSERT_EQ(buffer.Write(BUFFER_U32, Value(2289526357.0).get()), BUFFER_OK);
    // The value written is 0x88776655, passed as a real because it does not fit a signed 32-bit
    // integer.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(buffer.Position(), 0);
    // Passing the end again adds another 10 to the phase: 2 + 10 is 12, a multiple of 4, so it
    // returns to 0.
    EXPECT_EQ(buffer.WrapPhase(), 0);
    EXPECT_EQ(buffer.UsedSize(), 10);

    // A write across the end goes round byte by byte.
    Buffer_Standard ring(5, BUFFER_WRAP, 1);
    ring.Seek(0, 3);
    // Bytes 1 and 2 fill offsets 3 and 4, then 3 and 4 go to offsets 0 and 1; the position is 7
    // less the size 5, which is 2.
    ASSERT_EQ(ring.Write(BUFFER_U32, Value(0x04030201).get()), BUFFER_OK);
    EXPECT_EQ(Bytes(ring), (std::vector<uint8_t>{3, 4, 0, 1, 2}));
    EXPECT_EQ(ring.Position(), 2);
    ring.Seek(0, 3);
    // The read crosses the end in the same way and puts 0x04030201 together again. A u32 comes
    // back as an int64, because an int32 could not hold its upper half.
    EXPECT_EQ(ReadShown(ring, BUFFER_U32), "i64 67305985");
}

TEST_F(BufferObject, AGrowBufferDoublesFromFour)
{
    Buffer_Standard buffer(0, BUFFER_GROW, 1);
    // The writes need 4, 8, 12, 16 and 20 bytes. Twelve doubles 8 to 16, sixteen still fits, and
    // twenty doubles again to 32.
    const int32_t sizes[] = {4, 8, 16, 16, 32};
    for (const int32_t size : sizes) {
        ASSERT_EQ(buffer.Write(BUFFER_U32, Value(1.0).get()), BUFFER_OK);
        EXPECT_EQ(buffer.Size(), size);
    }
    EXPECT_EQ(buffer.UsedSize(), 20);
}

TEST_F(BufferObject, EachDataTypeReadsBackAsItsKind)
{
    struct Case {
        int32_t written;
        Value value;
        int32_t read;
        const char* shown;
    };
    // Several rows write one type and read another to show that only bytes are stored: 255 as a u8
    // reads as -1 as an s8, and a bool read gives the byte 2 as it is. A u64 comes back in a
    // signed int64, so all bits set reads as -1.
    const Case cases[] = {
        {BUFFER_U8, Value(255.0), BUFFER_S8, "i32 -1"},
        {BUFFER_S8, Value(-1.0), BUFFER_U8, "i32 255"},
        {BUFFER_U8, Value(2.0), BUFFER_BOOL, "i32 2"},
        {BUFFER_BOOL, Value(true), BUFFER_U8, "i32 1"},
        {BUFFER_U16, Value(65535.0), BUFFER_S16, "i32 -1"},
        {BUFFER_S16, Value(-2.0), BUFFER_U16, "i32 65534"},
        {BUFFER_U32, Value(4294967295.0), BUFFER_U32, "i64 4294967295"},
        {BUFFER_S32, Value(-5.0), BUFFER_S32, "i32 -5"},
        {BUFFER_U64, Value(-1.0), BUFFER_U64, "i64 -1"},
        {BUFFER_U64, I64(INT64_MIN + 3), BUFFER_U64, "i64 -9223372036854775805"},
        {BUFFER_F32, Value(0.1), BUFFER_F32, "0.10000000149011612"},
        {BUFFER_F64, Value(0.1), BUFFER_F64, "0.10000000000000001"},
        {BUFFER_F16, Value(-2.5), BUFFER_F16, "-2.5"},
        {BUFFER_STRING, Value("abc"), BUFFER_STRING, "\"abc\""},
        {BUFFER_TEXT, Value("xy"), BUFFER_STRING, "\"xy\""},
    };
    for (const Case& c : cases) {
        Buffer_Standard buffer(8, BUFFER_FIXED, 1);
        ASSERT_EQ(buffer.Write(c.written, c.value.get()), BUFFER_OK) << c.shown;
        buffer.Seek(0, 0);
        EXPECT_EQ(ReadShown(buffer, c.read), c.shown);
    }
    // Zero is the answer both for text, which has no fixed size, and for a number that is no data
    // type.
    EXPECT_EQ(Buffer_TypeSize(BUFFER_STRING), 0);
    EXPECT_EQ(Buffer_TypeSize(BUFFER_U64), 8);
    EXPECT_EQ(Buffer_TypeSize(14), 0);

    Buffer_Standard buffer(8, BUFFER_FIXED, 1);
    EXPECT_EQ(buffer.Write(0, Value(1.0).get()), BUFFER_BAD);
    EXPECT_EQ(buffer.Write(14, Value(1.0).get()), BUFFER_BAD);
    int32_t code = 0;
    // An unknown type puts a real 0 in the result, unlike the -3 of a read past the end; the code
    // is BUFFER_BAD in both cases.
    EXPECT_EQ(ReadShown(buffer, 14, &code), "0");
    EXPECT_EQ(code, BUFFER_BAD);
}

TEST_F(BufferObject, HalfFloatsRoundHalfAwayFromZero)
{
    struct Case {
        double real;
        uint16_t half;
    };
    // The largest finite half is 65504 and the next step would be 65536, so 65520 lies midway and
    // rounds up to infinity. Likewise 1.00048828125 is 1 + 2^-11, midway between 1 and the next
    // half, 1 + 2^-10.
    const Case cases[] = {
        {1.0, 0x3C00},
        {-2.0, 0xC000},
        {65504.0, 0x7BFF},
        {65520.0, 0x7C00},  // rounds up into infinity
        {98304.0, 0x7C00},
        {1.00048828125, 0x3C01},  // half-way: away from zero (nearest-even would give 0x3C00)
        {-1.00048828125, 0xBC01},
        {std::ldexp(1.0, -24), 0x0001},  // the smallest subnormal
        {std::ldexp(1.0, -46), 0x0000},
        {std::numeric_limits<double>::quiet_NaN(), 0x7E00},
        {std::numeric_limits<double>::infinity(), 0x7C00},
    };
    for (const Case& c : cases) EXPECT_EQ(Half_FromFloat(c.real), c.half) << c.real;

    EXPECT_EQ(Half_ToFloat(0x0001), std::ldexp(1.0f, -24));
    // 0x03FF is the largest subnormal: its 1023 steps of 2^-24 have no implied leading one.
    EXPECT_EQ(Half_ToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(Half_ToFloat(0xC000), -2.0f);
    EXPECT_TRUE(std::isinf(Half_ToFloat(0xFC00)) && Half_ToFloat(0xFC00) < 0);
    EXPECT_TRUE(std::isnan(Half_ToFloat(0x7E00)));
    // Covers zero and each positive finite half, up to 0x7BFF; 0x7C00 is infinity. Each must
    // survive the round trip, so rounding may never shift a value that a half can hold.
    for (uint32_t half = 0; half < 0x7C00; ++half)
        ASSERT_EQ(Half_FromFloat(Half_ToFloat(static_cast<uint16_t>(half))), half) << half;
}

TEST_F(BufferObject, AReadPastTheEndGivesTheMarkerAndKeepsThePosition)
{
    Buffer_Standard buffer(6, BUFFER_FIXED, 1);
    buffer.Seek(0, 4);
    int32_t code = 0;
    // Only two of the four bytes needed are left. The read takes none of them, gives a real -3 and
    // stays at 4.
    EXPECT_EQ(ReadShown(buffer, BUFFER_U32, &code), "-3");
    EXPECT_EQ(code, BUFFER_BAD);
    EXPECT_EQ(buffer.Position(), 4);
    buffer.Seek(0, 6);
    EXPECT_EQ(ReadShown(buffer, BUFFER_U8, &code), "-3");
    EXPECT_EQ(code, BUFFER_BAD);

    // A string without a zero byte ends at the end; the position passes it by one.
    Buffer_Standard text(3, BUFFER_FIXED, 1);
    text.WriteBytes("abc", 1, 3);
    text.Seek(0, 0);
    EXPECT_EQ(ReadShown(text, BUFFER_STRING, &code), "\"abc\"");
    EXPECT_EQ(code, BUFFER_OK);
    // The position counts three letters and the closing zero, although there was no zero to read,
    // and so ends one past the size.
    EXPECT_EQ(text.Position(), 4);
}

TEST_F(BufferObject, SeeksClampBelowButNotAbove)
{
    Buffer_Standard buffer(10, BUFFER_FIXED, 1);
    // Base 2 counts back from the end: 3 gives 7, while -5 would give 15 and is held at the size,
    // 10.
    EXPECT_EQ(buffer.Seek(2, -5), 10);
    EXPECT_EQ(buffer.Seek(2, 3), 7);
    EXPECT_EQ(buffer.Seek(0, -4), 0);
    EXPECT_EQ(buffer.Seek(1, -4), 0);
    EXPECT_EQ(buffer.Seek(9, 5), 0);
    // A seek from the start may go beyond the end. The range is checked only when the data is
    // touched, so the write after it is refused and the used size stays 0.
    EXPECT_EQ(buffer.Seek(0, 1000000), 1000000);
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value(1.0).get()), BUFFER_NO_ROOM);
    EXPECT_EQ(buffer.UsedSize(), 0);

    // Relative seeks on a wrap buffer go round, in one step however far.
    Buffer_Standard ring(3, BUFFER_WRAP, 4);
    // Seven steps in a ring of three go round twice and stop at 1.
    EXPECT_EQ(ring.Seek(1, 7), 1);
    EXPECT_EQ(ring.Seek(0, 0), 0);
    // The distance 2147483647 is 3 times 715827882, plus 1. Going back one more pass lands on 2,
    // so a loop stepping one pass at a time would take hundreds of millions of turns.
    EXPECT_EQ(ring.Seek(1, -INT32_MAX), 2);
    // Each of the 715827883 passes back took 3 (mod 4) from the phase.
    EXPECT_EQ(ring.WrapPhase(), 3);
}

TEST_F(BufferObject, PeekAndPokeStayInsideAndLeaveThePosition)
{
    Buffer_Standard buffer(8, BUFFER_FIXED, 4);
    // A poke at 6 writes bytes 6 and 7 and raises the used size to 8, yet the position stays at 0.
    buffer.Poke(6, BUFFER_U16, Value(0xBEEF).get());
    buffer.Poke(7, BUFFER_U16, Value(1.0).get());  // would run past the end
    buffer.Poke(-1, BUFFER_U8, Value(1.0).get());
    EXPECT_EQ(buffer.Position(), 0);
    EXPECT_EQ(buffer.UsedSize(), 8);
    Value out;
    buffer.Peek(6, BUFFER_U16, out.get());
    EXPECT_EQ(Show(out.get()), "i32 48879");
    Value untouched;
    // A refused peek must not write its result, so the value keeps the undefined it started with.
    buffer.Peek(7, BUFFER_U16, untouched.get());
    buffer.Peek(-1, BUFFER_U8, untouched.get());
    EXPECT_EQ(Show(untouched.get()), "undefined");
    buffer.Peek(8, BUFFER_STRING, untouched.get());  // text may start at the end
    EXPECT_EQ(Show(untouched.get()), "\"\"");

    Buffer_Standard ring(4, BUFFER_WRAP, 1);
    // Offset 7 in a ring of 4 is 3, so the low byte goes there and the high byte goes round to 0.
    // The peek at 3 joins them again as 0x0201, which is 513.
    ring.Poke(7, BUFFER_U16, Value(0x0201).get());
    EXPECT_EQ(Bytes(ring), (std::vector<uint8_t>{2, 0, 0, 1}));
    ring.Peek(3, BUFFER_U16, out.get());
    EXPECT_EQ(Show(out.get()), "i32 513");
}

TEST_F(BufferObject, ResizeKeepsTheBytesAndResetsAPositionPastTheEnd)
{
    Buffer_Standard buffer(8, BUFFER_WRAP, 4);
    buffer.WriteBytes("abcdefgh", 1, 8);
    buffer.Seek(0, 7);
    // Shrinking to 4 leaves the old position 7 outside, so the position and phase go back to 0,
    // and the used size is cut to 4.
    ASSERT_TRUE(buffer.Resize(4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 4), "abcd");
    EXPECT_EQ(buffer.Position(), 0);
    EXPECT_EQ(buffer.WrapPhase(), 0);
    EXPECT_EQ(buffer.UsedSize(), 4);
    ASSERT_TRUE(buffer.Resize(6));
    // Growing does not bring back the letters cut off before; the added bytes are zero.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 0}));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 4, 0u);

    // Memory the buffer was lent is left to its owner; the new block is the buffer's.
    uint8_t lent[4] = {1, 2, 3, 4};
    Buffer_Standard over;
    // The false at the end says that the buffer does not own the memory, so the resize must
    // neither free nor change it.
    over.InitOverMemory(lent, 4, BUFFER_FIXED, 1, false);
    ASSERT_TRUE(over.Resize(2));
    EXPECT_TRUE(over.OwnsBlock());
    EXPECT_EQ(lent[3], 4);
    EXPECT_EQ(Bytes(over), (std::vector<uint8_t>{1, 2}));
}

TEST_F(BufferObject, ByteRoutinesClipOrWrapByBufferType)
{
    Buffer_Standard fixed(5, BUFFER_FIXED, 1);
    fixed.Seek(0, 2);
    // Three bytes fit from offset 2, and the count returned is what was written. The next write
    // finds no room and returns 0.
    EXPECT_EQ(fixed.WriteBytes("xyzw", 1, 4), 3);
    EXPECT_EQ(fixed.WriteBytes("q", 1, 1), 0);
    EXPECT_EQ(fixed.UsedSize(), 5);

    Buffer_Standard ring(5, BUFFER_WRAP, 1);
    ring.Seek(0, 3);
    EXPECT_EQ(ring.WriteBytes("1234", 1, 4), 4);
    // The literal is split because "\012" would be read as one octal escape. The length is given
    // since the text has a zero byte inside.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring.Data()), 5), std::string("34\0"
                                                                                      "12",
                                                                                      5));
    EXPECT_EQ(ring.Position(), 2);
    char out[4] = {};
    ring.Seek(0, 3);
    // Two elements of two bytes are asked for, and the answer counts bytes, not elements.
    EXPECT_EQ(ring.ReadBytes(out, 2, 2), 4);
    EXPECT_EQ(std::string(out, 4), "1234");

    Buffer_Standard grow(2, BUFFER_GROW, 1);
    EXPECT_EQ(grow.WriteBytes("abcdef", 3, 2), 6);
    EXPECT_EQ(grow.Size(), 6);  // exactly what was needed

    EXPECT_EQ(grow.WriteArray(BUFFER_S8, reinterpret_cast<const uint8_t*>("a"), 1), BUFFER_ONLY_U8);
    // The fixed buffer's position is still at its end after the writes above, so even one byte has
    // no room.
    EXPECT_EQ(fixed.WriteArray(BUFFER_U8, reinterpret_cast<const uint8_t*>("a"), 1), BUFFER_NO_ROOM);

    Buffer_Standard strings(16, BUFFER_FIXED, 1);
    EXPECT_EQ(strings.WriteString("hi"), BUFFER_OK);
    EXPECT_EQ(strings.WriteString(nullptr), BUFFER_OK);
    strings.Seek(0, 0);
    char* first = strings.ReadString();
    char* second = strings.ReadString();
    EXPECT_STREQ(first, "hi");
    // A null string is written as a text holding the single character 4, not as an empty one.
    EXPECT_STREQ(second, "\x04");
    // ReadString hands out a block that the caller owns and has to free through MemoryManager.
    MemoryManager::Free(first);
    MemoryManager::Free(second);
}

TEST_F(BufferObject, CopiesGoRoundBothRangesInPieces)
{
    const auto* source = reinterpret_cast<const uint8_t*>("ABCDEF");
    Buffer_Standard ring(4, BUFFER_WRAP, 1);
    // Source from offset 4 wrapping (E F A), destination from 3 wrapping.
    EXPECT_EQ(ring.CopyMemoryIn(source, 6, 4, 3, 3, false, true, true), 2);
    // E goes to offset 3, then F and A to 0 and 1. The answer is the offset after the last byte,
    // 2.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring.Data()), 4), std::string("FA\0E", 4));
    EXPECT_EQ(ring.UsedSize(), 4);

    Buffer_Standard grow(2, BUFFER_GROW, 1);
    // A count of -1 takes the rest of the source, here all six bytes; placed at 3 they end at 9,
    // and the buffer grows to exactly that.
    EXPECT_EQ(grow.CopyMemoryIn(source, 6, 0, -1, 3, true, false, false), 9);
    EXPECT_EQ(grow.Size(), 9);
    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    EXPECT_EQ(fixed.CopyMemoryIn(source, 6, 1, 10, 2, true, false, false), 4);  // cut at both ends
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fixed.Data()), 4), std::string("\0\0BC", 4));
    // A start at the very end of a fixed buffer leaves nothing to copy, which is answered with -1,
    // as a null source is.
    EXPECT_EQ(fixed.CopyMemoryIn(source, 6, 0, 1, 4, false, false, false), -1);
    EXPECT_EQ(fixed.CopyMemoryIn(nullptr, 6, 0, 1, 0, false, false, false), -1);

    uint8_t plain[3] = {};
    // F goes to offset 2, and A and B follow at 0 and 1 as both ranges go round.
    EXPECT_EQ(Buffer_CopyWrapped(plain, 3, source, 6, 5, 3, 2, true, true), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain), 3), "ABF");
}

TEST_F(BufferObject, TheFastBufferTakesBytesOnly)
{
    Buffer_Fast buffer(2, BUFFER_FAST, 1);
    EXPECT_EQ(buffer.Write(BUFFER_S16, Value(1.0).get()), BUFFER_ONLY_U8);
    // Only the low eight bits are kept: 300 less 256 is the 44 read back below.
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value(300.0).get()), BUFFER_OK);
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value(5.0).get()), BUFFER_OK);
    EXPECT_EQ(buffer.Write(BUFFER_U8, Value(6.0).get()), BUFFER_NO_ROOM);
    EXPECT_EQ(buffer.UsedSize(), 2);
    buffer.Seek(0, 0);
    int32_t code = 0;
    EXPECT_EQ(ReadShown(buffer, BUFFER_U8, &code), "44");  // a real, where the standard read gives an int32
    EXPECT_EQ(ReadShown(buffer, BUFFER_U8, &code), "5");
    // Past the end this buffer gives 0 and BUFFER_NO_ROOM, where the standard one gives -3 and
    // BUFFER_BAD.
    EXPECT_EQ(ReadShown(buffer, BUFFER_U8, &code), "0");
    EXPECT_EQ(code, BUFFER_NO_ROOM);
}

// Sizes and positions that once ran past 32 bits, and the empty wrap buffer
// that once sent the alignment round for ever.
TEST_F(BufferObject, SizesNearTheLimitAreRefusedNotWrappedRound)
{
    Buffer_Standard fixed(16, BUFFER_FIXED, 1);
    fixed.Seek(0, INT32_MAX - 1);
    // The end of this write, INT32_MAX + 3, would turn negative in 32 bits and could pass for a
    // position inside the buffer.
    EXPECT_EQ(fixed.Write(BUFFER_U32, Value(1.0).get()), BUFFER_NO_ROOM);
    fixed.Poke(INT32_MAX - 1, BUFFER_U32, Value(1.0).get());
    Value out;
    fixed.Peek(INT32_MAX - 1, BUFFER_U32, out.get());
    EXPECT_EQ(Show(out.get()), "undefined");
    EXPECT_EQ(fixed.UsedSize(), 0);

    // A grow buffer would have to pass INT32_MAX: refused, nothing allocated.
    Buffer_Standard grow(8, BUFFER_GROW, 4);
    grow.Seek(0, INT32_MAX - 2);
    // Aligning alone is too much here: INT32_MAX - 2 goes up to 2147483648, one more than an int32
    // holds, before the eight bytes are added.
    EXPECT_EQ(grow.Write(BUFFER_U64, Value(1.0).get()), BUFFER_NO_ROOM);
    EXPECT_EQ(grow.Size(), 8);
    EXPECT_EQ(grow.WriteBytes("abcdefgh", 1, 8), 0);
    EXPECT_EQ(grow.WriteArray(BUFFER_U8, reinterpret_cast<const uint8_t*>("abcdefgh"), 8), BUFFER_NO_ROOM);
    // Two bytes placed at INT32_MAX - 1 would end at 2147483648, so the copy is refused and the
    // size stays 8.
    EXPECT_EQ(grow.CopyMemoryIn(reinterpret_cast<const uint8_t*>("ab"), 2, 0, 2, INT32_MAX - 1, true, false, false),
              -1);
    EXPECT_EQ(grow.Size(), 8);
    // The position at the limit: reads fail past the end as for any other.
    int32_t code = 0;
    EXPECT_EQ(ReadShown(grow, BUFFER_U8, &code), "-3");

    // A refused resize keeps the old block and size, so the buffer can still be used.
    EXPECT_FALSE(grow.Resize(-1));
    EXPECT_EQ(grow.Size(), 8);
    Buffer_Standard negative(-1, BUFFER_FIXED, 1);
    EXPECT_FALSE(negative.Valid());

    Buffer_Standard empty(0, BUFFER_WRAP, 4);
    // With a size of 0 there is nothing to go round by, so each call must answer at once instead
    // of looking for a valid offset.
    EXPECT_EQ(empty.Write(BUFFER_U8, Value(1.0).get()), BUFFER_NO_ROOM);
    EXPECT_EQ(ReadShown(empty, BUFFER_U8, &code), "-3");
    EXPECT_EQ(code, BUFFER_BAD);
    EXPECT_EQ(empty.Seek(1, -5), 0);
    empty.Poke(3, BUFFER_U8, Value(1.0).get());
    empty.Peek(3, BUFFER_U8, out.get());
    EXPECT_EQ(empty.WriteBytes("a", 1, 1), 0);
    // The integer serves merely as a place to read into; with no bytes copied it is left alone.
    EXPECT_EQ(empty.ReadBytes(&code, 1, 1), 0);
}

}  // namespace buffer_object_test
