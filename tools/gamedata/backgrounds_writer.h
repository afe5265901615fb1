#pragma once

#include <optional>
#include <vector>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/texture_pages_writer.h"

namespace gamedata {

struct BackgroundDescription;

// Reads each background's image and places it on the pages; the entry of
// each (-1 for an empty slot). Throws std::invalid_argument for an image
// that cannot be used.
std::vector<int32_t> AddBackgroundImages(TexturePageSet& pages,
                                         const std::vector<std::optional<BackgroundDescription>>& backgrounds);

// The BGND chunk, after the pages are written.
void WriteBackgrounds(GameDataWriter& writer, const std::vector<std::optional<BackgroundDescription>>& backgrounds,
                      const std::vector<int32_t>& entries, const TexturePageSet& pages);

}  // namespace gamedata
