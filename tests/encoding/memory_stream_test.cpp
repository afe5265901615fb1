// CStream: growth, typed little-endian values, hex text, and inflating a
// length-prefixed zlib block.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_poison.h"
#include "runner/encoding/memory_stream.h"
#include "tests/support/capturing_console.h"

namespace memory_stream_test {

std::string HexOf(const CStream& stream)
{
    char* text = stream.ToHex();
    std::string result = text != nullptr ? text : "<none>";
    MM_Free(text);
    return result;
}

// Covers the whole capacity, not just the written part, so a stream that has grown can show extra
// bytes after its data.
std::string BytesOf(const CStream& stream)
{
    if (stream.Data() == nullptr) return "";
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.Capacity()));
}

TEST(MemoryStream, GrowthAtLeastDoublesAndValuesAreLittleEndian)
{
    CStream stream(0);
    std::vector<int64_t> capacities;
    for (int i = 0; i < 3; ++i) {
        stream.WriteInt32(0x01020304);
        capacities.push_back(stream.Capacity());
    }
    stream.WriteDouble(1.0);
    capacities.push_back(stream.Capacity());
    // The third integer needs 12 bytes and the block doubles from 8 to 16; the double then needs
    // 20, which makes it 32.
    EXPECT_EQ(capacities, (std::vector<int64_t>{4, 8, 16, 32}));
    stream.WriteInt64(-2);
    // These are 28 bytes, 3 * 4 + 8 + 8: the hex text stops at the written data, although the
    // capacity is 32.
    EXPECT_EQ(HexOf(stream), "040302010403020104030201000000000000F03FFEFFFFFFFFFFFFFF");
    stream.Seek(0, 0);
    EXPECT_EQ(stream.ReadInt32(), 0x01020304);
    stream.Seek(12, 0);
    EXPECT_EQ(stream.ReadDouble(), 1.0);
    EXPECT_EQ(stream.ReadInt64(), -2);
    // Origin 2 counts from the end of the capacity, not from the last written byte, so this lands
    // at 28.
    EXPECT_EQ(stream.Seek(-4, 2), stream.Capacity() - 4);
}

TEST(MemoryStream, HexTextOfTheWrittenBytesAndBackFromEitherCase)
{
    CStream written(0);
    EXPECT_EQ(HexOf(written), "<none>");
    const uint8_t bytes[] = {0x00, 0xAB};
    EXPECT_EQ(written.WriteBytes(bytes, 2), 2);
    EXPECT_EQ(HexOf(written), "00AB");

    struct Case {
        const char* text;
        std::string bytes;
    };
    // Digits are taken in pairs. A single digit left over is dropped, and the first pair that is
    // not hex ends the conversion, so the 11 after ZZ is not read.
    const Case cases[] = {{"0a1B", "\x0a\x1b"}, {"0A1", "\x0a"}, {"0AZZ11", "\x0a"}, {"ZZ", ""}};
    for (const Case& c : cases) {
        CStream stream(0);
        // Gives the stream older content and a position of 4, to show that the conversion replaces
        // the one and resets the other.
        stream.WriteInt32(7);
        stream.FromHex(c.text);
        EXPECT_EQ(BytesOf(stream), c.bytes) << c.text;
        EXPECT_EQ(stream.Position(), 0) << c.text;
    }
    CStream untouched(0);
    untouched.WriteInt32(7);
    // Empty text is the exception: content and position both stay as they were, unlike "ZZ", which
    // empties the stream.
    untouched.FromHex("");
    EXPECT_EQ(untouched.Position(), 4);
    EXPECT_EQ(HexOf(untouched), "07000000");
}

TEST(MemoryStream, ReadsStopAtTheEndAndTakeOnlyTheBytesThereAre)
{
    CStream stream(0);
    stream.FromHex("0102");
    stream.Seek(0, 2);
    EXPECT_EQ(stream.ReadInt32(), 0);
    EXPECT_EQ(stream.Position(), 2);
    // A value cut by the end takes what is there.
    stream.Seek(0, 0);
    // Only the bytes 01 and 02 are left; they fill the low half of the value and the upper half
    // reads as zero.
    EXPECT_EQ(stream.ReadInt32(), 0x0201);
    EXPECT_EQ(stream.Position(), 2);
    // Before the start nothing is read or written.
    stream.Seek(-8, 0);
    EXPECT_EQ(stream.ReadInt64(), 0);
    stream.WriteInt32(5);
    // The seek accepts a negative position, and neither the read nor the write moves it.
    EXPECT_EQ(stream.Position(), -8);
    EXPECT_EQ(BytesOf(stream), "\x01\x02");
    // A length word larger than what follows gives only the bytes there are.
    CStream strings(0);
    // The first four bytes are the length word 0x7FFFFFFF in little-endian order, followed by just
    // "ab".
    strings.FromHex("FFFFFF7F6162");
    uint32_t length = 0;
    char* text = strings.ReadString(&length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "ab");
    EXPECT_EQ(length, 2u);
    MM_Free(text);
    char buffer[8] = {};
    EXPECT_EQ(strings.ReadBytes(buffer, 8), 0);
}

