// Hash functions of the runner's maps and small integer helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The published MurmurHash3 x86 32-bit hash; 4-byte blocks are read little-endian.
uint32_t MurmurHash3_x86_32(const void* bytes, size_t length, uint32_t seed);

// Key hash and key test of the text-keyed maps: the bytes before the terminator, seed 0.
inline uint32_t Hash_CString(const char* text) { return MurmurHash3_x86_32(text, std::strlen(text), 0); }
inline bool Hash_CStringEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Integer keys of maps other than struct members.
inline uint32_t Hash_Int32(int32_t key) { return static_cast<uint32_t>(key) * 0x9E3779B1u + 1u; }
inline bool Hash_KeysEqualInt(int32_t a, int32_t b) { return a == b; }

// Pointer keys of the object sets and the collector's remembered sets.
inline uint32_t Hash_ObjectPointer(const void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) >> 6) * 7u + 1u;
}
// Pointer keys of script references and bytecode line maps.
inline uint32_t Hash_Pointer(const void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) >> 8) + 1u;
}
inline bool Hash_KeysEqual(const void* a, const void* b) { return a == b; }

// 64-bit keys such as an object's event key (event type high, subtype low);
// the top 31 bits of the product, plus one so that no key hashes to 0.
inline uint32_t Hash_Int64(uint64_t key) { return static_cast<uint32_t>((key * 0x9e3779b97f4a7c55ull) >> 33) + 1u; }

// The smallest power of two that is at least v; 0 for 0 and for values above 0x80000000.
inline uint32_t Support_NextPow2(uint32_t v)
{
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
