// Baking a font for the game data: FreeType rasterises each character of a
// face at a size into one glyph atlas, by the same metric rules the runner's
// glyph cache uses, so baked and run-time fonts of one face measure alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

struct BakedKerningPair {
    uint16_t character;  // the preceding character
    int16_t amount;
};

struct BakedGlyph {
    uint16_t character = 0;
    int16_t x = 0;  // the glyph's rectangle in the atlas, from the line top
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;  // blank rows above the image included
    int16_t shift = 0;
    int16_t offset = 0;
    std::vector<BakedKerningPair> pairs;  // sorted by character
};

struct FontBakeRequest {
    std::string fontFile;
    float size = 12.0f;  // points at 96 dots per inch
    uint32_t first = 32;
    uint32_t last = 126;
    std::vector<uint32_t> extraCharacters;  // baked besides first..last, e.g. 0x25AF
    bool antialias = true;
    int32_t sdfSpread = 0;  // above 0: glyphs are signed distance fields with this spread
    // Blank rows added above every glyph image: leading at the top of the line.
    int32_t topLeading = 0;
    // A fixed atlas size; 0: the smallest square side (a power of two) that holds every glyph.
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
};

struct BakedFont {
    std::vector<BakedGlyph> glyphs;  // sorted by character
    int32_t lineHeight = 0;
    int32_t ascender = 0;  // pixels
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    std::vector<uint8_t> atlas;  // RGBA8, white with the coverage in alpha
};

// Throws std::runtime_error when the file cannot be read or rasterised.
BakedFont BakeFont(const FontBakeRequest& request);

// The RGBA8 image as PNG bytes.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);

}  // namespace gamedata
