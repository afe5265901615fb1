/*
 * Rasterises a font's characters with FreeType and packs them into one RGBA atlas, and encodes
 * such pixels as PNG through libpng. BakeFont first settles a sorted character list, then renders
 * each glyph into its own coverage buffer, because packing needs all the sizes before an atlas can
 * be allocated. Kerning is gathered next, the packer assigns positions, and the coverage is copied
 * into the atlas alpha. FreeType and libpng failures that stop the work are thrown as
 * std::runtime_error, with the FreeType handles released by their owners.
 */
#include "tools/gamedata/font_baker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <png.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace gamedata {

namespace {

// 26.6 fixed point rounded up to whole pixels.
int32_t BakeCeil(FT_Pos value) { return static_cast<int32_t>((value + 63) >> 6); }

struct FreeTypeLibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FreeTypeFaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// A glyph between rendering and packing. The coverage holds the image alone; the gap rows above it
// count in glyph.h but have no bytes here.
struct RenderedGlyph {
    BakedGlyph glyph;
    int32_t gap = 0;
    int32_t rows = 0;
    std::vector<uint8_t> coverage;  // width * rows
};

uint8_t BakeAlpha(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t x)
{
    // Monochrome bitmaps hold eight pixels a byte, leftmost in the highest bit: x = 10 reads byte
    // 1 with mask 0x20.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    return row[x];
}

// Shelves left to right, top to bottom, 2 clear pixels round every glyph;
// the square side doubles until everything fits.
// Answers whether they fit width x height.
bool PackGlyphsInto(std::vector<RenderedGlyph>& glyphs, int32_t width, int32_t height)
{
    constexpr int32_t kPadding = 2;
    int32_t x = kPadding;
    int32_t y = kPadding;
    int32_t shelf = 0;
    for (RenderedGlyph& rendered : glyphs) {
        const int32_t w = rendered.glyph.w;
        const int32_t h = rendered.glyph.h;
        // In a 64-pixel width, two glyphs 28 wide land at x = 2 and x = 34, the second ending
        // exactly at 34 + 28 + 2 = 64; a third opens a new shelf.
        if (x + w + kPadding > width) {
            x = kPadding;
            y += shelf + 2 * kPadding;
            shelf = 0;
        }
        // Tested after the wrap, so a glyph too wide for even an empty shelf is refused. Positions
        // set before a refusal are overwritten by the next attempt.
        if (w + 2 * kPadding > width || y + h + kPadding > height) return false;
        rendered.glyph.x = static_cast<int16_t>(x);
        rendered.glyph.y = static_cast<int16_t>(y);
        // Glyphs without an image advance too, by 4 pixels, and so still receive a position.
        x += w + 2 * kPadding;
        shelf = std::max(shelf, h);
    }
    return true;
}

int32_t PackGlyphs(std::vector<RenderedGlyph>& glyphs)
{
    // Tries 64, 128 and so on up to 16384, repacking from the start each time.
    for (int32_t side = 64;; side *= 2) {
        if (side > 16384) throw std::runtime_error("the glyphs do not fit a 16384-pixel atlas");
        if (PackGlyphsInto(glyphs, side, side)) return side;
    }
}

}  // namespace

