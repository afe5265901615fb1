/*
 * Lays out animation curves as game-data records. The chunk writer puts down a table of offset
 * slots first, then appends each curve that is present and points its slot at the record. The
 * record writer only appends to the chunk it is handed, so the same form can go inside another
 * record.
 */
#include "tools/gamedata/animcurves_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

void WriteAnimCurveRecord(ChunkBuilder& chunk, const AnimCurveDescription& curve, bool withName)
{
    if (withName) chunk.StringRef(curve.name);
    chunk.U32(0);
    chunk.U32(static_cast<uint32_t>(curve.channels.size()));
    for (const CurveChannelDescription& channel : curve.channels) {
        chunk.StringRef(channel.name);
        chunk.U32(channel.type);
        chunk.U32(channel.iterations);
        chunk.U32(static_cast<uint32_t>(channel.points.size()));
        for (const CurvePointDescription& point : channel.points) {
            chunk.F32(point.x);
            chunk.F32(point.value);
            chunk.F32(point.inDx);
            chunk.F32(point.inDy);
            chunk.F32(point.outDx);
            chunk.F32(point.outDy);
        }
    }
}

void WriteAnimCurves(GameDataWriter& writer, const std::vector<std::optional<AnimCurveDescription>>& curves)
{
    ChunkBuilder& chunk = writer.AddChunk("ACRV");
    chunk.U32(1);
    chunk.U32(static_cast<uint32_t>(curves.size()));
    const uint32_t recordSlots = chunk.Size();
    chunk.Pad(4 * curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        if (!curves[i]) continue;
        // Here() is taken before the record is appended, so the slot names its first word. The
        // table starts at byte 8, which puts slot 2 at 16.
        chunk.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        WriteAnimCurveRecord(chunk, *curves[i], true);
    }
}

}  // namespace gamedata
