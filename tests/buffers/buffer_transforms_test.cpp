// Whole-range buffer operations through their built-ins: digests over
// wrapping ranges, zlib streams, fills, copies, base64, files and surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_hooks.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_child.h"

namespace buffer_transforms_test {

using qwl::Value;

// Checks the buffer operations that work on a range at once by comparing the bytes they leave with
// bytes worked out by hand. Call runs a built-in and can hand back its error text, Make builds a
// buffer from a byte list, and Of, Bytes and Text read the results. The fixture adds a storage
// area for the file test and swaps the debug console for a capturing one, because some failures
// give -1 and a console line instead of raising an error. Surfaces come from hooks over a plain
// byte vector.
Value R(double real) { return Value(real); }
Value S(const char* text) { return Value(text); }

class BufferTransforms : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the storage area is there for
        // the whole life of the buffers.
        StorageTest::SetUp();
        gc_test::MakeGlobalObject();
        int32_t id = -1;
        if (!Builtin_Find("buffer_create", &id)) BuiltinRegistry_RegisterGroups();
        g_ErrorsThrow = true;
        Buffer_ReleaseTable();
        m_console = g_DebugConsole;
        g_DebugConsole = &m_capture;
    }
    void TearDown() override
    {
        // Put back before anything else, since m_capture belongs to the fixture and must not stay
        // reachable through the global pointer once the fixture is gone.
        g_DebugConsole = m_console;
        Buffer_ReleaseTable();
        g_BufferHooks = BufferHooks{};
        g_ErrorsThrow = false;
        g_ErrorPending = false;
        StorageTest::TearDown();
    }

    // Catches the error a built-in raises, so the call returns either way. The text is written
    // only when there is an error; a caller that uses one string for several calls clears it in
    // between, or an old text could pass for a new one.
    static Value Call(const char* name, const std::vector<Value>& args, std::string* error = nullptr)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        std::vector<RValue> raw;
        for (const Value& arg : args) raw.push_back(*arg.get());
        Value result;
        try {
            CurrentBuiltinScope running(Builtin_Row(id));
            Builtin_Row(id)->routine(*result.get(), nullptr, nullptr, static_cast<int32_t>(raw.size()), raw.data());
        } catch (OVQWLException& exception) {
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        return result;
    }
    // A buffer holding the bytes, its used size their count.
    static Value Make(const std::vector<uint8_t>& bytes, int32_t type = BUFFER_FIXED, int32_t alignment = 1)
    {
        const Value buffer = Call("buffer_create", {R(static_cast<double>(bytes.size())), R(type), R(alignment)});
        // Pokes raise the used size along with the bytes. Writing through Data() would leave it
        // behind, and Bytes goes by the used size.
        for (size_t i = 0; i < bytes.size(); ++i)
            Call("buffer_poke", {buffer, R(static_cast<double>(i)), R(BUFFER_U8), R(bytes[i])});
        return buffer;
    }
    static IBuffer* Of(const Value& buffer) { return Buffer_Get(RValue_RefIndex(buffer.get())); }
    // A negative count means the used size. A missing buffer gives an empty vector, so a
    // comparison fails where a null pointer would end the run.
    static std::vector<uint8_t> Bytes(const Value& buffer, int32_t count = -1)
    {
        IBuffer* b = Of(buffer);
        if (b == nullptr) return {};
        return std::vector<uint8_t>(b->Data(), b->Data() + (count < 0 ? b->UsedSize() : count));
    }
    // A value of another kind gives a marker text, so a failed call shows up as a plain mismatch
    // with the expected text.
    static std::string Text(const Value& value)
    {
        return RValue_Kind(value.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(value.get()) : "(not a string)";
    }

    test_support::CapturingConsole m_capture;
    tagIConsole* m_console = nullptr;
};

