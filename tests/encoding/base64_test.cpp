/*
 * Checks the Base64 encoder and decoder at the edges of their buffers as well as on ordinary text.
 * One table of plain and encoded pairs is run in both directions, and the long round trip feeds
 * the encoder's output to the length function and the decoder. Where capacity matters, the output
 * array is filled with '#' first, so a byte that was never written can be told from a written one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/value.h"
#include "runner/encoding/base64.h"

namespace {

struct Vector {
    const char* bytes;
    const char* text;
};

// The lengths 0 to 6 cover the three possible endings: one byte over a multiple of three gives
// "==", two give "=", and none gives no padding.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesTheStandardVectors)
{
    for (const Vector& v : kVectors) {
        char out[16];
        // With no zero in the fill, the string comparison below ends properly only if the encoder
        // writes its own terminator.
        std::memset(out, '#', sizeof out);
        const auto length = static_cast<int64_t>(std::strlen(v.bytes));
        Base64_EncodeBytes(v.bytes, length, out, sizeof out);
        EXPECT_STREQ(out, v.text);
    }
}

TEST(Base64, AnExactCapacityHasNoRoomForTheTerminator)
{
    char out[8];
    std::memset(out, '#', sizeof out);
    Base64_EncodeBytes("foo", 3, out, 4);
    // Three bytes encode to four characters, which use up the capacity of 4; the fifth byte must
    // still be the fill.
    EXPECT_EQ(std::string(out, 5), "Zm9v#");
}

TEST(Base64, TooSmallACapacityIsReportedAndNothingOverruns)
{
    char out[8];
    std::memset(out, '#', sizeof out);
    // Makes the error arrive as an exception that can be caught here. The flag is global, so it is
    // cleared again before other code runs.
    g_ErrorsThrow = true;
    std::string message;
    try {
        Base64_EncodeBytes("foob", 4, out, 7);
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        // The message has been copied into a string by now, so the value carried by the exception
        // can be released.
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = false;
    EXPECT_EQ(message,
              "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 8, buffer size 7\n");

    ErrorSuppressScope suppressed;
    Base64_EncodeBytes("foob", 4, out, 3);
    EXPECT_TRUE(suppressed.Failed());
    // The array is not refilled between the two calls, so neither may leave encoded text in these
    // four bytes. The explicit length 3 keeps the leading zero in the expected string.
    EXPECT_EQ(std::string(out, 4), std::string("\0##", 3) + "#");
}

TEST(Base64, DecodesTheStandardVectors)
{
    for (const Vector& v : kVectors) {
        char out[16];
        const int64_t stored = Base64_DecodeToMemory(v.text, sizeof out, out, true);
        EXPECT_EQ(stored, static_cast<int64_t>(std::strlen(v.bytes))) << v.text;
        EXPECT_STREQ(out, v.bytes);
        // The length computed from the text alone must match what the decoder stored, terminator
        // not counted.
        EXPECT_EQ(Base64_DecodedLength(v.text), stored) << v.text;
    }
}

TEST(Base64, DecodedLengthLooksAtTheLastGroupOnly)
{
    const struct {
        const char* text;
        int64_t length;
    } cases[] = {
        {"Zm9vY", 3},  // the lone last character brings no byte
        {"Zm9vYm", 4},    {"Zm9vYmF", 5}, {"Zm9vYg==", 4}, {"Zg", 1},
        {"Z", 0},         {"", 0},        {"!!!!Zm9v", 6},  // characters before the last group are not examined
        {"Zm9vZm\n9", 4},                                   // counting stops inside the last group
    };
    // A last group of 2, 3 or 4 characters adds 1, 2 or 3 bytes: "Zm9vYm" is 3 + 1 = 4.
    for (const auto& c : cases) EXPECT_EQ(Base64_DecodedLength(c.text), c.length) << c.text;
}

TEST(Base64, DecodingStopsQuietlyAndClipsToTheCapacity)
{
    const struct {
        const char* text;
        int64_t capacity;
        bool terminate;
        std::string expected;  // the bytes of out, '#' where nothing was written
    } cases[] = {
        {"Zm9v\nYmFy", 8, false, "foo#####"},  // a line break ends the decoding
        {"Zm9v=YmFy", 8, true, std::string("foo\0####", 8)},
        {"Zm9vYg", 8, false, "foob####"},  // a short group gives one byte less than its characters
        {"Zm9vYmFy", 4, false, "foob####"},
        {"Zm9vYmFy", 4, true, "foob####"},                 // whole groups fill the capacity: no terminator
        {"Zm9vYg", 4, true, std::string("foo\0####", 8)},  // the short group leaves room for one
        {"Zm9vYg", 4, false, "foob####"},
        {"", 2, true, std::string("\0#######", 8)},
        {"", 1, true, "########"},
        {"", 8, false, "########"},
    };
    for (const auto& c : cases) {
        char out[8];
        std::memset(out, '#', sizeof out);
        Base64_DecodeToMemory(c.text, c.capacity, out, c.terminate);
        // Compares all eight bytes, so a write past the given capacity shows up too.
        EXPECT_EQ(std::string(out, sizeof out), c.expected) << c.text << " capacity " << c.capacity;
    }
}

TEST(Base64, LongTextsRoundTrip)
{
    std::string bytes;
    // Since 7 is odd, 256 consecutive steps give 256 different byte values, so zero bytes are
    // covered as well.
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7 + 3);
    // For 1000 bytes this is 4 * 334 + 1 = 1337: 334 groups, the last one padded, and the
    // terminator.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    Base64_EncodeBytes(bytes.data(), static_cast<int64_t>(bytes.size()), text.data(),
                       static_cast<int64_t>(text.size()));
    text.resize(std::strlen(text.c_str()));
    ASSERT_EQ(Base64_DecodedLength(text.c_str()), static_cast<int64_t>(bytes.size()));
    std::string decoded(bytes.size(), '\0');
    EXPECT_EQ(Base64_DecodeToMemory(text.c_str(), static_cast<int64_t>(decoded.size()), decoded.data(), false),
              static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(decoded, bytes);
}

}  // namespace
