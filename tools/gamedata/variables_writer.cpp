/*
 * Writes the VARI chunk in one forward pass, choosing the header and record size by format
 * version, and returns the chunk for later patching.
 */
#include "tools/gamedata/variables_writer.h"

namespace gamedata {

ChunkBuilder& WriteVariables(GameDataWriter& writer, const std::vector<VariableDescription>& variables,
                             uint32_t formatVersion, const VariableCounts& counts)
{
    ChunkBuilder& chunk = writer.AddChunk("VARI");
    const bool newFormat = formatVersion >= 15;
    if (newFormat) {
        chunk.U32(counts.instanceCount);
        chunk.U32(counts.localCount);
        chunk.U32(counts.thirdCount);
    }
    for (const VariableDescription& variable : variables) {
        chunk.StringRef(variable.name);
        if (newFormat) {
            chunk.U32(0);
            chunk.U32(0);
        }
        chunk.U32(static_cast<uint32_t>(variable.references.size()));
        // A variable without references gets a plain 0, since front() on an empty vector is
        // undefined; the record keeps its size either way.
        if (variable.references.empty())
            chunk.U32(0);
        else
            chunk.LabelRef(variable.references.front());
    }
    return chunk;
}

}  // namespace gamedata
