#include "runner/script/variable_chunk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/code.h"

VariableChunkCounts g_VariableChunkCounts = {0, 0, 0};

namespace {

// Below this the chunk holds no record after the header: no names.
constexpr uint32_t kShortestChunk = 32;
constexpr uint32_t kHeaderBytes = 12;
constexpr uint32_t kRecordBytes = 20;
constexpr uint32_t kOldRecordBytes = 12;
// The low 27 bits of a reference's second word receive the id.
constexpr uint32_t kIdMask = 0x07ffffffu;

[[noreturn]] void UnresolvableVariable(const char* name)
{
    char message[1024];
    std::snprintf(message, sizeof message, "Error on load\nUnable to find variable %s\n", name);
    // Shown, never thrown: nothing could catch it while the file loads.
    Error_Report(message, true, true);
    g_GameDataFatalExit(1);
    std::exit(1);
}

int32_t SignExtend(uint32_t word, int bits)
{
    const uint32_t field = word & ((1u << bits) - 1u);
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((field ^ sign) - sign);
}

// Follows the name's reference chain: the second word of each reference holds
// the distance to the next one in its low `distanceBits` bits and receives the
// id in its low 27, its top 5 bits kept.
// `budget` is what is left of the references the chunk may patch in all: each
// is a word of code, so all the chains together hold no more than the file
// has words.
bool PatchChain(const ChunkView& chunk, const char* name, uint32_t first, uint32_t count, int32_t id, int distanceBits,
                uint64_t* budget)
{
    if (count > *budget) {
        GameData_Fail("Variable %s claims %u references; with the chains before it that is more than the file can hold",
                      name, count);
        return false;
    }
    *budget -= count;
    int64_t reference = first;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t word = 0;
        const bool inFile = reference >= 0 && reference <= chunk.fileSize;
        if (!inFile || !chunk.FileWord(static_cast<uint32_t>(reference) + 4, &word)) {
            GameData_Fail("A reference to variable %s at offset %lld lies outside the file", name,
                          static_cast<long long>(reference));
            return false;
        }
        const uint32_t patched = (word & ~kIdMask) | (static_cast<uint32_t>(id) & kIdMask);
        std::memcpy(const_cast<uint8_t*>(chunk.file) + reference + 4, &patched, 4);
        reference += SignExtend(word, distanceBits);
    }
    return true;
}

const char* RecordName(const ChunkView& chunk, uint32_t nameOffset, uint32_t record)
{
    const char* name = chunk.Text(nameOffset);
    if (name == nullptr) GameData_Fail("Variable name %u at offset %u lies outside the file", record, nameOffset);
    return name;
}

bool ReadCounts(const ChunkView& chunk)
{
    uint32_t words[3] = {};
    for (uint32_t i = 0; i < 3; ++i) chunk.Word(4 * i, &words[i]);
    for (uint32_t word : words) {
        if (word > 0x7fffffffu) {
            GameData_Fail("The variable chunk's header counts (%u, %u, %u) are out of range", words[0], words[1],
                          words[2]);
            return false;
        }
    }
    g_VariableChunkCounts.instanceCount = static_cast<int32_t>(words[0]);
    g_VariableChunkCounts.localCount = words[1] != 0 ? static_cast<int32_t>(words[1]) : 2;
    g_VariableChunkCounts.thirdCount = static_cast<int32_t>(words[2]);
    return true;
}

bool LoadNewFormat(const ChunkView& chunk)
{
    if (!ReadCounts(chunk)) return false;
    const uint32_t records = (chunk.length - kHeaderBytes + kRecordBytes - 1) / kRecordBytes;
    // The header's count only sizes the tables: a corrupt one must not size an allocation.
    const auto hint = static_cast<uint32_t>(g_VariableChunkCounts.instanceCount);
    Variable_InitNameTables(static_cast<int32_t>(hint < records ? hint : records), static_cast<int32_t>(records));
    g_DefaultSlotCount = g_VariableChunkCounts.localCount;

    uint64_t budget = chunk.fileSize / 4;
    uint32_t record = 0;
    for (uint32_t at = kHeaderBytes; chunk.HasBytes(at, kRecordBytes); at += kRecordBytes, ++record) {
        uint32_t nameOffset = 0;
        uint32_t count = 0;
        uint32_t first = 0;
        chunk.Word(at, &nameOffset);
        if (nameOffset == 0) break;
        chunk.Word(at + 12, &count);
        chunk.Word(at + 16, &first);
        const char* name = RecordName(chunk, nameOffset, record);
        if (name == nullptr) return false;
        const int32_t id = Variable_ResolveName(name);
        if (id < 0) UnresolvableVariable(name);
        if (!PatchChain(chunk, name, first, count, id, 28, &budget)) return false;
    }
    return true;
}

bool LoadOldFormat(const ChunkView& chunk)
{
    const uint32_t records = chunk.length / kOldRecordBytes;
    uint64_t budget = chunk.fileSize / 4;
    for (uint32_t record = 0; record < records; ++record) {
        const uint32_t at = record * kOldRecordBytes;
        uint32_t nameOffset = 0;
        uint32_t count = 0;
        uint32_t first = 0;
        chunk.Word(at, &nameOffset);
        chunk.Word(at + 4, &count);
        chunk.Word(at + 8, &first);
        const char* name = RecordName(chunk, nameOffset, record);
        if (name == nullptr) return false;
        const int32_t id = Variable_GlobalIdByName(name);
        if (id < 0) UnresolvableVariable(name);
        if (!PatchChain(chunk, name, first, count, id, 29, &budget)) return false;
    }
    return true;
}

}  // namespace

bool VARI_Load(const ChunkView& chunk)
{
    if (chunk.length < kShortestChunk) {
        Variable_InitNameTables(0, 0);
        return true;
    }
    g_VariableChunkCounts = VariableChunkCounts{0, 0, 0};
    return g_GameHeader.formatVersion >= 15 ? LoadNewFormat(chunk) : LoadOldFormat(chunk);
}