TEST_F(BufferTransforms, DigestsAreTheStandardOnesAndFollowAWrapRange)
{
    const Value abc = Make({'a', 'b', 'c'});
    // This is the CRC-32 register without the usual final inversion: the common value for "abc" is
    // 891568578, and 4294967295 - 891568578 = 3403398717. The empty range below therefore gives
    // the starting value, all bits set.
    EXPECT_EQ(Call("buffer_crc32", {abc, R(0), R(3)}).get()->real, 3403398717.0);
    // A size of -1 takes the bytes up to the end.
    EXPECT_EQ(Text(Call("buffer_md5", {abc, R(0), R(-1)})), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text(Call("buffer_sha1", {abc, R(0), R(3)})), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Call("buffer_crc32", {abc, R(0), R(0)}).get()->real, 4294967295.0);

    // A wrap buffer of 8: from 6 for 4 bytes is 6, 7, 0, 1.
    const Value ring = Make({0, 1, 2, 3, 4, 5, 6, 7}, BUFFER_WRAP);
    // The same four bytes laid out in order, so equal digests show that the wrapped range was read
    // in the right order.
    const Value flat = Make({6, 7, 0, 1});
    for (const char* digest : {"buffer_md5", "buffer_sha1", "buffer_crc32"}) {
        const Value wrapped = Call(digest, {ring, R(6), R(4)});
        const Value straight = Call(digest, {flat, R(0), R(4)});
        EXPECT_TRUE(RValue_Equals(wrapped.get(), straight.get())) << digest;
    }
    // A fixed buffer clamps the same request to its end: 6 and 7 only.
    const Value fixed = Make({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Text(Call("buffer_md5", {fixed, R(6), R(4)})), Text(Call("buffer_md5", {Make({6, 7}), R(0), R(-1)})));
}

TEST_F(BufferTransforms, CompressThenDecompressGivesTheUsedBytesBack)
{
    std::vector<uint8_t> bytes(5000);
    // The pattern repeats every 13 bytes, so it packs well below 5000 and the size check after the
    // compression has room.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7) % 13);
    const Value source = Make(bytes, BUFFER_GROW);
    const Value packed = Call("buffer_compress", {source, R(0), R(-1)});
    ASSERT_NE(Of(packed), nullptr);
    EXPECT_LT(Of(packed)->UsedSize(), 5000);
    const Value unpacked = Call("buffer_decompress", {packed});
    ASSERT_NE(Of(unpacked), nullptr);
    EXPECT_EQ(Bytes(unpacked), bytes);

    // One byte: zlib's bound, not a percentage, sizes the output.
    const Value one = Make({42});
    // A zlib stream carries a two-byte header and a four-byte checksum, so packing one byte gives
    // more than one byte.
    const Value onePacked = Call("buffer_compress", {one, R(0), R(1)});
    EXPECT_EQ(Bytes(Call("buffer_decompress", {onePacked})), std::vector<uint8_t>{42});

    const Value junk = Make({1, 2, 3, 4, 5, 6});
    // Data that is no zlib stream gives -1, with the reason on the console.
    EXPECT_EQ(Call("buffer_decompress", {junk}).get()->real, -1.0);
    EXPECT_NE(m_capture.text.find("inflate failed with error:"), std::string::npos);
    // A stream cut short is refused, never waited on.
    IBuffer* whole = Of(packed);
    // Half of a good stream: it starts correctly and then runs out of input before its end.
    const Value cut = Make(std::vector<uint8_t>(whole->Data(), whole->Data() + whole->UsedSize() / 2));
    // Emptied so that the exact comparison below sees this failure's line alone.
    m_capture.text.clear();
    EXPECT_EQ(Call("buffer_decompress", {cut}).get()->real, -1.0);
    EXPECT_EQ(m_capture.text, "inflate failed with error:-5 \n");  // zlib's "no progress", with no text

    // More output than the limit: refused, not grown without end.
    const Value zeros = Make(std::vector<uint8_t>(100000, 0), BUFFER_GROW);
    const Value bomb = Call("buffer_compress", {zeros, R(0), R(-1)});
    // Starts at -1 so that the 0 checked below must have been written by Decompress.
    int32_t size = -1;
    EXPECT_EQ(Of(bomb)->Decompress(&size, 50000), nullptr);
    EXPECT_EQ(size, 0);
    // The limit itself is still allowed: 100000 bytes pass with a limit of 100000. The block
    // belongs to the caller, who frees it with MM_Free.
    uint8_t* whole100k = Of(bomb)->Decompress(&size, 100000);
    EXPECT_EQ(size, 100000);
    MM_Free(whole100k);

    // An index outside the table is the reference getter's to report; an
    // empty slot inside it is the built-in's own.
    std::string error;
    Call("buffer_compress", {R(99), R(0), R(-1)}, &error);
    EXPECT_NE(error.find("buffer_compress argument 1 invalid reference to (buffer) - requested 99"), std::string::npos)
        << error;
    // The value keeps its index after the delete, so it names an empty slot inside the table and
    // not one beyond it.
    const Value gone = Make({1});
    Call("buffer_delete", {gone});
    error.clear();
    Call("buffer_compress", {gone, R(0), R(-1)}, &error);
    EXPECT_EQ(error, "Error in buffer_compress(): Illegal Buffer Index");
    error.clear();
    Call("buffer_decompress", {gone}, &error);
    EXPECT_EQ(error, "Error in buffer_decompress(): Illegal Buffer Index");
}

TEST_F(BufferTransforms, FillWritesAtTheAlignmentOrTheStrideAndClearsTheGaps)
{
    const Value aligned = Make(std::vector<uint8_t>(8, 0xFF), BUFFER_FIXED, 4);
    // Each u16 is two bytes, low byte first, and the alignment of 4 puts the elements at 0 and 4.
    // Bytes 2, 3, 6 and 7 lie between them and go from 0xFF to 0.
    Call("buffer_fill", {aligned, R(0), R(BUFFER_U16), R(0x1234), R(8)});
    EXPECT_EQ(Bytes(aligned), (std::vector<uint8_t>{0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0}));

    // Fewer bytes left than an element: the fill still ends (the rest cleared).
    const Value tail = Make(std::vector<uint8_t>(6, 0xFF), BUFFER_FIXED, 4);
    // The u32 fills bytes 0 to 3. The next would start at 4 with only two bytes left, so those are
    // cleared and no part of the value goes there.
    Call("buffer_fill", {tail, R(0), R(BUFFER_U32), R(0x01020304), R(6)});
    EXPECT_EQ(Bytes(tail), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0}));

    // A fill reads a u32 value with the signed getter, a poke with the unsigned one.
    const Value wide = Make(std::vector<uint8_t>(8, 0));
    // -3e9 is below the lowest 32-bit integer. The fill keeps it modulo 2^32, which is 1294967296
    // or 0x4D2FA200, while the poke leaves 0x80000000; both are stored low byte first.
    Call("buffer_fill", {wide, R(0), R(BUFFER_U32), R(-3e9), R(4)});
    Call("buffer_poke", {wide, R(4), R(BUFFER_U32), R(-3e9)});
    EXPECT_EQ(Bytes(wide), (std::vector<uint8_t>{0x00, 0xA2, 0x2F, 0x4D, 0, 0, 0, 0x80}));

    const Value strided = Make(std::vector<uint8_t>(9, 0xEE));
    RValue value;
    RValue_InitReal(&value, 0x44332211);
    // Called on the object to give a stride of its own. At stride 3 the four-byte value starts at
    // 0, 3 and 6, so its top byte 0x44 is gone from the result, and the last start still gets its
    // three low bytes.
    Of(strided)->Fill(0, -1, BUFFER_U32, &value, 3, false);
    EXPECT_EQ(Bytes(strided), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33}));

    // A wrap buffer runs on from its start.
    const Value ring = Make(std::vector<uint8_t>(4, 0xFF), BUFFER_WRAP);
    // Two bytes from offset 3 in a ring of 4 are bytes 3 and 0.
    Call("buffer_fill", {ring, R(3), R(BUFFER_U8), R(7), R(2)});
    EXPECT_EQ(Bytes(ring), (std::vector<uint8_t>{7, 0xFF, 0xFF, 7}));
}

