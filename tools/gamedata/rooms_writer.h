#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace gamedata {

class ChunkBuilder;
class GameDataWriter;
struct RoomDescription;

// The room chunk (ROOM). Returns the chunk so that a test can append to it or patch it.
ChunkBuilder& WriteRooms(GameDataWriter& writer, const std::vector<std::optional<RoomDescription>>& rooms);

}  // namespace gamedata
