// Writes the runner's resource pack as a C++ source: the particle shape
// images, the debug font's image and one PNG shape, packed as the runner
// reads them (see runner/gfx/runner_resources.h for the layout).
//
//   make_runner_resources <output.cpp> <font.ttf>
//
// The debug font's image is drawn from the TrueType face given, each glyph
// centred in its cell of the runner's own glyph table.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "runner/gfx/debug2d/debug_2d.h"

namespace {

// Fifteen shapes, the font image and the PNG. The number goes into the pack's first word, and main
// refuses to write a pack whose entry list has another length.
constexpr uint32_t kEntryCount = 17;
// Where the first entry's bytes begin. The table before it needs 4 + 17 * 8 = 140 bytes, so it
// fits with room to spare; more entries must still fit below this offset, and it must stay a
// multiple of kAlignment.
constexpr uint32_t kFirstOffset = 256;
constexpr uint32_t kAlignment = 128;
constexpr int kShapeSize = 64;

using Coverage = std::function<double(double x, double y)>;  // x, y in -1..1; 0..1 back

// Appends the value lowest byte first whatever the host's byte order: 256 becomes 0, 1, 0, 0.
void Put32(std::vector<uint8_t>* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// White pixels whose alpha is the coverage at each pixel's centre.
std::vector<uint8_t> ShapePixels(int width, int height, const Coverage& coverage)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampling at pixel centres keeps the image symmetrical: at width 64 the first column
            // is -0.984375 and the last is 0.984375.
            const double u = (x + 0.5) / width * 2.0 - 1.0;
            const double v = (y + 0.5) / height * 2.0 - 1.0;
            // The shapes may leave 0..1: the sphere is about -0.39 in the corners and the spark
            // reaches almost 2 at its middle. Without the clamp such values would wrap around when
            // narrowed to a byte.
            const double a = std::fmin(std::fmax(coverage(u, v), 0.0), 1.0);
            pixels.insert(pixels.end(), {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255.0))});
        }
    }
    return pixels;
}

