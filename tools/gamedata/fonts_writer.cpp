/*
 * Bakes font files into glyph atlases on texture pages, then describes them in the FONT chunk. The
 * work runs in two passes joined by a list of placed fonts: AddFontPages bakes each atlas and
 * registers its page entry, and WriteFonts later emits records that point at those entries. Both
 * passes go by the same font index, holes included, so the two lists must stay parallel.
 */
#include "tools/gamedata/fonts_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/texture_pages_writer.h"

namespace gamedata {

namespace {

// The sign of the size matters only to the stored record, so the baker gets the magnitude: -12 is
// baked at 12, while WriteFonts still stores -12.
FontBakeRequest BakeRequestOf(const FontDescription& font)
{
    FontBakeRequest request;
    request.fontFile = font.file;
    request.size = font.size < 0.0f ? -font.size : font.size;
    request.first = font.first;
    request.last = font.last;
    request.extraCharacters = font.extraCharacters;
    request.antialias = font.antialias;
    request.sdfSpread = font.sdfSpread;
    return request;
}

}  // namespace

std::string FontFamilyName(const std::string& fontFile)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return {};
    std::string family;
    FT_Face face = nullptr;
    // The name belongs to the face, so it is copied before the face is released, and the face goes
    // before its library.
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) == 0) {
        if (face->family_name != nullptr) family = face->family_name;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return family;
}

std::vector<std::optional<PlacedFont>> AddFontPages(TexturePageSet& pages,
                                                    const std::vector<std::optional<FontDescription>>& fonts)
{
    std::vector<std::optional<PlacedFont>> placed;
    for (const std::optional<FontDescription>& font : fonts) {
        // A hole still takes a slot, so placed[i] belongs to fonts[i].
        placed.emplace_back();
        if (!font) continue;
        PlacedFont& result = placed.back().emplace();
        result.glyphs = BakeFont(BakeRequestOf(*font));
        const int32_t width = result.glyphs.atlasWidth;
        const int32_t height = result.glyphs.atlasHeight;
        PageEntryPlacement whole;
        whole.page = pages.AddPage(result.glyphs.atlas, width, height);
        // The entry shows the whole atlas uncropped, so a 256 by 128 atlas has 256 for all three
        // widths and 128 for all three heights.
        whole.width = whole.cropWidth = whole.originalWidth = width;
        whole.height = whole.cropHeight = whole.originalHeight = height;
        result.entry = pages.AddEntry(whole);
    }
    return placed;
}

void WriteFonts(GameDataWriter& writer, const std::vector<std::optional<FontDescription>>& fonts,
                const std::vector<std::optional<PlacedFont>>& placed, const TexturePageSet& pages,
                uint32_t formatVersion)
{
    const bool layout17 = formatVersion >= 17;
    ChunkBuilder& chunk = writer.AddChunk("FONT");
    chunk.U32(static_cast<uint32_t>(fonts.size()));
    // Record positions are not known yet, so one four-byte slot a font is reserved here and
    // patched when its record starts. A hole's slot is left unpatched.
    const uint32_t recordSlots = chunk.Size();
    chunk.Pad(4 * fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!fonts[i]) continue;
        const FontDescription& font = *fonts[i];
        const BakedFont& glyphs = placed[i]->glyphs;
        chunk.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(font.name);
        chunk.StringRef(font.typeface ? font.typeface : std::optional<std::string>(FontFamilyName(font.file)));
        // Before format 17 the size is a whole number, cut toward zero: 12.7 is stored as 12.
        if (layout17)
            chunk.F32(font.size);
        else
            chunk.I32(static_cast<int32_t>(font.size));
        chunk.U32(font.bold ? 1 : 0);
        chunk.U32(font.italic ? 1 : 0);
        const uint32_t antialiasLevel = font.antialias ? 3 : 0;
        // Bits 0-15 hold the first character, 16-23 the charset and 24-31 the antialias level plus
        // one. First 32, charset 0 and antialiasing on give 0x04000020; with it off, 0x01000020.
        chunk.U32((font.first & 0xFFFF) | (font.charset & 0xFF) << 16 | (antialiasLevel + 1) << 24);
        chunk.U32(font.last);
        chunk.LabelRef(pages.EntryLabel(placed[i]->entry));
        chunk.F32(font.xScale);
        chunk.F32(font.yScale);
        if (layout17) {
            chunk.I32(0);  // ascender offset
            chunk.I32(glyphs.ascender);
            chunk.I32(font.sdfSpread);
            chunk.I32(glyphs.lineHeight);
        }
        chunk.U32(static_cast<uint32_t>(glyphs.glyphs.size()));
        // Glyph records vary in length with their kerning pairs, so they are found through patched
        // slots too.
        const uint32_t glyphSlots = chunk.Size();
        chunk.Pad(4 * glyphs.glyphs.size());
        for (size_t g = 0; g < glyphs.glyphs.size(); ++g) {
            const BakedGlyph& glyph = glyphs.glyphs[g];
            chunk.PatchLabelRef(glyphSlots + 4 * static_cast<uint32_t>(g), chunk.Here());
            // Eight 16-bit fields in fixed order, the pair count last because the pairs follow
            // directly. The casts keep the low 16 bits, so -1 is stored as 0xFFFF.
            for (uint16_t field : {glyph.character, static_cast<uint16_t>(glyph.x), static_cast<uint16_t>(glyph.y),
                                   static_cast<uint16_t>(glyph.w), static_cast<uint16_t>(glyph.h),
                                   static_cast<uint16_t>(glyph.shift), static_cast<uint16_t>(glyph.offset),
                                   static_cast<uint16_t>(glyph.pairs.size())})
                chunk.U16(field);
            for (const BakedKerningPair& pair : glyph.pairs) {
                chunk.U16(pair.character);
                chunk.U16(static_cast<uint16_t>(pair.amount));
            }
        }
    }
}

}  // namespace gamedata
