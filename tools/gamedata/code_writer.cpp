#include "tools/gamedata/code_writer.h"

#include "tools/gamedata/chunk_builder.h"

namespace gamedata {

void WriteCode(GameDataWriter& writer, const std::vector<std::string>& names, uint32_t formatVersion)
{
    ChunkBuilder& chunk = writer.AddChunk("CODE");
    chunk.U32(static_cast<uint32_t>(names.size()));
    const uint32_t tableAt = chunk.Size();
    chunk.Pad(4 * names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        chunk.PatchLabelRef(tableAt + static_cast<uint32_t>(4 * i), chunk.Here());
        chunk.StringRef(names[i]);
        chunk.U32(0);  // no bytecode
        if (formatVersion >= 15) {
            chunk.U32(0);
            chunk.I32(0);  // the (empty) bytecode starts right here
            chunk.U32(0);  // walked
        }
    }
}

void WriteFunctions(GameDataWriter& writer, const std::vector<std::string>& names, uint32_t formatVersion)
{
    ChunkBuilder& chunk = writer.AddChunk("FUNC");
    if (formatVersion >= 15) chunk.U32(static_cast<uint32_t>(names.size()));
    for (const std::string& name : names) {
        chunk.StringRef(name);
        chunk.U32(0);  // references
        chunk.U32(0);  // first reference
    }
    if (formatVersion >= 15) chunk.U32(0);  // no code-locals records
}

}  // namespace gamedata
