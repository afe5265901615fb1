/*
 * Turns one index of a chunk into a filled VMCodeEntry, copying no bytecode: the pointers it hands
 * out lead into the file itself. The index picks a file offset from the chunk's table, and the six
 * words there are read and checked before the fields are set. On a false return the entry may be
 * partly filled, so callers must go by the result.
 */
#include "runner/bytecode/vm_code_entry.h"

#include "runner/gamedata/chunk_view.h"

namespace {

// A file offset relative to a word of the file, checked against the file.
bool Relative(const ChunkView& chunk, uint32_t at, uint32_t* out)
{
    uint32_t word = 0;
    if (!chunk.FileWord(at, &word)) return false;
    // The word is signed and the sum is 64-bit, so it can't wrap: at 100, a word of 0xfffffff0
    // gives 84.
    const int64_t target = static_cast<int64_t>(at) + static_cast<int32_t>(word);
    if (target < 0 || target > chunk.fileSize) return false;
    *out = static_cast<uint32_t>(target);
    return true;
}

}  // namespace

bool VM_ReadCodeEntry(const ChunkView& chunk, uint32_t index, VMCodeEntry* out)
{
    uint32_t count = 0;
    uint32_t entry = 0;
    if (!chunk.Word(0, &count) || index >= count || !chunk.Word(4 + 4 * index, &entry)) return false;
    uint32_t nameAt = 0;
    uint32_t length = 0;
    uint32_t counts = 0;
    uint32_t entryOffset = 0;
    uint32_t start = 0;
    uint32_t lineWord = 0;
    if (!chunk.FileWord(entry, &nameAt) || !chunk.FileWord(entry + 4, &length) || !chunk.FileWord(entry + 8, &counts) ||
        !Relative(chunk, entry + 12, &start) || !chunk.FileWord(entry + 16, &entryOffset) ||
        !chunk.FileWord(entry + 20, &lineWord))
        return false;
    // Relative kept start within the file, so the subtraction can't wrap. The size cap lets length
    // fit an int32_t.
    if (length > chunk.fileSize - start || length > 0x7ffffffc || (length & 3) != 0 || entryOffset > length ||
        (entryOffset & 3) != 0)
        return false;
    auto* file = const_cast<uint8_t*>(chunk.file);
    out->name = chunk.Text(nameAt);
    out->bytecode = file + start;
    out->size = static_cast<int32_t>(length);
    // Two counts share one word: 0x00020005 gives 5 locals and an argument word of 2.
    out->localsCount = static_cast<int32_t>(counts & 0xffff);
    out->argumentWord = static_cast<int32_t>(counts >> 16);
    out->entryOffset = static_cast<int32_t>(entryOffset);
    out->linePairs = nullptr;
    out->linePairBytes = 0;
    if (lineWord == 0) return true;
    uint32_t record = 0;
    uint32_t words = 0;
    if (!Relative(chunk, entry + 20, &record) || !chunk.FileWord(record, &words)) return false;
    // The count is in words and must be even, as they form pairs; 6 words give 24 bytes.
    if ((words & 1) != 0 || words > (chunk.fileSize - record - 4) / 4) return false;
    out->linePairs = file + record + 4;
    out->linePairBytes = static_cast<int32_t>(words * 4);
    return true;
}
