// SHA-1 digests (RFC 3174), with that RFC's context: feeding a finished
// context, or more than 2^64 - 1 bits, corrupts it, and a corrupted context
// has no result. The digest is the five state words, most significant byte
// first.
#pragma once

#include <cstdint>

struct SHA1Context {
    uint32_t state[5];
    uint32_t lengthLow;  // message length in bits
    uint32_t lengthHigh;
    int32_t blockIndex;
    uint8_t block[64];
    int32_t computed;
    int32_t corrupted;
};

void SHA1_Reset(SHA1Context* context);
void SHA1_Input(SHA1Context* context, const void* bytes, int64_t length);
// 1 once the state holds the digest, 0 for a corrupted context.
int32_t SHA1_Result(SHA1Context* context);
// Compresses the full block into the state and empties the block.
void SHA1_ProcessBlock(SHA1Context* context);
// The digest as 20 bytes, most significant byte of each word first.
void SHA1_DigestBytes(const SHA1Context* context, uint8_t out[20]);
// The digest as 40 lowercase hex digits (the five state words) and a zero.
void SHA1_Hex(const SHA1Context* context, char out[41]);
