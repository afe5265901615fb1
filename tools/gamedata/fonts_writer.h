#pragma once

#include <optional>
#include <vector>

#include "tools/gamedata/font_baker.h"

namespace gamedata {

class GameDataWriter;
struct FontDescription;

// Bakes each font and writes the texture-page entries (TPAG), one embedded
// PNG page per font (TXTR) and the font chunk (FONT) laid out for the format
// version. Throws std::runtime_error when a font cannot be baked.
void WriteFonts(GameDataWriter& writer, const std::vector<std::optional<FontDescription>>& fonts,
                uint32_t formatVersion);

// The family name FreeType reports for the file's first face; empty when it cannot be read.
std::string FontFamilyName(const std::string& fontFile);

}  // namespace gamedata
