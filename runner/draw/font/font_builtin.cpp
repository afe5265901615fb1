// The built-in default font: drawn when text has no valid font selected.
#include <cstring>

#include "runner/draw/font/font.h"
#include "runner/draw/font/font_textures.h"
#include "runner/gfx/texture/texture_page_entry.h"

namespace {

// Makes the default font from a static record on first use and hands out that same object until it
// is freed. The constructor creates the texture first, because the page entry needs its size and
// index, then fills one block with the glyph pointers, glyph records and page entry. Freeing
// resets this pointer to null, so a later request builds a new font, and pointers handed out
// earlier must not be kept.
CFontQW* s_builtinFont = nullptr;

}  // namespace

CFontQW::CFontQW(const BuiltinRecord& record) : CFontQW()
{
    texture = FontTexture_CreateFromImage(record.image, record.imageSize);
    int32_t width = 0;
    int32_t height = 0;
    FontTexture_GetSize(texture, &width, &height);
    // The entry lives in the glyph block, so it goes with the glyphs.
    size_t pairCount = 0;
    // Field 7 of a glyph is its kerningCount. This sum sizes the block, so it must count pairs
    // just as the fill loop below does.
    for (int32_t i = 0; i < record.glyphCount; ++i) pairCount += static_cast<uint16_t>(record.glyphs[i][7]);
    const size_t pointerBytes = sizeof(FontGlyph*) * static_cast<size_t>(record.glyphCount);
    const size_t glyphBytes =
        sizeof(FontGlyph) * static_cast<size_t>(record.glyphCount) + sizeof(FontKerningPair) * pairCount;
    // The closing parentheses zero the block, so entry fields not set below, such as x and y, stay
    // 0.
    auto* block = new uint8_t[pointerBytes + glyphBytes + sizeof(TexturePageEntry)]();
    ownedGlyphBlock = block;

    auto* entry = reinterpret_cast<TexturePageEntry*>(block + pointerBytes + glyphBytes);
    entry->w = entry->cropWidth = entry->originalWidth = static_cast<int16_t>(width);
    entry->h = entry->cropHeight = entry->originalHeight = static_cast<int16_t>(height);
    entry->texture = static_cast<int16_t>(texture);
    pageEntry = entry;

    const size_t length = std::strlen(record.typeface);
    name = new char[length + 1];
    std::memcpy(name, record.typeface, length + 1);
    size = static_cast<float>(record.size);
    bold = record.bold != 0;
    italic = record.italic != 0;
    const auto firstWord = static_cast<uint32_t>(record.firstCharWord);
    first = static_cast<int32_t>(firstWord & 0xFFFF);
    // A zero part keeps the member's default. For example, 0x02010020 gives first 32, charset 1
    // and antialias 1.
    if (((firstWord >> 16) & 0xFF) != 0) charset = static_cast<int32_t>((firstWord >> 16) & 0xFF);
    if ((firstWord >> 24) != 0) antialias = static_cast<int32_t>(firstWord >> 24) - 1;
    last = record.last;
    textureWidth = width;
    textureHeight = height;
    xScale = record.xScale;
    yScale = record.yScale;

    glyphs = reinterpret_cast<FontGlyph**>(block);
    glyphCount = record.glyphCount;
    uint8_t* cursor = block + pointerBytes;
    for (int32_t i = 0; i < record.glyphCount; ++i) {
        auto* glyph = reinterpret_cast<FontGlyph*>(cursor);
        std::memcpy(glyph, record.glyphs[i], sizeof(FontGlyph));
        const auto pairs = static_cast<uint16_t>(glyph->kerningCount);
        if (pairs > 0 && record.pairs != nullptr && record.pairs[i] != nullptr)
            std::memcpy(glyph->Pairs(), record.pairs[i], sizeof(FontKerningPair) * pairs);
        glyphs[i] = glyph;
        if (glyph->h > lineHeight) lineHeight = glyph->h;
        // Records vary in length: a glyph with 3 pairs takes 16 + 12 = 28 bytes.
        cursor += sizeof(FontGlyph) + sizeof(FontKerningPair) * pairs;
    }
}

CFontQW* Font_GetBuiltin()
{
    if (s_builtinFont == nullptr) s_builtinFont = new CFontQW(g_BuiltinFontRecord);
    return s_builtinFont;
}

void Font_FreeBuiltin()
{
    delete s_builtinFont;
    s_builtinFont = nullptr;
}