BakedFont BakeFont(const FontBakeRequest& request)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) throw std::runtime_error("FreeType could not be set up");
    std::unique_ptr<FT_LibraryRec_, FreeTypeLibraryCloser> library(rawLibrary);
    // The spread is a property of the library's bitmap-to-SDF renderer, so it has to be set before
    // glyphs are rendered.
    if (request.sdfSpread > 0) {
        FT_Int spread = request.sdfSpread;
        if (FT_Property_Set(library.get(), "bsdf", "spread", &spread) != 0)
            throw std::runtime_error("FreeType refused the SDF spread " + std::to_string(request.sdfSpread));
    }
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), request.fontFile.c_str(), 0, &rawFace) != 0)
        throw std::runtime_error("cannot open the font file " + request.fontFile);
    // Declared after the library so that it is destroyed first; FT_Done_FreeType also discards the
    // library's faces, which would leave this handle dangling.
    std::unique_ptr<FT_FaceRec_, FreeTypeFaceCloser> face(rawFace);
    // The size is passed in 1/64 points: 12 becomes 768, which at 96 dots per inch is 16 pixels
    // per em. The width of 0 means the same as the height.
    if (FT_Set_Char_Size(face.get(), 0, static_cast<FT_F26Dot6>(request.size * 64.0f), 96, 96) != 0 ||
        FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0)
        throw std::runtime_error("cannot size " + request.fontFile + " or find its Unicode map");

    std::vector<uint32_t> characters;
    // Characters stay below 0x10000 because BakedGlyph keeps them in 16 bits. Those the face lacks
    // are dropped, except the space, which is kept regardless.
    for (uint32_t c = request.first; c <= request.last && c < 0x10000; ++c)
        if (FT_Get_Char_Index(face.get(), c) != 0 || c == 32) characters.push_back(c);
    for (uint32_t c : request.extraCharacters)
        if (c < 0x10000 && FT_Get_Char_Index(face.get(), c) != 0) characters.push_back(c);
    // Extra characters may repeat the range or each other. Sorting before unique removes every
    // duplicate and also gives the glyphs and their kerning pairs their promised order.
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());

    const FT_Pos ascent = face->size->metrics.ascender;
    std::vector<RenderedGlyph> rendered;
    for (uint32_t character : characters) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), character);
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_DEFAULT) != 0)
            throw std::runtime_error("cannot load the glyph of character " + std::to_string(character));
        FT_GlyphSlot slot = face->glyph;
        RenderedGlyph out;
        out.glyph.character = static_cast<uint16_t>(character);
        out.glyph.shift = static_cast<int16_t>(BakeCeil(slot->metrics.horiAdvance));
        out.glyph.offset = static_cast<int16_t>(BakeCeil(slot->metrics.horiBearingX));
        // A distance field takes two steps: the outline is rendered to a bitmap, which the SDF
        // renderer then converts. If either step fails the glyph stays in the font with its
        // advance but no image.
        const bool drawn = FT_Render_Glyph(slot, request.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0 &&
                           (request.sdfSpread <= 0 || FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) == 0);
        if (drawn && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            // Distance from the line top to the image, rounded up: an ascent of 960 and a bearing
            // of 736 give (224 + 63) >> 6 = 4 rows. A glyph rising above the ascent is clamped to
            // 0 before the leading is added.
            out.gap = std::max<int32_t>(0, static_cast<int32_t>((ascent - slot->metrics.horiBearingY + 63) >> 6)) +
                      request.topLeading;
            out.rows = static_cast<int32_t>(bitmap.rows);
            out.glyph.w = static_cast<int16_t>(bitmap.width);
            out.glyph.h = static_cast<int16_t>(out.gap + out.rows);
            out.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
            for (uint32_t r = 0; r < bitmap.rows; ++r) {
                const uint8_t* row = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch
                                                       : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - r) *
                                                                             -bitmap.pitch;
                for (uint32_t x = 0; x < bitmap.width; ++x)
                    out.coverage[r * bitmap.width + x] = BakeAlpha(bitmap, row, x);
            }
        }
        rendered.push_back(std::move(out));
    }

    // Kerning of each pair of baked characters inside first..last, as the runner reads it for font_add.
    if (FT_HAS_KERNING(face.get())) {
        for (RenderedGlyph& glyph : rendered) {
            const uint32_t c = glyph.glyph.character;
            if (c < request.first || c > request.last) continue;
            // Here o is the left character of the pair and c the right one, so each glyph lists
            // the characters that may precede it.
            for (uint32_t o : characters) {
                if (o < request.first || o > request.last) continue;
                FT_Vector kerning{};
                if (FT_Get_Kerning(face.get(), FT_Get_Char_Index(face.get(), o), FT_Get_Char_Index(face.get(), c),
                                   FT_KERNING_DEFAULT, &kerning) == 0 &&
                    kerning.x != 0)
                    glyph.glyph.pairs.push_back({static_cast<uint16_t>(o), static_cast<int16_t>(BakeCeil(kerning.x))});
            }
        }
    }

    BakedFont font;
    font.lineHeight = BakeCeil(face->size->metrics.height);
    font.ascender = BakeCeil(ascent);
    // Both sides must be above 0 to fix the size; otherwise the square search is used.
    if (request.atlasWidth > 0 && request.atlasHeight > 0) {
        if (!PackGlyphsInto(rendered, request.atlasWidth, request.atlasHeight))
            throw std::runtime_error("the glyphs do not fit the atlas size asked for");
        font.atlasWidth = request.atlasWidth;
        font.atlasHeight = request.atlasHeight;
    } else {
        font.atlasWidth = font.atlasHeight = PackGlyphs(rendered);
    }
    // The atlas row length in pixels; a fixed atlas need not be square, so it must be the width.
    const int32_t side = font.atlasWidth;
    font.atlas.assign(static_cast<size_t>(font.atlasWidth) * font.atlasHeight * 4, 0);
    // Colour is white even where alpha stays 0, so the glyph shape lives in alpha alone.
    for (size_t i = 0; i < font.atlas.size(); i += 4) font.atlas[i] = font.atlas[i + 1] = font.atlas[i + 2] = 255;
    for (RenderedGlyph& glyph : rendered) {
        const int32_t width = glyph.glyph.w;
        for (int32_t r = 0; r < glyph.rows; ++r)
            for (int32_t x = 0; x < width; ++x) {
                // Skips the gap rows, which stay transparent. With a row length of 64, y = 2, gap
                // = 4 and x = 2, the first pixel is at (6 * 64 + 2) * 4 = 1544.
                const size_t at = (static_cast<size_t>(glyph.glyph.y + glyph.gap + r) * side + glyph.glyph.x + x) * 4;
                font.atlas[at + 3] = glyph.coverage[static_cast<size_t>(r) * width + x];
            }
        // Moves the pairs out, so the rendered entry is spent once its pixels are copied.
        font.glyphs.push_back(std::move(glyph.glyph));
    }
    return font;
}

// The pixels must be tightly packed, width * height * 4 bytes, as libpng gets a bare pointer and a
// row stride of 0, meaning no padding.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output buffer this call just reports the size needed; the second one writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("the atlas could not be encoded");
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("the atlas could not be encoded");
    // The second call sets size to the bytes really written, so any surplus is cut off.
    bytes.resize(size);
    return bytes;
}

}  // namespace gamedata
