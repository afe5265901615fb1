#pragma once

#include <optional>
#include <vector>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/texture_pages_writer.h"

namespace gamedata {

struct SpriteDescription;

// A sprite's frames as read, with their page entries.
struct PlacedSprite {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::vector<uint8_t>> frames;  // RGBA bytes
    std::vector<int32_t> entries;
};

// Reads each sprite's frames and packs them onto the pages. Throws
// std::invalid_argument for frames of different sizes or none.
std::vector<PlacedSprite> AddSpriteFrames(TexturePageSet& pages,
                                          const std::vector<std::optional<SpriteDescription>>& sprites);

// The sprite chunk (SPRT), versioned layout 1, after the pages are written.
void WriteSprites(GameDataWriter& writer, const std::vector<std::optional<SpriteDescription>>& sprites,
                  const std::vector<PlacedSprite>& placed, const TexturePageSet& pages);

}  // namespace gamedata
