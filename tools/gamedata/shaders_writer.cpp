/*
 * Writes the shader chunk as a slot table followed by the entries, patching each slot when its
 * entry begins. Names, shader texts and attribute names are stored as string references.
 */
#include "tools/gamedata/shaders_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

ChunkBuilder& WriteShaders(GameDataWriter& writer, const std::vector<std::optional<ShaderDescription>>& shaders)
{
    ChunkBuilder& chunk = writer.AddChunk("SHDR");
    chunk.U32(static_cast<uint32_t>(shaders.size()));
    const uint32_t entrySlots = chunk.Size();
    chunk.Pad(4 * shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) {
        if (!shaders[i]) continue;
        const ShaderDescription& shader = *shaders[i];
        chunk.PatchLabelRef(entrySlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(shader.name);
        // Clears the top bit and keeps the rest: 0x80000001 is written as 1.
        chunk.U32(shader.type & 0x7FFFFFFFu);  // no extension block
        chunk.StringRef(shader.vertex);
        chunk.StringRef(shader.pixel);
        // Six zero words complete the eight text and program offsets begun by vertex and pixel.
        chunk.Pad(4 * 6);
        chunk.U32(static_cast<uint32_t>(shader.attributes.size()));
        for (const std::string& attribute : shader.attributes) chunk.StringRef(attribute);
    }
    return chunk;
}

}  // namespace gamedata