TEST_F(BufferTransforms, CopiesTakeTheRangeAndStrideCopiesStopAtTheEnd)
{
    const Value source = Call("buffer_create", {R(10), R(BUFFER_FIXED), R(1)});
    // Written through Data(), which leaves the used size alone; the next line sets it to 4, so
    // used size and size differ for the copies below.
    for (int i = 0; i < 10; ++i) Of(source)->Data()[i] = static_cast<uint8_t>(i + 1);
    Of(source)->RaiseUsedSize(4);
    const Value target = Make(std::vector<uint8_t>(8, 0));
    // The start, 5, is past the used size of 4, so a copy with a given size moves nothing.
    Call("buffer_copy", {source, R(5), R(3), target, R(0)});
    EXPECT_EQ(Bytes(target), std::vector<uint8_t>(8, 0));
    // Here the start is inside the used size, and the copy takes the six bytes 3 to 8 although
    // they run past it.
    Call("buffer_copy", {source, R(2), R(6), target, R(1)});
    EXPECT_EQ(Bytes(target), (std::vector<uint8_t>{0, 3, 4, 5, 6, 7, 8, 0}));
    // A negative size is the rest of the source, past its used size too.
    Call("buffer_copy", {source, R(5), R(-1), target, R(0)});
    EXPECT_EQ(Bytes(target), (std::vector<uint8_t>{6, 7, 8, 9, 10, 7, 8, 0}));
    std::string error;
    // Source and destination name the same buffer, which is refused with an error.
    Call("buffer_copy", {source, R(0), R(1), source, R(0)}, &error);
    EXPECT_EQ(error, "Source and Destination buffers can't be the same");

    // Strides whose products pass 32 bits stop the copy instead of wrapping round.
    const Value into = Make(std::vector<uint8_t>(8, 0));
    // The first block gives 1 and 2; the second would start at 0x40000000, far past the ten bytes.
    // At block 4 the product is 2^32, which 32 bits would turn into offset 0 again.
    Call("buffer_copy_stride", {source, R(0), R(2), R(0x40000000), R(8), into, R(0), R(2)});
    EXPECT_EQ(Bytes(into), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 0, 0}));
    // -2 counts back from the size of 10 and not from the used size, so the copy starts at offset
    // 8 and gives 9 and 10.
    Call("buffer_copy_stride", {source, R(-2), R(1), R(1), R(2), into, R(4), R(1)});  // from the end
    EXPECT_EQ(Bytes(into), (std::vector<uint8_t>{1, 2, 0, 0, 9, 10, 0, 0}));
    // Unlike buffer_copy, where a negative size means the rest, the stride copy refuses it.
    Call("buffer_copy_stride", {source, R(0), R(-1), R(1), R(1), into, R(0), R(1)}, &error);
    EXPECT_EQ(error, "Size cannot be a negative number");
}

