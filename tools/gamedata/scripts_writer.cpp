/*
 * Writes the script table and the list of global initialisation code into two separate chunks. The
 * script table reserves its offset slots first and patches each one as its entry is appended.
 */
#include "tools/gamedata/scripts_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

ChunkBuilder& WriteScripts(GameDataWriter& writer, const std::vector<std::optional<ScriptDescription>>& scripts)
{
    ChunkBuilder& chunk = writer.AddChunk("SCPT");
    chunk.U32(static_cast<uint32_t>(scripts.size()));
    const uint32_t entrySlots = chunk.Size();
    chunk.Pad(4 * scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        // Skipping an entry but not its slot keeps the later scripts at their own indexes.
        if (!scripts[i]) continue;
        chunk.PatchLabelRef(entrySlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(scripts[i]->name);
        chunk.U32(scripts[i]->codeIndex);
    }
    return chunk;
}

void WriteGlobalInits(GameDataWriter& writer, const std::vector<uint32_t>& codeIndexes)
{
    ChunkBuilder& chunk = writer.AddChunk("GLOB");
    chunk.U32(static_cast<uint32_t>(codeIndexes.size()));
    // The indexes go out in the order given, with no offsets between.
    for (uint32_t codeIndex : codeIndexes) chunk.U32(codeIndex);
}

}  // namespace gamedata
