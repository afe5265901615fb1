/*
 * Collects message bytes in a 64-byte block and has nettle compress each full block into five
 * state words. A context goes through SHA1_Reset, any number of SHA1_Input calls, then
 * SHA1_Result, which pads and compresses the tail. SHA1_DigestBytes and SHA1_Hex read the state
 * words as they stand, so they give the digest only after SHA1_Result has returned 1.
 */
#include "runner/encoding/sha1.h"

#include <cstdio>
#include <nettle/sha1.h>

namespace {

constexpr int32_t kBlockSize = 64;
constexpr int32_t kLengthOffset = 56;  // where the bit length goes in the last block

// Writes the length high word first, most significant byte first: a 3-byte message puts 24 in
// block[63] and 0 in the seven bytes before it.
void PutLength(SHA1Context* context)
{
    const uint32_t words[2] = {context->lengthHigh, context->lengthLow};
    for (int w = 0; w < 2; ++w) {
        for (int b = 0; b < 4; ++b)
            context->block[kLengthOffset + w * 4 + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
    }
}

void Pad(SHA1Context* context)
{
    // There is always room for this byte, since SHA1_Input compresses a block as soon as it fills.
    context->block[context->blockIndex++] = 0x80;
    // With 55 bytes pending the index is now 56 and the length still fits; with 56 it is 57, so
    // the length needs a second block.
    if (context->blockIndex > kLengthOffset) {
        while (context->blockIndex < kBlockSize) context->block[context->blockIndex++] = 0;
        SHA1_ProcessBlock(context);
    }
    while (context->blockIndex < kLengthOffset) context->block[context->blockIndex++] = 0;
    PutLength(context);
    SHA1_ProcessBlock(context);
}

}  // namespace

void SHA1_Reset(SHA1Context* context)
{
    *context = SHA1Context{};
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->state[4] = 0xC3D2E1F0u;
}

void SHA1_Input(SHA1Context* context, const void* bytes, int64_t length)
{
    if (length < 1) return;
    // After SHA1_Result the state includes the padding, so more bytes cannot extend the message.
    if (context->computed != 0 || context->corrupted != 0) {
        context->corrupted = 1;
        return;
    }
    const auto* in = static_cast<const uint8_t*>(bytes);
    for (int64_t i = 0; i < length; ++i) {
        context->block[context->blockIndex++] = in[i];
        context->lengthLow += 8;
        // The low word grows in steps of 8, so it wraps to exactly 0 and the carry is not missed.
        if (context->lengthLow == 0 && ++context->lengthHigh == 0) {
            context->corrupted = 1;
            return;
        }
        if (context->blockIndex == kBlockSize) SHA1_ProcessBlock(context);
    }
}

int32_t SHA1_Result(SHA1Context* context)
{
    if (context->corrupted != 0) return 0;
    // A repeated call skips the padding, which would change the digest.
    if (context->computed == 0) {
        Pad(context);
        // The message does not stay in the context once digested.
        for (uint8_t& byte : context->block) byte = 0;
        context->computed = 1;
    }
    return 1;
}

void SHA1_ProcessBlock(SHA1Context* context)
{
    nettle_sha1_compress(context->state, context->block);
    context->blockIndex = 0;
}

void SHA1_DigestBytes(const SHA1Context* context, uint8_t out[20])
{
    for (int w = 0; w < 5; ++w) {
        for (int b = 0; b < 4; ++b) out[w * 4 + b] = static_cast<uint8_t>(context->state[w] >> (24 - 8 * b));
    }
}

void SHA1_Hex(const SHA1Context* context, char out[41])
{
    // Each call writes eight digits and a zero; the next word overwrites that zero, and the last
    // one lands in out[40].
    for (int w = 0; w < 5; ++w) std::snprintf(out + 8 * w, 9, "%08x", context->state[w]);
}