// A 16-byte header (tag, width, height and a zero word), then four bytes per pixel, rows from the
// top. A 64 by 64 shape comes to 16 + 16384 = 16400 bytes. The pixels must already match the given
// size, as nothing here checks it.
std::vector<uint8_t> RawImage(int width, int height, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> bytes{'R', 'A', 'W', ' '};
    Put32(&bytes, static_cast<uint32_t>(width));
    Put32(&bytes, static_cast<uint32_t>(height));
    Put32(&bytes, 0);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// Returns the pixels as a PNG file in memory, or an empty vector if libpng fails, which main tests
// for before it writes anything.
std::vector<uint8_t> PngImage(int width, int height, const std::vector<uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only reports the size needed; the second call does the writing.
    // A failure here leaves size at 0, which the test below catches.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    if (size == 0 || !png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    // The second call sets size to the bytes really written, so the buffer is cut to that length.
    bytes.resize(size);
    return bytes;
}

double Radius(double x, double y) { return std::sqrt(x * x + y * y); }

// The fifteen particle images: a spare diamond, then shapes 0 to 13 in
// order, so that shape s is entry s + 1 as the particles load it.
std::vector<Coverage> Shapes()
{
    return {
        [](double x, double y) { return std::fabs(x) + std::fabs(y) < 0.9 ? 1.0 : 0.0; },  // spare: diamond
        [](double x, double y) { return Radius(x, y) < 0.1 ? 1.0 : 0.0; },                        // pixel
        [](double x, double y) { return Radius(x, y) < 0.9 ? 1.0 : 0.0; },                        // disk
        [](double x, double y) { return std::fabs(x) < 0.8 && std::fabs(y) < 0.8 ? 1.0 : 0.0; },  // square
        [](double, double y) { return std::fabs(y) < 0.08 ? 1.0 : 0.0; },                         // line
        [](double x, double y) {                                                                  // star
            // |cos(2.5 * angle)| peaks five times around the circle, which gives five points. The
            // edge lies at radius 0.35 between the points and at 0.35 + 0.55 = 0.9 at their tips;
            // the cube makes them narrow.
            const double angle = std::atan2(y, x);
            return Radius(x, y) < 0.35 + 0.55 * std::pow(std::fabs(std::cos(2.5 * angle)), 3.0) ? 1.0 : 0.0;
        },
        [](double x, double y) { return std::fabs(Radius(x, y) - 0.8) < 0.08 ? 1.0 : 0.0; },  // circle
        [](double x, double y) {
            // Full at radius 0.6 and fading evenly to nothing 0.25 to either side: at radius 0.7
            // the coverage is 1 - 0.1 * 4 = 0.6.
            return std::fabs(Radius(x, y) - 0.6) < 0.25 ? 1.0 - std::fabs(Radius(x, y) - 0.6) * 4.0 : 0.0;
        },                                                                                     // ring
        [](double x, double y) { return 1.0 - Radius(x, y); },                                 // sphere
        [](double x, double y) { return std::pow(std::fmax(0.0, 1.0 - Radius(x, y)), 3.0); },  // flare
        [](double x, double y) {                                                               // spark
            // Two crossed beams, each fading out 1/8 from its axis and towards its ends. They add
            // up where they cross, and ShapePixels cuts the sum to 1.
            return std::fmax(0.0, 1.0 - std::fabs(x) * 8.0) * (1.0 - std::fabs(y)) +
                   std::fmax(0.0, 1.0 - std::fabs(y) * 8.0) * (1.0 - std::fabs(x));
        },
        [](double x, double y) {  // explosion
            // The sine gives seven rays, scaling the round falloff between 0.2 and 1.
            const double angle = std::atan2(y, x);
            return (1.0 - Radius(x, y)) * (0.6 + 0.4 * std::sin(7.0 * angle));
        },
        [](double x, double y) {
            // The factor stays between 0.4 and 1, so the waves mottle the falloff without cutting
            // holes in it.
            return (1.0 - Radius(x, y)) * (0.7 + 0.3 * std::sin(5.0 * x) * std::cos(4.0 * y));
        },                                                                                                    // cloud
        [](double x, double y) { return (1.0 - Radius(x, y)) * (0.5 + 0.5 * std::sin(9.0 * x + 3.0 * y)); },  // smoke
        [](double x, double y) {                                                                              // snow
            // |sin(3 * angle)| is zero every 60 degrees, which makes six arms. The limit shrinks
            // from 0.35 at the centre to 0.17 at radius 0.9, so the arms cover a smaller angle
            // further out.
            const double angle = std::atan2(y, x);
            return Radius(x, y) < 0.9 && std::fabs(std::sin(3.0 * angle)) < 0.15 + 0.2 * (1.0 - Radius(x, y)) ? 1.0
                                                                                                              : 0.0;
        },
    };
}

constexpr int kFontImageWidth = 256;
constexpr int kFontImageHeight = 128;
constexpr int32_t kFirstGlyph = 33;  // space draws nothing
// Codes above this one, 127 to 136, get a hollow box instead of a glyph from the face.
constexpr int32_t kLastPrintable = 126;
constexpr int32_t kLastGlyph = 136;
// The face's size in pixels: its ascent and descent fill the 13-pixel cells.
constexpr int kFontPixels = 11;

// White pixels, alpha cleared, for the font image.
std::vector<uint8_t> ClearPixels(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    return pixels;
}

// Pixels outside the font image are dropped. Where two writes meet, the larger alpha stays, so a
// faint edge cannot erase what is already drawn. The row stride is the font image's width, so no
// other image may be passed.
void SetAlpha(std::vector<uint8_t>* pixels, int x, int y, uint8_t alpha)
{
    if (x < 0 || y < 0 || x >= kFontImageWidth || y >= kFontImageHeight) return;
    uint8_t& a = (*pixels)[(static_cast<size_t>(y) * kFontImageWidth + static_cast<size_t>(x)) * 4 + 3];
    a = std::max(a, alpha);
}

// A hollow box inside the cell, for the codes with no printable character.
void DrawBox(std::vector<uint8_t>* pixels, const DebugGlyph& cell, int baseline)
{
    // Leaves two free columns on each side: a cell 8 wide at x = 0 gets its box from column 2 to
    // column 5.
    const int left = cell.x + 2;
    const int right = cell.x + cell.width - 3;
    // The box is eight rows high and its lowest row lies just above the baseline.
    const int top = baseline - 8;
    const int bottom = baseline - 1;
    for (int x = left; x <= right; ++x) {
        SetAlpha(pixels, x, top, 255);
        SetAlpha(pixels, x, bottom, 255);
    }
    for (int y = top; y <= bottom; ++y) {
        SetAlpha(pixels, left, y, 255);
        SetAlpha(pixels, right, y, 255);
    }
}

// The font image: each glyph's coverage as alpha, centred across its cell,
// on a baseline at the same height in every cell, and kept inside the cell.
bool FontPixels(const char* fontPath, std::vector<uint8_t>* pixels)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    // The size is set only once the face is open. A failure does not return here: ok skips the
    // glyph loop, and the clean-up at the end still runs.
    bool ok = FT_New_Face(library, fontPath, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, kFontPixels) == 0;
    if (!ok) std::fprintf(stderr, "make_runner_resources: cannot read the font %s\n", fontPath);
    // FreeType gives the ascender in 1/64 pixel, so adding 63 before the shift rounds up: 656
    // (10.25 pixels) becomes 11.
    const int ascent = ok ? static_cast<int>((face->size->metrics.ascender + 63) >> 6) : 0;
    *pixels = ClearPixels(kFontImageWidth, kFontImageHeight);
    for (int32_t code = kFirstGlyph; ok && code <= kLastGlyph; ++code) {
        const DebugGlyph* cell = DebugFont_Glyph(code);
        // A code with no cell in the runner's table is left out of the image; that is no error.
        if (cell == nullptr) continue;
        const int baseline = cell->y + ascent;
        if (code > kLastPrintable) {
            DrawBox(pixels, *cell, baseline);
            continue;
        }
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "make_runner_resources: the font has no glyph for code %d\n", code);
            ok = false;
            break;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int width = static_cast<int>(bitmap.width);
        // A glyph 5 wide in a cell 8 wide starts one column in. One wider than its cell starts
        // left of it, and the column test below trims both sides.
        const int left = cell->x + (cell->width - width) / 2;
        // bitmap_top is the height of the bitmap's first row above the baseline, so with the
        // baseline at 11 and a bitmap_top of 8 the drawing starts at row 3.
        const int top = baseline - face->glyph->bitmap_top;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
            const int y = top + row;
            // Rows outside the cell are skipped, or a tall glyph would show up in the cell above
            // or below.
            if (y < cell->y || y >= cell->y + cell->height) continue;
            for (int column = 0; column < width; ++column) {
                const int x = left + column;
                if (x < cell->x || x >= cell->x + cell->width) continue;
                // Rows in the bitmap are pitch bytes apart, which can be more than its width.
                // FT_LOAD_RENDER gives one byte of coverage per pixel, used directly as alpha.
                SetAlpha(pixels, x, y, bitmap.buffer[row * bitmap.pitch + column]);
            }
        }
    }
    // Reached on success and on failure alike. The face is still null if the file could not be
    // opened, and it is released before the library it belongs to.
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_runner_resources <output.cpp> <font.ttf>\n");
        return 2;
    }
    // The position in this list is the entry's index in the pack: shapes at 0 to 14, the font at
    // 15, the PNG at 16. Reordering the pushes changes what the runner loads.
    std::vector<std::vector<uint8_t>> entries;
    for (const Coverage& shape : Shapes())
        entries.push_back(RawImage(kShapeSize, kShapeSize, ShapePixels(kShapeSize, kShapeSize, shape)));
    std::vector<uint8_t> font;
    if (!FontPixels(argv[2], &font)) return 1;
    entries.push_back(RawImage(kFontImageWidth, kFontImageHeight, font));
    entries.push_back(PngImage(kShapeSize, kShapeSize, ShapePixels(kShapeSize, kShapeSize, [](double x, double y) {
                                   // A soft round glow: at radius 0.75 the alpha is 0.25 to the
                                   // power 1.5, or 0.125. The fmax matters in the corners, where a
                                   // negative base with a fractional power gives NaN.
                                   return std::pow(std::fmax(0.0, 1.0 - Radius(x, y)), 1.5);
                               })));
    if (entries.size() != kEntryCount || entries.back().empty()) {
        std::fprintf(stderr, "make_runner_resources: could not make the images\n");
        return 1;
    }

    std::vector<uint8_t> pack;
    Put32(&pack, kEntryCount);
    // Offsets are worked out before any data is placed, so the rounding here must match the
    // padding in the loop below. The first shape's 16400 bytes take up 16512, which puts the
    // second at 256 + 16512 = 16768.
    uint32_t offset = kFirstOffset;
    for (const std::vector<uint8_t>& entry : entries) {
        // The size recorded is the entry's own, without the padding.
        Put32(&pack, static_cast<uint32_t>(entry.size()));
        Put32(&pack, offset);
        offset += static_cast<uint32_t>((entry.size() + kAlignment - 1) / kAlignment * kAlignment);
    }
    // Fills the gap between the table and the first entry with zeros, so that the data starts
    // where the first offset says.
    pack.resize(kFirstOffset, 0);
    for (const std::vector<uint8_t>& entry : entries) {
        pack.insert(pack.end(), entry.begin(), entry.end());
        pack.resize((pack.size() + kAlignment - 1) / kAlignment * kAlignment, 0);
    }

    // Opened only once the pack is complete, so a bad font leaves an earlier output in place.
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by tools/runner_resources/make_runner_resources at build time.\n");
    std::fprintf(out, "#include <cstdint>\n\n");
    // A const at namespace scope is private to its source file in C++, so the written definitions
    // need extern for the runner to link to them.
    std::fprintf(out, "extern const uint32_t g_RunnerResourcePackSize = %zuu;\n", pack.size());
    std::fprintf(out, "alignas(16) extern const uint8_t g_RunnerResourcePack[] = {\n");
    for (size_t i = 0; i < pack.size(); ++i) std::fprintf(out, "%u,%s", pack[i], i % 32 == 31 ? "\n" : "");
    std::fprintf(out, "};\n");
    // Buffered text may reach the disk only at the close, so a failure there must fail the build
    // step too.
    return std::fclose(out) == 0 ? 0 : 1;
}
