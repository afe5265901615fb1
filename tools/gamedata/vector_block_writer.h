#pragma once

#include <cstdint>
#include <vector>

#include "tools/gamedata/chunk_builder.h"

namespace gamedata {

struct VectorArtDescription;

// The vector block: header, items, timeline, frames and masks. The same
// bytes are a vector sprite file (".ovs") for sprite_add.
std::vector<uint8_t> WriteVectorBlock(const VectorArtDescription& art);
// A vector sprite's body in SPRT: the format number (the art's version, with
// no entry list from 8 on), then the block.
void WriteVectorSpriteBody(ChunkBuilder& chunk, const VectorArtDescription& art);

}  // namespace gamedata
