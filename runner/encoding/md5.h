// MD5 digests (RFC 1321). The caller owns the context; the digest stays in it
// after MD5_Final.
#pragma once

#include <cstdint>
#include <nettle/md5.h>

struct MD5Context {
    md5_ctx engine;
    uint8_t digest[MD5_DIGEST_SIZE];
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, int64_t length);
// Fills context->digest; the context must be initialised again before reuse.
void MD5_Final(MD5Context* context);
// The finished digest as 32 lowercase hex digits and a zero.
void MD5_Hex(const MD5Context* context, char out[33]);
// One compression of a 64-byte block given as 16 little-endian words.
void MD5_Transform(uint32_t state[4], const uint32_t words[16]);
