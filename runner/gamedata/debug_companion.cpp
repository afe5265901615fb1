/*
 * Takes over one loaded block, walks its tagged chunks once and records in g_DebugCompanion where
 * the wanted ones lie, as offsets from the start of the block. Text lookups then follow those
 * offsets, from entry to string index to text, without copying. The returned text therefore lasts
 * only until the next DebugCompanion_Take or DebugCompanion_Forget.
 */
#include "runner/gamedata/debug_companion.h"

#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"

DebugCompanion g_DebugCompanion;

namespace {

// Copies the bytes because the offset need not be aligned; the caller must have checked that four
// bytes are there.
uint32_t Word(const uint8_t* data, uint32_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, data + at, 4);
    return word;
}

// True when `count` words starting at `at` end within [at, end).
bool WordsFit(uint32_t at, uint32_t count, uint32_t end)
{
    // Dividing the room avoids overflow: a count of 0x40000001 times 4 would wrap to 4 and seem to
    // fit.
    return at <= end && count <= (end - at) / 4;
}

// The chunk is a count, that many entries, a second count and that many string offsets. With a
// count of 3 at 100, the entries start at 104, the second count is at 116 and the offsets start at
// 120.
void KeepDebugInfo(DebugCompanion& companion, uint32_t at, uint32_t end)
{
    if (!WordsFit(at, 1, end)) return;
    const uint32_t count = Word(companion.data, at);
    const uint32_t entries = at + 4;
    if (!WordsFit(entries, count, end) || !WordsFit(entries + count * 4, 1, end)) return;
    const uint32_t countAt = entries + count * 4;
    const uint32_t strings = Word(companion.data, countAt);
    if (!WordsFit(countAt + 4, strings, end)) return;
    // Set only after the last check, so a chunk that fails leaves the fields as they were.
    companion.entryCount = count;
    companion.entries = entries;
    companion.stringCount = strings;
    companion.stringOffsets = countAt + 4;
}

}  // namespace

void DebugCompanion_Forget()
{
    MM_Free(g_DebugCompanion.data);
    // With the counts back at 0, a lookup returns null before it reads the block.
    g_DebugCompanion = DebugCompanion{};
}

void DebugCompanion_Take(uint8_t* data, uint32_t size)
{
    // The old block is freed first, so data must not be the block already held.
    DebugCompanion_Forget();
    DebugCompanion& companion = g_DebugCompanion;
    companion.data = data;
    companion.size = size;
    // The size word leaves out the 8-byte header: a 100-byte file must hold 92. On a mismatch the
    // block is kept but no chunk is listed.
    if (data == nullptr || size < 8 || Word(data, 4) != size - 8) return;
    for (uint32_t position = 8; size - position >= 8;) {
        char tag[5] = {};
        std::memcpy(tag, data + position, 4);
        const uint32_t length = Word(data, position + 4);
        g_StartupConsole->Output("Process Chunk: %s   %d\n", tag, static_cast<int32_t>(length));
        // Comparing with the bytes left keeps position within size, so the subtractions cannot
        // wrap. Chunks already recorded stay.
        if (length > size - position - 8) break;
        const uint32_t at = position + 8;
        const uint32_t end = at + length;
        if (std::memcmp(tag, "DBGI", 4) == 0) {
            KeepDebugInfo(companion, at, end);
        } else if (std::memcmp(tag, "SCPT", 4) == 0) {
            companion.scripts = at;
        } else if (std::memcmp(tag, "INST", 4) == 0 && WordsFit(at, 1, end)) {
            companion.instanceCount = Word(data, at);
            companion.instances = at + 4;
        }
        position = end;
    }
}

const char* GameData_GetStringByIndex(int32_t index)
{
    const DebugCompanion& companion = g_DebugCompanion;
    if (index < 0 || static_cast<uint32_t>(index) >= companion.entryCount) return nullptr;
    // KeepDebugInfo checked that all entries lie in the block, so the index test is enough for
    // this read.
    const uint32_t string = Word(companion.data, companion.entries + static_cast<uint32_t>(index) * 4);
    if (string >= companion.stringCount) return nullptr;
    const uint32_t offset = Word(companion.data, companion.stringOffsets + string * 4);
    // The block ends in a terminator, so any offset inside it reads a whole text.
    if (offset == 0 || offset >= companion.size) return nullptr;
    return reinterpret_cast<const char*>(companion.data + offset);
}
