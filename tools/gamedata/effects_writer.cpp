/*
 * Writes the effects table in one forward pass: the entry offsets are reserved as blank words,
 * then each is patched when its entry's position is known.
 */
#include "tools/gamedata/effects_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

void WriteEffects(GameDataWriter& writer, const std::vector<EffectDescription>& effects)
{
    ChunkBuilder& chunk = writer.AddChunk("FEDS");
    chunk.U32(1);
    chunk.U32(static_cast<uint32_t>(effects.size()));
    const uint32_t entrySlots = chunk.Size();
    chunk.Pad(4 * effects.size());
    for (size_t i = 0; i < effects.size(); ++i) {
        // Slot i lies 4 * i bytes past entrySlots: entry 2's offset is at entrySlots + 8.
        chunk.PatchLabelRef(entrySlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(effects[i].name);
        chunk.StringRef(effects[i].info);
    }
}

}  // namespace gamedata
