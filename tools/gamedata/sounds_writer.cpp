/*
 * Writes the sound records, the audio group names and the sound bytes. A sound record names its
 * data by group and by position within that group, not by offset, so the records and the data
 * chunks must count sounds in the same order. The main file carries the data of group 0, and the
 * data of another group comes from a separate file built with the same routine.
 */
#include "tools/gamedata/sounds_writer.h"

#include <cstring>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

void WriteSounds(GameDataWriter& writer, const std::vector<SoundDescription>& sounds,
                 const std::vector<std::string>& groups)
{
    ChunkBuilder& sond = writer.AddChunk("SOND");
    sond.U32(static_cast<uint32_t>(sounds.size()));
    const uint32_t recordSlots = sond.Size();
    sond.Pad(4 * sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundDescription& sound = sounds[i];
        sond.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), sond.Here());
        // Counts the earlier sounds of the same group: groups 0, 1, 0 give indexes 0, 0, 1.
        // WriteAudioData keeps the same order, so the index finds the right entry.
        uint32_t audioIndex = 0;
        for (size_t k = 0; k < i; ++k) audioIndex += sounds[k].group == sound.group ? 1 : 0;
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
    // One more than the given names, because the default group takes index 0 and groups[g - 1]
    // becomes group g.
    agrp.U32(static_cast<uint32_t>(1 + groups.size()));
    const uint32_t groupSlots = agrp.Size();
    agrp.Pad(4 * (1 + groups.size()));
    for (size_t g = 0; g <= groups.size(); ++g) {
        agrp.PatchLabelRef(groupSlots + 4 * static_cast<uint32_t>(g), agrp.Here());
        agrp.StringRef(g == 0 ? std::string("audiogroup_default") : groups[g - 1]);
    }
    WriteAudioData(writer.AddChunk("AUDO"), sounds, 0);
}

void WriteAudioData(ChunkBuilder& audo, const std::vector<SoundDescription>& sounds, uint32_t group)
{
    // Points into the caller's vector, which must stay unchanged while the entries are written.
    std::vector<const SoundDescription*> grouped;
    for (const SoundDescription& sound : sounds)
        if (sound.group == group) grouped.push_back(&sound);
    audo.U32(static_cast<uint32_t>(grouped.size()));
    const uint32_t entrySlots = audo.Size();
    audo.Pad(4 * grouped.size());
    for (size_t i = 0; i < grouped.size(); ++i) {
        audo.PatchLabelRef(entrySlots + 4 * static_cast<uint32_t>(i), audo.Here());
        // The length word holds the true size, without the padding below.
        audo.U32(static_cast<uint32_t>(grouped[i]->data.size()));
        audo.Bytes(grouped[i]->data.data(), grouped[i]->data.size());
        // Fills up to a whole word: 5 bytes get 3 more, 8 bytes get none.
        audo.Pad((4 - grouped[i]->data.size() % 4) % 4);
    }
}

std::vector<uint8_t> WriteAudioGroupFile(const GameDescription& description, uint32_t group)
{
    // The chunk must come first: the runner reads it at the file's offset 8.
    GameDataWriter writer;
    WriteAudioData(writer.AddChunk("AUDO"), description.sounds, group);
    return writer.Finish();
}

}  // namespace gamedata
