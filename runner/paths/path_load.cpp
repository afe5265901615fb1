// The PATH chunk of the game-data file. Every count and offset is checked
// against the chunk and the file before use: a bad record leaves its slot
// empty, a bad slot count leaves the table empty, and the load goes on.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/paths/path.h"
#include "runner/paths/path_table.h"

namespace {

constexpr uint32_t kRecordWords = 5;  // name, kind, closed, precision, point count
constexpr uint32_t kPointBytes = 12;

// The slot's path, or false (after a console line) when the record does not fit the file.
bool ReadRecord(const ChunkView& chunk, uint32_t slot, uint32_t offset, PathSlot* out)
{
    uint32_t words[kRecordWords];
    for (uint32_t i = 0; i < kRecordWords; ++i) {
        if (offset > UINT32_MAX - 4 * kRecordWords || !chunk.FileWord(offset + 4 * i, &words[i])) {
            g_DebugConsole->Output("PATH: path %u at offset %u lies outside the file; left empty\n", slot, offset);
            return false;
        }
    }
    const char* name = chunk.Text(words[0]);
    if (name == nullptr) {
        g_DebugConsole->Output("PATH: path %u has no name inside the file; left empty\n", slot);
        return false;
    }
    const uint64_t pointsStart = uint64_t{offset} + 4 * kRecordWords;
    const uint64_t pointsBytes = uint64_t{words[4]} * kPointBytes;
    if (words[4] > INT32_MAX || pointsStart + pointsBytes > chunk.fileSize) {
        g_DebugConsole->Output("PATH: the %u points of path %u run past the end of the file; left empty\n", words[4],
                               slot);
        return false;
    }
    const auto count = static_cast<int32_t>(words[4]);
    std::vector<PathPoint> points(static_cast<size_t>(count));
    if (count > 0) std::memcpy(points.data(), chunk.file + pointsStart, static_cast<size_t>(pointsBytes));
    out->path = std::make_unique<CPath>();
    out->path->Load(static_cast<int32_t>(words[1]), words[2] != 0, static_cast<int32_t>(words[3]), points.data(),
                    count);
    out->name = std::make_unique<std::string>(name);
    return true;
}

}  // namespace

bool Path_Load(const ChunkView& chunk)
{
    std::vector<PathSlot>& slots = PathTable_Slots();
    uint32_t count = 0;
    if (!chunk.Word(0, &count) || 4 + uint64_t{count} * 4 > chunk.length) {
        g_DebugConsole->Output("PATH: the chunk is too short for its %u paths; no paths read\n", count);
        return true;
    }
    std::vector<PathSlot>().swap(slots);
    slots.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        if (offset == 0) continue;
        ReadRecord(chunk, i, offset, &slots[i]);
    }
    return true;
}
