#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace gamedata {

class ChunkBuilder;
class GameDataWriter;
struct ObjectDescription;

// The object chunk (OBJT), laid out for the format version. Returns the
// chunk so that a test can append to it or patch it.
ChunkBuilder& WriteObjects(GameDataWriter& writer, const std::vector<std::optional<ObjectDescription>>& objects,
                           uint32_t formatVersion);

}  // namespace gamedata
