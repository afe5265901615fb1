// The ACRV chunk: a word not examined, the curve count, then the file offset
// of each curve record. A record: its name's offset, a word not examined, the
// channel count and the channels; a channel: its name's offset, type,
// iterations, point count and the points of six floats each.
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/sequence/animcurve.h"

namespace {

// Six floats of 4 bytes each. It must match the six words ReadChannel takes per point, or its room
// check would accept the wrong number of points.
constexpr uint32_t kPointBytes = 24;
// The four words before the points, 4 * 4 bytes, which is also the least a channel can occupy.
constexpr uint32_t kChannelHeaderBytes = 16;

bool ReadWord(const ChunkView& chunk, uint32_t* cursor, uint32_t* out)
{
    // The cursor is an offset in the file, not in the chunk, and moves only after a successful
    // read.
    if (!chunk.FileWord(*cursor, out)) return false;
    *cursor += 4;
    return true;
}

// Reinterprets the bits instead of converting the number: the word 0x3F800000 becomes 1.0, where a
// cast would give 1065353216.0.
float AsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// How many records of `size` bytes can still follow the cursor.
uint32_t RoomFor(const ChunkView& chunk, uint32_t cursor, uint32_t size)
{
    // A cursor beyond the end gives 0 instead of wrapping the unsigned subtraction. With 100 bytes
    // in the file, the cursor at 40 and 24-byte records, 60 / 24 leaves room for 2.
    return cursor <= chunk.fileSize ? (chunk.fileSize - cursor) / size : 0;
}

CAnimCurveChannel* ReadChannel(const ChunkView& chunk, uint32_t* cursor)
{
    uint32_t nameOffset, type, iterations, pointCount;
    if (!ReadWord(chunk, cursor, &nameOffset) || !ReadWord(chunk, cursor, &type) ||
        !ReadWord(chunk, cursor, &iterations) || !ReadWord(chunk, cursor, &pointCount))
        return nullptr;
    // Tested before anything is allocated, so a damaged count cannot demand a huge array and the
    // null return leaves nothing to free. It also covers the point loop, which does not look at
    // the results of its reads.
    if (pointCount > RoomFor(chunk, *cursor, kPointBytes)) return nullptr;
    auto* channel = new CAnimCurveChannel();
    channel->m_pName = String_Duplicate(chunk.Text(nameOffset));
    channel->m_type = static_cast<int32_t>(type);
    channel->m_iterations = static_cast<int32_t>(iterations);
    auto** points = static_cast<CCurvePoint**>(MM_AllocClear(sizeof(CCurvePoint*) * (pointCount > 0 ? pointCount : 1)));
    for (uint32_t i = 0; i < pointCount; ++i) {
        uint32_t words[6];
        for (uint32_t& word : words) ReadWord(chunk, cursor, &word);
        auto* point = new CCurvePoint();
        point->m_x = AsFloat(words[0]);
        point->m_value = AsFloat(words[1]);
        point->m_inDx = AsFloat(words[2]);
        point->m_inDy = AsFloat(words[3]);
        point->m_outDx = AsFloat(words[4]);
        point->m_outDy = AsFloat(words[5]);
        point->MarkDirty();
        points[i] = point;
    }
    channel->SetPoints(points, static_cast<int32_t>(pointCount));
    channel->MarkDirty();
    return channel;
}

}  // namespace

bool AnimCurve_ReadRecord(const ChunkView& chunk, uint32_t* cursor, CAnimCurve* curve, bool withName)
{
    // With withName false the record has no name word: reading starts at the unexamined word and
    // the curve keeps the name it has.
    uint32_t nameOffset = 0, unused, channelCount;
    if (withName && !ReadWord(chunk, cursor, &nameOffset)) return false;
    if (!ReadWord(chunk, cursor, &unused) || !ReadWord(chunk, cursor, &channelCount)) return false;
    // Only an upper bound, since channels also carry points; each ReadChannel call checks its own
    // size.
    if (channelCount > RoomFor(chunk, *cursor, kChannelHeaderBytes)) return false;
    if (withName) String_Replace(&curve->m_pName, chunk.Text(nameOffset));
    auto** channels = static_cast<CAnimCurveChannel**>(
        MM_AllocClear(sizeof(CAnimCurveChannel*) * (channelCount > 0 ? channelCount : 1)));
    bool whole = true;
    uint32_t read = 0;
    for (; read < channelCount; ++read) {
        CAnimCurveChannel* channel = ReadChannel(chunk, cursor);
        if (channel == nullptr) {
            whole = false;
            break;
        }
        channels[read] = channel;
    }
    // Also reached after a failed channel. The count is the number actually read, so the curve
    // never counts an empty slot; the false result tells the caller that the record was cut short.
    curve->SetChannels(channels, static_cast<int32_t>(read));
    curve->MarkDirty();
    return whole;
}

bool ACRV_Load(const ChunkView& chunk)
{
    if (chunk.length == 0) return true;
    uint32_t count = 0;
    // The offsets start after 8 bytes and take 4 each, so a chunk of 20 bytes holds at most (20 -
    // 8) / 4 = 3 curves.
    if (!chunk.Word(4, &count) || count > (chunk.length - 8) / 4) {
        g_DebugConsole->Output("ACRV: the curve count does not fit in the chunk; no curves read\n");
        return true;
    }
    const int32_t base = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(8 + 4 * i, &offset);
        // A record offset of 0 names no record: its slot stays empty.
        if (offset == 0) continue;
        // The position in the chunk decides the table slot, so skipped or damaged records do not
        // shift the numbers of later curves.
        CAnimCurve* curve = AnimCurve_CreateAt(&g_AnimCurveTable, base + static_cast<int32_t>(i));
        if (curve == nullptr) continue;
        uint32_t cursor = offset;
        if (!AnimCurve_ReadRecord(chunk, &cursor, curve, true)) {
            g_DebugConsole->Output("ACRV: curve %u runs past the end of the file; it is left out\n", i);
            // The curve was entered in the table before its record was read, so a partly read one
            // has to be taken out again.
            AnimCurve_Remove(&g_AnimCurveTable, curve);
            continue;
        }
        curve->m_fromGameData = 1;
    }
    return true;
}
