/*
 * Runs bytes through Nettle's MD5: MD5_Init, then MD5_Update for each piece in order, then
 * MD5_Final, whose digest stays in the context for MD5_Hex.
 */
#include "runner/encoding/md5.h"

#include <cstdio>

void MD5_Init(MD5Context* context)
{
    md5_init(&context->engine);
    for (uint8_t& byte : context->digest) byte = 0;
}

void MD5_Update(MD5Context* context, const void* bytes, int64_t length)
{
    if (length < 1 || bytes == nullptr) return;
    md5_update(&context->engine, static_cast<size_t>(length), static_cast<const uint8_t*>(bytes));
}

void MD5_Final(MD5Context* context) { md5_digest(&context->engine, MD5_DIGEST_SIZE, context->digest); }

void MD5_Hex(const MD5Context* context, char out[33])
{
    for (int i = 0; i < MD5_DIGEST_SIZE; ++i) std::snprintf(out + 2 * i, 3, "%02x", context->digest[i]);
}

void MD5_Transform(uint32_t state[4], const uint32_t words[16])
{
    uint8_t block[MD5_BLOCK_SIZE];
    for (int i = 0; i < 16; ++i) {
        // Lowest byte first, the order in which MD5 reads its words: 0x04030201 becomes the bytes
        // 01 02 03 04.
        for (int b = 0; b < 4; ++b) block[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    }
    nettle_md5_compress(state, block);
}
