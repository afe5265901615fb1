// Reading one FONT record of the game data, in place. Every offset and count
// is checked against the file first: a crafted record must end in a load
// report, never in a read outside the file.
#include <cmath>
#include <cstring>

#include "runner/draw/font/font.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/texture/texture_page_entry.h"

namespace {

// Records are read through typed pointers, so they must be whole and 2-byte aligned.
bool FontChunkRecordFits(const ChunkView& file, uint32_t offset, uint32_t bytes)
{
    // The subtraction runs only after offset <= fileSize has held, so it cannot wrap, and
    // comparing the bytes left avoids an offset + bytes sum that could. With a file of 100 bytes,
    // offset 96 and 8 bytes wanted, 4 >= 8 is false.
    return offset % 2 == 0 && offset <= file.fileSize && file.fileSize - offset >= bytes;
}

int32_t FontChunkI32(const ChunkView& file, uint32_t at)
{
    // Starts at 0 because FileWord's result is not looked at here; the value stays defined even if
    // nothing is stored.
    uint32_t word = 0;
    file.FileWord(at, &word);
    return static_cast<int32_t>(word);
}

float FontChunkF32(const ChunkView& file, uint32_t at)
{
    uint32_t word = 0;
    file.FileWord(at, &word);
    float value = 0.0f;
    // Copies the bits instead of converting the number: 0x3F800000 becomes 1.0, where a cast would
    // give 1065353216.0.
    std::memcpy(&value, &word, 4);
    return value;
}

}  // namespace

bool CFontQW::LoadFromChunk(const ChunkView& file, uint32_t recordOffset, uint32_t formatVersion)
{
    // Apart from this call, no member is written until the last check has passed, so a failed load
    // leaves the font as Clear left it.
    Clear();
    const bool layout17 = formatVersion >= 17;
    // From version 17 on, four more words sit at 40 to 52 and push the glyph count from 40 to 56.
    // In both layouts the record ends right after the count, where the table of glyph offsets
    // begins.
    const uint32_t countAt = recordOffset + (layout17 ? 56u : 40u);
    const uint32_t recordBytes = layout17 ? 60u : 44u;
    if (recordOffset > file.fileSize || file.fileSize - recordOffset < recordBytes) {
        GameData_Fail("Font record at offset %u runs past the end of the file", recordOffset);
        return false;
    }
    const int32_t count = FontChunkI32(file, countAt);
    const uint32_t offsetsAt = countAt + 4;
    // The sign is tested before the cast, and dividing the bytes left avoids a count * 4 that
    // could wrap. With 10 bytes left, at most 2 offsets fit. The record check above guarantees
    // offsetsAt <= fileSize.
    if (count < 0 || static_cast<uint32_t>(count) > (file.fileSize - offsetsAt) / 4) {
        GameData_Fail("Font record at offset %u has a glyph count (%d) that does not fit the file", recordOffset,
                      count);
        return false;
    }

    const uint32_t entryOffset = static_cast<uint32_t>(FontChunkI32(file, recordOffset + 28));
    if (entryOffset != 0 && !FontChunkRecordFits(file, entryOffset, sizeof(TexturePageEntry))) {
        GameData_Fail("Font record at offset %u names a texture-page entry outside the file", recordOffset);
        return false;
    }
    const uint32_t typefaceOffset = static_cast<uint32_t>(FontChunkI32(file, recordOffset + 4));
    const char* typeface = file.Text(typefaceOffset);
    if (typefaceOffset != 0 && typeface == nullptr) {
        GameData_Fail("Font record at offset %u names a typeface outside the file", recordOffset);
        return false;
    }

    // Glyphs: each whole with its pairs. Empty slots are left out of the
    // sorted array, since the lookup's search cannot step over them.
    FontGlyph** list = new FontGlyph*[static_cast<size_t>(count) + 1];
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const auto glyphOffset = static_cast<uint32_t>(FontChunkI32(file, offsetsAt + 4u * static_cast<uint32_t>(i)));
        if (glyphOffset == 0) continue;
        // kerningCount may be read only once the fixed part of the glyph is known to lie in the
        // file, hence two steps.
        bool fits = FontChunkRecordFits(file, glyphOffset, sizeof(FontGlyph));
        if (fits) {
            const auto* glyph = reinterpret_cast<const FontGlyph*>(file.file + glyphOffset);
            fits = glyph->kerningCount >= 0 && file.fileSize - glyphOffset - sizeof(FontGlyph) >=
                                                   static_cast<uint32_t>(glyph->kerningCount) * sizeof(FontKerningPair);
        }
        if (!fits) {
            // The font does not hold the array yet, so it has to be freed here.
            delete[] list;
            GameData_Fail("Glyph %d of the font record at offset %u lies outside the file", i, recordOffset);
            return false;
        }
        // Points into the file's own bytes: the font owns the array but not the glyphs, and the
        // file data must outlive it. The same goes for pageEntry.
        list[kept++] = reinterpret_cast<FontGlyph*>(const_cast<uint8_t*>(file.file) + glyphOffset);
    }

    pageEntry =
        entryOffset != 0 ? reinterpret_cast<TexturePageEntry*>(const_cast<uint8_t*>(file.file) + entryOffset) : nullptr;
    textureWidth = pageEntry != nullptr ? pageEntry->w : 0;
    textureHeight = pageEntry != nullptr ? pageEntry->h : 0;
    if (layout17) {
        size = std::fabs(FontChunkF32(file, recordOffset + 8));
        ascenderOffset = FontChunkI32(file, recordOffset + 40);
        ascender = FontChunkI32(file, recordOffset + 44);
        sdfSpread = FontChunkI32(file, recordOffset + 48);
        sdf = sdfSpread > 0;
        lineHeight = FontChunkI32(file, recordOffset + 52);
    } else {
        size = static_cast<float>(FontChunkI32(file, recordOffset + 8));
        ascenderOffset = ascender = 0;
        lineHeight = 0;
    }
    bold = FontChunkI32(file, recordOffset + 12) != 0;
    italic = FontChunkI32(file, recordOffset + 16) != 0;
    // One word packs three values: the low 16 bits, then a charset byte, then antialias plus one.
    // 0x02010020 gives first 32, charset 1 and antialias 1. A zero in either upper byte keeps what
    // Clear set.
    const auto firstWord = static_cast<uint32_t>(FontChunkI32(file, recordOffset + 20));
    first = static_cast<int32_t>(firstWord & 0xFFFF);
    if (((firstWord >> 16) & 0xFF) != 0) charset = static_cast<int32_t>((firstWord >> 16) & 0xFF);
    if ((firstWord >> 24) != 0) antialias = static_cast<int32_t>(firstWord >> 24) - 1;
    last = FontChunkI32(file, recordOffset + 24);
    xScale = FontChunkF32(file, recordOffset + 32);
    yScale = FontChunkF32(file, recordOffset + 36);

    glyphs = list;
    glyphCount = kept;
    if (typeface != nullptr) {
        const size_t length = std::strlen(typeface);
        // The name is a copy with its terminator, so unlike the glyphs it is the font's own
        // memory.
        name = new char[length + 1];
        std::memcpy(name, typeface, length + 1);
    }
    // Reached by the older layout, which stores no line height, and by a newer record that stores
    // 0. The tallest kept glyph decides; without glyphs it stays 0.
    if (lineHeight == 0)
        for (int32_t i = 0; i < glyphCount; ++i)
            if (glyphs[i]->h > lineHeight) lineHeight = glyphs[i]->h;
    return true;
}
