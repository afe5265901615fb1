/*
 * Writes the path chunk in one pass, reserving an offset slot per path and patching it when that
 * path's record is appended.
 */
#include "tools/gamedata/paths_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

void WritePaths(GameDataWriter& writer, const std::vector<std::optional<PathDescription>>& paths)
{
    ChunkBuilder& chunk = writer.AddChunk("PATH");
    chunk.U32(static_cast<uint32_t>(paths.size()));
    const uint32_t slots = chunk.Size();
    chunk.Pad(4 * paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        // An empty slot keeps its 0 offset and its place, so later paths keep their indexes.
        if (!paths[i]) continue;
        const PathDescription& path = *paths[i];
        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(path.name);
        chunk.U32(path.kind);
        chunk.U32(path.closed ? 1 : 0);
        chunk.U32(path.precision);
        // Five words precede the points, so a path with 2 points takes 44 bytes.
        chunk.U32(static_cast<uint32_t>(path.points.size()));
        for (const PathPointDescription& point : path.points) {
            chunk.F32(point.x);
            chunk.F32(point.y);
            chunk.F32(point.speed);
        }
    }
}

}  // namespace gamedata
