// Sprite fonts: one glyph per sprite frame, in the order of a character string.
#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/string/utf8.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_sprite_frames.h"

CFontQW::CFontQW(int32_t sprite, const char* charactersUtf8, bool proportional, int32_t separation) : CFontQW()
{
    const CSprite* record = Sprite_Get(sprite);
    if (record == nullptr || !FontSprite_HasFrameEntries(sprite)) {
        valid = false;
        return;
    }
    if (const char* spriteName = FontSprite_GetName(sprite); spriteName != nullptr) {
        const size_t length = std::strlen(spriteName);
        name = new char[length + 1];
        std::memcpy(name, spriteName, length + 1);
    }
    spriteIndex = sprite;

    std::vector<uint16_t> characters;
    bool hasSpace = false;
    for (const char* cursor = charactersUtf8 != nullptr ? charactersUtf8 : ""; *cursor != '\0';) {
        const auto character = static_cast<uint16_t>(UTF8_Next(&cursor));
        hasSpace = hasSpace || character == 32;
        characters.push_back(character);
    }
    int32_t count = std::min(static_cast<int32_t>(characters.size()), record->frameCount);
    const int32_t frameGlyphs = count;
    if (!hasSpace) {
        characters.resize(static_cast<size_t>(count));
        characters.push_back(32);
        ++count;
    }

    const size_t pointerBytes = sizeof(FontGlyph*) * static_cast<size_t>(count);
    auto* block = new uint8_t[pointerBytes + sizeof(FontGlyph) * static_cast<size_t>(count)]();
    ownedGlyphBlock = block;
    glyphs = reinterpret_cast<FontGlyph**>(block);
    glyphCount = count;
    auto* records = reinterpret_cast<FontGlyph*>(block + pointerBytes);
    int32_t widestShift = -999;
    for (int32_t i = 0; i < count; ++i) {
        FontGlyph* glyph = &records[i];
        glyphs[i] = glyph;
        glyph->character = characters[static_cast<size_t>(i)];
        glyph->w = static_cast<int16_t>(i);
        glyph->h = static_cast<int16_t>(record->height);
        lineHeight = std::max(lineHeight, record->height);
        float left = 0.0f;
        float right = static_cast<float>(record->width);
        FontSpriteFrameBounds bounds{};
        if (i < record->frameCount && proportional && FontSprite_GetFrameBounds(sprite, i, &bounds)) {
            left = bounds.left;
            right = bounds.right;
        }
        glyph->shift = static_cast<int16_t>(Real_TruncateToInt32(right - left + static_cast<float>(separation)));
        glyph->offset = static_cast<int16_t>(Real_TruncateToInt32(-left));
        if (i < frameGlyphs && glyph->character != 32) widestShift = std::max<int32_t>(widestShift, glyph->shift);
    }
    if (!hasSpace) records[count - 1].shift = static_cast<int16_t>(widestShift);
    std::stable_sort(glyphs, glyphs + glyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    first = glyphCount > 0 ? glyphs[0]->character : 0;
    last = first + glyphCount;
}
