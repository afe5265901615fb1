#include "tools/gamedata/fonts_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

namespace {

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

void PadToWord(ChunkBuilder& chunk) { chunk.Pad((4 - chunk.Size() % 4) % 4); }

}  // namespace

std::string FontFamilyName(const std::string& fontFile)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return {};
    std::string family;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) == 0) {
        if (face->family_name != nullptr) family = face->family_name;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return family;
}

void WriteFonts(GameDataWriter& writer, const std::vector<std::optional<FontDescription>>& fonts,
                uint32_t formatVersion)
{
    std::vector<std::optional<BakedFont>> baked;
    std::vector<size_t> pageOfFont(fonts.size(), 0);
    size_t pages = 0;
    for (size_t i = 0; i < fonts.size(); ++i) {
        baked.emplace_back();
        if (!fonts[i]) continue;
        baked.back() = BakeFont(BakeRequestOf(*fonts[i]));
        pageOfFont[i] = pages++;
    }

    // One entry per font, covering its whole atlas page.
    ChunkBuilder& entries = writer.AddChunk("TPAG");
    entries.U32(static_cast<uint32_t>(pages));
    const uint32_t entrySlots = entries.Size();
    entries.Pad(4 * pages);
    std::vector<Label> entryOf(fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!baked[i]) continue;
        const auto width = static_cast<uint16_t>(baked[i]->atlasWidth);
        const auto height = static_cast<uint16_t>(baked[i]->atlasHeight);
        entryOf[i] = entries.Here();
        entries.PatchLabelRef(entrySlots + 4 * static_cast<uint32_t>(pageOfFont[i]), entryOf[i]);
        for (uint16_t field : {uint16_t{0}, uint16_t{0}, width, height, uint16_t{0}, uint16_t{0}, width, height, width,
                               height, static_cast<uint16_t>(pageOfFont[i])})
            entries.U16(field);
        PadToWord(entries);
    }

    ChunkBuilder& textures = writer.AddChunk("TXTR");
    textures.U32(static_cast<uint32_t>(pages));
    const uint32_t textureSlots = textures.Size();
    textures.Pad(4 * pages);
    std::vector<std::vector<uint8_t>> images;
    std::vector<uint32_t> dataSlots;
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!baked[i]) continue;
        images.push_back(EncodePng(baked[i]->atlas, baked[i]->atlasWidth, baked[i]->atlasHeight));
        textures.PatchLabelRef(textureSlots + 4 * static_cast<uint32_t>(pageOfFont[i]), textures.Here());
        textures.U32(0);  // flags
        textures.U32(0);  // mip limit
        textures.U32(static_cast<uint32_t>(images.back().size()));
        textures.U32(static_cast<uint32_t>(baked[i]->atlasWidth));
        textures.U32(static_cast<uint32_t>(baked[i]->atlasHeight));
        textures.U32(0);  // file number
        dataSlots.push_back(textures.Size());
        textures.U32(0);
    }
    for (size_t page = 0; page < images.size(); ++page) {
        textures.PatchLabelRef(dataSlots[page], textures.Here());
        textures.Bytes(images[page].data(), images[page].size());
        PadToWord(textures);
    }

    const bool layout17 = formatVersion >= 17;
    ChunkBuilder& chunk = writer.AddChunk("FONT");
    chunk.U32(static_cast<uint32_t>(fonts.size()));
    const uint32_t recordSlots = chunk.Size();
    chunk.Pad(4 * fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!fonts[i]) continue;
        const FontDescription& font = *fonts[i];
        const BakedFont& glyphs = *baked[i];
        chunk.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(font.name);
        chunk.StringRef(font.typeface ? font.typeface : std::optional<std::string>(FontFamilyName(font.file)));
        if (layout17)
            chunk.F32(font.size);
        else
            chunk.I32(static_cast<int32_t>(font.size));
        chunk.U32(font.bold ? 1 : 0);
        chunk.U32(font.italic ? 1 : 0);
        const uint32_t antialiasLevel = font.antialias ? 3 : 0;
        chunk.U32((font.first & 0xFFFF) | (font.charset & 0xFF) << 16 | (antialiasLevel + 1) << 24);
        chunk.U32(font.last);
        chunk.LabelRef(entryOf[i]);
        chunk.F32(font.xScale);
        chunk.F32(font.yScale);
        if (layout17) {
            chunk.I32(0);  // ascender offset
            chunk.I32(glyphs.ascender);
            chunk.I32(font.sdfSpread);
            chunk.I32(glyphs.lineHeight);
        }
        chunk.U32(static_cast<uint32_t>(glyphs.glyphs.size()));
        const uint32_t glyphSlots = chunk.Size();
        chunk.Pad(4 * glyphs.glyphs.size());
        for (size_t g = 0; g < glyphs.glyphs.size(); ++g) {
            const BakedGlyph& glyph = glyphs.glyphs[g];
            chunk.PatchLabelRef(glyphSlots + 4 * static_cast<uint32_t>(g), chunk.Here());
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