TEST_F(BufferTransforms, Base64RoundTrips)
{
    const Value source = Make({'a', 'b', 'c', 'd'});
    // Four bytes are one group of three and one left over, hence the two padding signs.
    EXPECT_EQ(Text(Call("buffer_base64_encode", {source, R(0), R(-1)})), "YWJjZA==");
    const Value decoded = Call("buffer_base64_decode", {S("YWJj")});
    ASSERT_NE(Of(decoded), nullptr);
    // The decoded bytes arrive in a new grow buffer whose used size is their count, 3.
    EXPECT_EQ(Of(decoded)->Type(), BUFFER_GROW);
    EXPECT_EQ(Bytes(decoded), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(Call("buffer_base64_decode", {S("")}).get()->real, -1.0);
}

TEST_F(BufferTransforms, FilesGoToTheSaveAreaAndComeBack)
{
    const Value source = Make({1, 2, 3, 4, 5});
    // The backslash in the name acts as a folder separator: the file is found under dir in the
    // save area and loads with a forward slash.
    EXPECT_EQ(Call("buffer_save", {source, S("dir\\five.bin")}).get()->real, 0.0);
    // The bytes start at 1 because a zero byte would end the literal early.
    EXPECT_EQ(test_support::ReadFile(Root() + "dir/five.bin"), std::string("\x01\x02\x03\x04\x05"));
    const Value loaded = Call("buffer_load", {S("dir/five.bin")});
    ASSERT_NE(Of(loaded), nullptr);
    EXPECT_EQ(Bytes(loaded), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    const Value part = Make({9, 9, 9});
    // Reads from file offset 3 to the end, the bytes 4 and 5, into the buffer at offset 1, so byte
    // 0 keeps its 9.
    Call("buffer_load_partial", {part, S("dir/five.bin"), R(3), R(-1), R(1)});
    EXPECT_EQ(Bytes(part), (std::vector<uint8_t>{9, 4, 5}));
    Call("buffer_load_partial", {part, S("dir/five.bin"), R(0), R(-1), R(3)});  // at its size: nothing fits
    EXPECT_EQ(Bytes(part), (std::vector<uint8_t>{9, 4, 5}));

    // A missing file gives -1 and a console line that names both the file and the built-in.
    EXPECT_EQ(Call("buffer_load", {S("missing.bin")}).get()->real, -1.0);
    EXPECT_NE(m_capture.text.find("ERROR!!! :: Failed to open file: missing.bin for buffer_load()"), std::string::npos);
    EXPECT_EQ(Call("buffer_load", {S("http://example.invalid/x")}).get()->real, -1.0);
}

// A 3 x 2 surface of four-byte pixels standing in for the graphics layer.
std::vector<uint8_t> s_pixels;
// Counts uploads, so a test can tell a refused write from one that sent the same pixels.
int32_t s_writes = 0;

TEST_F(BufferTransforms, SurfacePixelsComeOutAndGoBack)
{
    s_pixels.resize(24);
    // The bytes run from 1 to 24, so none of them can be mistaken for the zeros of a fresh buffer.
    for (size_t i = 0; i < s_pixels.size(); ++i) s_pixels[i] = static_cast<uint8_t>(i + 1);
    s_writes = 0;
    g_BufferHooks.surfaceExists = [](int32_t surface) { return surface == 0; };
    // 3 wide, 2 high and 4 bytes a pixel make 24 bytes. This must agree with the length of
    // s_pixels, as the two copying hooks move that many.
    g_BufferHooks.surfaceInfo = [](int32_t, BufferSurfaceInfo* info) {
        *info = {3, 2, 4};
        return true;
    };
    g_BufferHooks.readSurface = [](int32_t, uint8_t* pixels) {
        std::memcpy(pixels, s_pixels.data(), s_pixels.size());
        return true;
    };
    g_BufferHooks.writeSurface = [](int32_t, const uint8_t* pixels) {
        std::memcpy(s_pixels.data(), pixels, s_pixels.size());
        return ++s_writes;
    };
    const std::vector<uint8_t> original = s_pixels;
    const Value buffer = Call("buffer_create", {R(0), R(BUFFER_GROW), R(1)});
    Call("buffer_get_surface", {buffer, R(0), R(2)});
    // The pixels start at offset 2 and take 24 bytes, and the position is left behind them at 26.
    // The two bytes before the offset stay zero.
    EXPECT_EQ(Of(buffer)->Position(), 26);
    std::vector<uint8_t> expected{0, 0};
    expected.insert(expected.end(), original.begin(), original.end());
    EXPECT_EQ(Bytes(buffer, 26), expected);

    // Wiped first, so the pixels can match again only if they came back out of the buffer.
    std::fill(s_pixels.begin(), s_pixels.end(), 0);
    Call("buffer_set_surface", {buffer, R(0), R(2)});
    EXPECT_EQ(s_pixels, original);
    EXPECT_EQ(s_writes, 1);
    // Too small for the surface from that offset: nothing is uploaded.
    const Value exact = Make(std::vector<uint8_t>(26, 0));
    // From offset 3 the surface needs 3 + 24 = 27 bytes and the buffer has 26; the result is the
    // end it would need, and the upload count stays at 1.
    EXPECT_EQ(Of(exact)->SetSurface(0, 3), 27);
    EXPECT_EQ(s_writes, 1);

    // A fixed buffer keeps the rows that fit.
    const Value small = Make(std::vector<uint8_t>(20, 0));
    // A row is 3 * 4 = 12 bytes. The first fits in 20, the second would need 24, so it is left out
    // whole and byte 12 stays zero.
    Call("buffer_get_surface", {small, R(0), R(0)});
    EXPECT_EQ(Bytes(small, 12), std::vector<uint8_t>(original.begin(), original.begin() + 12));
    EXPECT_EQ(Of(small)->Data()[12], 0);

    std::string error;
    // The hook knows surface 0 alone, so 5 is refused with its index in the text.
    Call("buffer_get_surface", {buffer, R(5), R(0)}, &error);
    EXPECT_EQ(error, "surface does not exist 5");
}

}  // namespace buffer_transforms_test
