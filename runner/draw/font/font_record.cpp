// The font record: construction defaults, release, glyph and kerning lookup
// and the width measures.
#include <cmath>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_freetype.h"
#include "runner/draw/font/font_textures.h"
#include "runner/gfx/texture/texture_page_entry.h"

namespace {

// A font record owns its name, file bytes, face, glyph array and texture, and Clear gives them up
// in an order their dependencies dictate. Lookup is a binary search over the sorted glyph array,
// with this character standing in for those the font lacks. In a run-time font FindGlyph also
// fills the glyph cache, so the width measures, which call it, can render glyphs and flush queued
// drawing. That is why they are not const.
constexpr int32_t kFontFallbackCharacter = 0x25AF;

// The copy belongs to the font and is deleted in Clear; null stays null.
char* FontCopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

CFontQW::CFontQW() { sdfSpread = Font_CurrentSDFSpread(); }

// Loading comes last because it reads the name, size, character range and spread set before it.
// Failure shows only in valid.
CFontQW::CFontQW(const char* fileName, float pointSize, bool isBold, bool isItalic, int32_t firstChar, int32_t lastChar)
    : CFontQW()
{
    name = FontCopyText(fileName);
    size = pointSize;
    bold = isBold;
    italic = isItalic;
    // A range of -5 to 300 becomes 0 to 255.
    first = firstChar < 0 ? 0 : firstChar;
    last = lastChar > 255 ? 255 : lastChar;
    charset = 0;
    // FindGlyph only tests this for zero when it asks the cache for a glyph.
    antialias = Font_GetAddAntialias() ? 3 : 0;
    LoadFreeType();
}

CFontQW::~CFontQW()
{
    Clear();
    glyphCache.cacheTexture = -1;
    // Clear has already emptied the list, so this finds nothing left to free.
    glyphCache.FreeCells();
}

void CFontQW::FreeGlyphs()
{
    // The records go first, while the array that points to them still exists.
    if (ownsEachGlyph && glyphs != nullptr) {
        for (int32_t i = 0; i < glyphCount; ++i) delete[] reinterpret_cast<uint8_t*>(glyphs[i]);
    }
    if (ownedGlyphBlock != nullptr) {
        delete[] static_cast<uint8_t*>(ownedGlyphBlock);
        // The pointer array can be the start of the block itself. Clearing it here keeps the
        // delete below from freeing the same memory twice.
        if (static_cast<void*>(glyphs) == ownedGlyphBlock) glyphs = nullptr;
    }
    ownedGlyphBlock = nullptr;
    ownsEachGlyph = false;
    delete[] glyphs;
    glyphs = nullptr;
    glyphCount = 0;
}

void CFontQW::Clear()
{
    delete[] name;
    name = nullptr;
    // The face reads from fileData, so it is closed before those bytes are freed.
    Font_ReleaseFace(this);
    if (fileData != nullptr) MM_Free(fileData);
    fileData = nullptr;
    fileSize = 0;
    glyphCache.FreeCells();  // before the glyphs: cells mark their owners uncached
    FreeGlyphs();
    pageEntry = nullptr;  // the built-in font's entry lived in its glyph block
    delete[] cellOfGlyph;
    cellOfGlyph = nullptr;
    ReleaseTexture();
    // In a run-time font this is the handle just released through texture, so it is only
    // forgotten, not released again.
    glyphCache.cacheTexture = -1;
    glyphCache.image = nullptr;
    xScale = yScale = 1.0f;
    size = 12.0f;
    ascenderOffset = ascender = 0;
    bold = italic = false;
    first = 32;
    last = 128;
    valid = true;
    spriteIndex = -1;
    lineHeight = 0;
}

// The result is either a page entry's address or a texture index, with the page entry taking
// precedence.
int64_t CFontQW::GetTexture() const
{
    if (pageEntry != nullptr) return static_cast<int64_t>(reinterpret_cast<intptr_t>(pageEntry));
    return texture;
}

void CFontQW::ReleaseTexture()
{
    if (texture != -1) FontTexture_Release(texture);
    texture = -1;
}

FontGlyph* CFontQW::FindGlyph(int32_t character)
{
    // Runs at most twice: once for the character asked for and once for the fallback. A font
    // without the fallback gives null.
    for (;;) {
        int32_t lo = 0;
        int32_t hi = glyphCount - 1;
        int32_t found = -1;
        while (lo <= hi && glyphs != nullptr) {
            const int32_t mid = lo + (hi - lo) / 2;
            const int32_t at = glyphs[mid]->character;
            if (at == character) {
                found = mid;
                break;
            }
            if (character > at)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        if (found < 0) {
            if (character == kFontFallbackCharacter) return nullptr;
            character = kFontFallbackCharacter;
            continue;
        }
        FontGlyph* glyph = glyphs[found];
        // Fonts without a cell array have no cache to fill, and glyphs without area, such as the
        // added space, need no image.
        if (cellOfGlyph != nullptr && glyph->w >= 1 && glyph->h >= 1) {
            const auto frame = static_cast<uint32_t>(g_FrameCounter);
            if (!glyph->IsCached()) cellOfGlyph[found] = glyphCache.AddGlyph(glyph, frame, antialias != 0);
            // AddGlyph compares this stamp with the current frame to decide whether queued quads
            // must be drawn before the cell is overwritten.
            if (cellOfGlyph[found] != nullptr) cellOfGlyph[found]->lastUsedFrame = frame;
        }
        return glyph;
    }
}

// The pairs belong to the right-hand glyph, so the search is for the character before it. No pair
// gives null, as does a glyph with none.
const FontKerningPair* CFontQW::FindKerning(uint16_t preceding, const FontGlyph* glyph) const
{
    if (glyph == nullptr) return nullptr;
    const FontKerningPair* pairs = glyph->Pairs();
    int32_t lo = 0;
    int32_t hi = glyph->kerningCount - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t at = pairs[mid].character;  // signed, as the pairs were sorted
        if (at == preceding) return &pairs[mid];
        if (preceding > at)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// In unscaled pixels: xScale is left to the caller. A missing character counts with the fallback's
// width.
int32_t CFontQW::GetCharWidth(int32_t character)
{
    const FontGlyph* glyph = FindGlyph(character);
    return glyph != nullptr ? glyph->shift : 0;
}

// The scale is the file's or the game's: any float, NaN included.
int32_t CFontQW::GetLineHeight() const { return Real_TruncateToInt32(static_cast<float>(lineHeight) * yScale); }

// Truncates to whole pixels after each character. Two glyphs of shift 7 at scale 1.5 without
// spacing give 10, then 20, where GetRunWidth gives 21.
int32_t CFontQW::GetLineWidth(const uint32_t* line, float spacing)
{
    if (line == nullptr) return 0;
    int32_t accumulated = 0;
    int32_t width = 0;
    for (; *line != 0; ++line) {
        const FontGlyph* glyph = FindGlyph(static_cast<int32_t>(*line));
        const float shift = glyph != nullptr ? static_cast<float>(glyph->shift) : 0.0f;
        width = Real_TruncateToInt32(shift * xScale + static_cast<float>(accumulated));
        accumulated = Real_TruncateToInt32(static_cast<float>(width) + spacing);
    }
    // Taken before the last spacing was added, so spacing counts only between characters.
    return width;
}

// Spacing follows each counted character that has another after it, even one beyond count, so a
// run ends where the next begins. With shifts 7 and 8 and spacing 2, one character measures 9 and
// both measure 17.
float CFontQW::GetRunWidth(const uint32_t* line, int32_t count, float spacing)
{
    if (line == nullptr || count < 1) return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count && line[i] != 0; ++i) {
        const FontGlyph* glyph = FindGlyph(static_cast<int32_t>(line[i]));
        if (glyph != nullptr) sum += static_cast<float>(glyph->shift) * xScale;
        // Looks one past the run, so line[count] must be readable when the text doesn't end
        // sooner.
        if (line[i + 1] != 0) sum += spacing;
    }
    return sum;
}

// Counts characters without the closing zero; null counts as empty.
int32_t UTF32_Length(const uint32_t* text)
{
    int32_t length = 0;
    if (text != nullptr)
        while (text[length] != 0) ++length;
    return length;
}
