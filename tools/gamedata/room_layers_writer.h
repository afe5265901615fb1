#pragma once

#include <cstdint>
#include <vector>

namespace gamedata {

class ChunkBuilder;
struct RoomLayerDescription;

// The layer list {count, layer record offsets} and its records, at the end of
// the chunk; the word at listWordAt gets the list's file offset.
void WriteRoomLayers(ChunkBuilder& chunk, uint32_t listWordAt, const std::vector<RoomLayerDescription>& layers);
// Tilemap cells in packets: runs of one value (top bit set, count - 1) and
// literal runs (count, then the values).
std::vector<uint8_t> PackTilemapCells(const std::vector<uint32_t>& cells);

}  // namespace gamedata
