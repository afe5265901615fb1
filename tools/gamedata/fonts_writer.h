#pragma once

#include <optional>
#include <vector>

#include "tools/gamedata/font_baker.h"

namespace gamedata {

class GameDataWriter;
class TexturePageSet;
struct FontDescription;

// A font baked onto a page of its own, with the entry covering its atlas.
struct PlacedFont {
    BakedFont glyphs;
    int32_t entry = -1;
};

// Bakes each font onto a page of its own in the set. Throws
// std::runtime_error when a font cannot be baked.
std::vector<std::optional<PlacedFont>> AddFontPages(TexturePageSet& pages,
                                                    const std::vector<std::optional<FontDescription>>& fonts);
// The font chunk (FONT) laid out for the format version, once the pages are written.
void WriteFonts(GameDataWriter& writer, const std::vector<std::optional<FontDescription>>& fonts,
                const std::vector<std::optional<PlacedFont>>& placed, const TexturePageSet& pages,
                uint32_t formatVersion);

// The family name FreeType reports for the file's first face; empty when it cannot be read.
std::string FontFamilyName(const std::string& fontFile);

}  // namespace gamedata
