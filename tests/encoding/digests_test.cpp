/*
 * Compares the runner's CRC32, MD5 and SHA-1 with known results, and SHA-1 also with nettle as a
 * reference. The helpers take a message through the whole sequence of a context, from initialising
 * and feeding to finishing, and return the digest as hex text. Further tests cover what plain
 * vectors miss: input cut into pieces, padding near block ends, a bare MD5 block transform, and
 * SHA-1 contexts that must refuse to give a result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nettle/sha1.h>
#include <string>
#include <vector>

#include "runner/core/checksums.h"
#include "runner/encoding/md5.h"
#include "runner/encoding/sha1.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    // Room for two hex digits and the terminator that snprintf adds.
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Feeds the message in slices of at most piece bytes, the last one shorter if need be. The piece
// must be above zero or the loop would not advance; an empty message goes straight to the final
// step.
std::string Md5Of(const std::string& message, size_t piece)
{
    MD5Context context;
    MD5_Init(&context);
    for (size_t at = 0; at < message.size(); at += piece)
        MD5_Update(&context, message.data() + at, static_cast<int64_t>(std::min(piece, message.size() - at)));
    MD5_Final(&context);
    return Hex(context.digest, sizeof context.digest);
}

std::string Sha1Of(const std::string& message, int repeat = 1)
{
    SHA1Context context;
    SHA1_Reset(&context);
    for (int i = 0; i < repeat; ++i) SHA1_Input(&context, message.data(), static_cast<int64_t>(message.size()));
    // The digest is read only after this call, which finishes the padding and returns 1 on
    // success.
    EXPECT_EQ(SHA1_Result(&context), 1);
    uint8_t digest[20];
    SHA1_DigestBytes(&context, digest);
    return Hex(digest, sizeof digest);
}

TEST(Crc32, ComplementOfTheUsualCrc)
{
    // The table is built here so that this test does not depend on another one having run first.
    CRC32_InitTable();
    EXPECT_EQ(CRC32_Buffer("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_String("abc"), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_Buffer("123456789", 9), ~0xCBF43926u);  // the usual check value, complemented
    // Zero or negative lengths, empty text and null all count as no input: the usual CRC of
    // nothing is 0, and its complement has all bits set.
    EXPECT_EQ(CRC32_Buffer("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer("abc", -1), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
}

TEST(Md5, KnownVectorsWholeAndInPieces)
{
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Of(c.message, 1000), c.digest) << c.message;
        // Pieces of 7 do not divide the 64-byte block, so in the 80-character message the piece
        // covering bytes 63 to 69 straddles the block end. The 1000 above passes the same message
        // in one call.
        EXPECT_EQ(Md5Of(c.message, 7), c.digest) << c.message;
    }
}

TEST(Md5, TransformTakesLittleEndianWords)
{
    // The padded block of the empty message: 0x80, then zeros (length 0).
    uint32_t words[16] = {0x80};
    // The standard starting words of MD5. The transform updates them in place, and as the padded
    // message is a single block, the result is already the digest.
    uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    MD5_Transform(state, words);
    uint8_t digest[16];
    // Takes the lowest byte of a word first: digest byte 5 is state[1] shifted right by 8.
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
    EXPECT_EQ(Hex(digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Sha1, KnownVectors)
{
    EXPECT_EQ(Sha1Of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // 56 bytes leave no room in the first block for the 0x80 byte and the 8-byte length, so the
    // padding runs into a second block.
    EXPECT_EQ(Sha1Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million separate one-byte inputs, while the next case feeds ten full 64-byte blocks.
    EXPECT_EQ(Sha1Of("a", 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1Of("0123456701234567012345670123456701234567012345670123456701234567", 10),
              "dea356a2cddd90c7a7ecedc5ebb563934f460452");
}

// Padding is ours: every length around the block boundaries, against the
// library's own one-shot digest.
TEST(Sha1, PaddingAtEveryLengthAroundTheBlockEnd)
{
    std::string message;
    // The range includes 55 and 56, where the padding stops fitting into one block (55 + 1 + 8 =
    // 64), and 119 and 120, where the same happens one block later.
    for (int length = 0; length <= 130; ++length) {
        sha1_ctx reference;
        sha1_init(&reference);
        sha1_update(&reference, message.size(), reinterpret_cast<const uint8_t*>(message.data()));
        uint8_t expected[SHA1_DIGEST_SIZE];
        sha1_digest(&reference, sizeof expected, expected);
        EXPECT_EQ(Sha1Of(message), Hex(expected, sizeof expected)) << "length " << length;
        message += static_cast<char>('a' + length % 26);
    }
}

TEST(Sha1, CorruptedContexts)
{
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, "abc", 3);
    ASSERT_EQ(SHA1_Result(&context), 1);
    EXPECT_EQ(SHA1_Result(&context), 1);  // computed once, answered again
    SHA1_Input(&context, "", 0);          // nothing to feed: no harm done
    EXPECT_EQ(SHA1_Result(&context), 1);
    // Feeding real data after the result has been computed marks the context as corrupted, and
    // from then on no result is given.
    SHA1_Input(&context, "d", 1);
    EXPECT_EQ(context.corrupted, 1);
    EXPECT_EQ(SHA1_Result(&context), 0);

    // A message of 2^64 bits cannot have its length written.
    SHA1_Reset(&context);
    // The two words together hold the length in bits, set directly to 2^64 - 8. One more byte adds
    // 8 bits and overflows the count, a state that could not be reached here by feeding data.
    context.lengthLow = 0xFFFFFFF8u;
    context.lengthHigh = 0xFFFFFFFFu;
    SHA1_Input(&context, "x", 1);
    EXPECT_EQ(SHA1_Result(&context), 0);
}

}  // namespace