TEST(MemoryStream, StringsAreALengthAndTheBytes)
{
    CStream stream(0);
    // A null string is stored as a length word alone and reads back as null.
    stream.WriteString(nullptr);
    const int64_t afterNone = stream.Position();
    stream.WriteString("ab");
    EXPECT_EQ(afterNone, 4);
    // Four bytes of length and two of text; no terminator is stored.
    EXPECT_EQ(stream.Position() - afterNone, 6);
    stream.Seek(0, 0);
    EXPECT_EQ(stream.ReadString(), nullptr);
    char* text = stream.ReadString();
    EXPECT_STREQ(text, "ab");
    MM_Free(text);
}

TEST(MemoryStream, ALengthPrefixedZlibBlockInflatesToANewStreamAtItsStart)
{
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    // The capturing console is a local object, so the saved pointer has to be put back before the
    // test ends.
    g_DebugConsole = &console;
    std::string data;
    // Comes to 83890 bytes of repetitive text, far more than its packed form takes.
    for (int i = 0; i < 5000; ++i) data += "alpha plane " + std::to_string(i) + "\n";
    std::vector<uint8_t> packed(compressBound(data.size()));
    // Passed in as the room available and changed by compress to the size really used, which then
    // serves as the length word.
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(data.data()), data.size()), Z_OK);

    CStream source(0);
    source.WriteInt32(7);  // what lies before the block
    source.WriteInt32(static_cast<int32_t>(packedSize));
    source.WriteBytes(packed.data(), static_cast<int32_t>(packedSize));
    source.WriteInt32(99);  // what follows it
    source.Seek(4, 0);
    CStream* inflated = ZDecompressStream(&source);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(inflated->Position(), 0);
    // The new stream may have more capacity than data, so only the leading part is compared.
    EXPECT_EQ(BytesOf(*inflated).substr(0, data.size()), data);
    // The source must be left just behind the packed block, or the reader of the following data
    // would start in the wrong place.
    EXPECT_EQ(source.ReadInt32(), 99);
    delete inflated;
    EXPECT_NE(console.text.find("ZDecompressStream " + std::to_string(packedSize) + "\n"), std::string::npos);
    EXPECT_NE(console.text.find("Done ZDecompressStream\n"), std::string::npos);

    // Cut data, a length word past the end, and bytes that are no zlib stream.
    CStream cut(0);
    // The length word promises 1000 bytes more than the whole block, while only half of the block
    // follows.
    cut.WriteInt32(static_cast<int32_t>(packedSize) + 1000);
    cut.WriteBytes(packed.data(), static_cast<int32_t>(packedSize) / 2);
    cut.Seek(0, 0);
    EXPECT_EQ(ZDecompressStream(&cut), nullptr);
    CStream junk(0);
    // A valid length word of 4, then four bytes that do not form a zlib header.
    junk.FromHex("0400000001020304");
    EXPECT_EQ(ZDecompressStream(&junk), nullptr);
    g_DebugConsole = saved;
}

// The process may map only `headroom` bytes more than it has mapped now.
void LimitAddressSpace(rlim_t headroom)
{
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        // The first number in statm is the total mapped size in pages, which is also what
        // RLIMIT_AS restricts.
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlimit limit{pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom, RLIM_INFINITY};
    // The limit stays in force for the rest of the process, so this is meant for a child that
    // exits soon afterwards.
    setrlimit(RLIMIT_AS, &limit);
}

TEST(MemoryStreamDeathTest, AByteWriteWhoseBlockCannotGrowLeavesTheStreamAsItWas)
{
    if (memory_poison::Enabled()) GTEST_SKIP() << "the sanitizer's allocator ends the process on a failed request";
    // The statement runs in a child process, which keeps the memory limit away from the other
    // tests. The child reports its three checks on stderr and exits with 0 only if they all hold;
    // asking for 1 GB with 256 MB of headroom is what makes the growth fail.
    EXPECT_EXIT(
        {
            CStream stream(0);
            stream.WriteInt32(0x01020304);
            const uint8_t* block = stream.Data();
            LimitAddressSpace(256u << 20);
            // A gigabyte cannot be had now; the growth fails before a byte
            // of the source is read.
            static const uint8_t source = 0x55;
            const bool refused = stream.WriteBytes(&source, 1 << 30) == 0;
            const bool kept = stream.Data() == block && stream.Capacity() == 4 && stream.Position() == 4;
            stream.WriteInt32(0x05060708);
            const bool goesOn = HexOf(stream) == "0403020108070605";
            std::fprintf(stderr, "refused %d kept %d goes on %d\n", refused, kept, goesOn);
            std::exit(refused && kept && goesOn ? 0 : 2);
        },
        testing::ExitedWithCode(0), "refused 1 kept 1 goes on 1");
}

}  // namespace memory_stream_test
