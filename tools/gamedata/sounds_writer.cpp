#include "tools/gamedata/sounds_writer.h"

#include <cstring>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

void WriteSounds(GameDataWriter& writer, const std::vector<SoundDescription>& sounds)
{
    ChunkBuilder& sond = writer.AddChunk("SOND");
    sond.U32(static_cast<uint32_t>(sounds.size()));
    const uint32_t recordSlots = sond.Size();
    sond.Pad(4 * sounds.size());
    std::vector<const SoundDescription*> grouped;
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundDescription& sound = sounds[i];
        sond.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), sond.Here());
        uint32_t audioIndex = 0;
        if (sound.group == 0) {
            audioIndex = static_cast<uint32_t>(grouped.size());
            grouped.push_back(&sound);
        }
        sond.U32(0);
        sond.I32(sound.kind);
        sond.U32(0);
        sond.StringRef(sound.fileName);
        sond.U32(0);
        sond.F32(sound.gain);
        sond.U32(0);
        sond.U32(sound.group);
        sond.U32(audioIndex);
    }
    ChunkBuilder& agrp = writer.AddChunk("AGRP");
    agrp.U32(1);
    const uint32_t groupSlot = agrp.Size();
    agrp.Pad(4);
    agrp.PatchLabelRef(groupSlot, agrp.Here());
    agrp.StringRef(std::string("audiogroup_default"));
    ChunkBuilder& audo = writer.AddChunk("AUDO");
    audo.U32(static_cast<uint32_t>(grouped.size()));
    const uint32_t entrySlots = audo.Size();
    audo.Pad(4 * grouped.size());
    for (size_t i = 0; i < grouped.size(); ++i) {
        audo.PatchLabelRef(entrySlots + 4 * static_cast<uint32_t>(i), audo.Here());
        audo.U32(static_cast<uint32_t>(grouped[i]->data.size()));
        audo.Bytes(grouped[i]->data.data(), grouped[i]->data.size());
        audo.Pad((4 - grouped[i]->data.size() % 4) % 4);
    }
}

}  // namespace gamedata
