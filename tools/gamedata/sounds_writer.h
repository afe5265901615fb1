#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

class ChunkBuilder;
class GameDataWriter;
struct SoundDescription;

// The sound chunks: SOND (count, record offsets, records of nine words:
// kind at +4, file name at +12, gain at +20, group at +28, data index at
// +32, the index counting within the sound's group), AGRP naming the default
// group and then the others, and AUDO (count, entry offsets, entries of a
// length word and the bytes) for the sounds of group 0.
void WriteSounds(GameDataWriter& writer, const std::vector<SoundDescription>& sounds,
                 const std::vector<std::string>& groups);
// An AUDO chunk of the sounds of one group, in order.
void WriteAudioData(ChunkBuilder& audo, const std::vector<SoundDescription>& sounds, uint32_t group);

}  // namespace gamedata
