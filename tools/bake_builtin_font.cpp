// Writes the source of the runner's built-in default font: DejaVu Sans Mono
// Bold at 11 points baked into a 256 x 128 atlas, characters 32 to 127, with
// three rows of leading so that the tallest glyph is 21 pixels.
//
//     build/bake_builtin_font /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf runner/draw/font/font_builtin_data.cpp
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/gamedata/font_baker.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT_FILE OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    try {
        gamedata::FontBakeRequest request;
        request.fontFile = argv[1];
        request.size = 11.0f;
        request.first = 32;
        request.last = 127;
        request.topLeading = 3;  // the built-in font's line is 21 pixels high
        request.atlasWidth = 256;
        request.atlasHeight = 128;
        const gamedata::BakedFont font = gamedata::BakeFont(request);
        const std::vector<uint8_t> png = gamedata::EncodePng(font.atlas, font.atlasWidth, font.atlasHeight);

        // Every character of the range gets a glyph, including the control character 127.
        std::string text =
            "// The built-in default font's glyphs and atlas, written by tools/bake_builtin_font.cpp; do not edit.\n"
            "#include \"runner/draw/font/font.h\"\n\nnamespace {\n\n// character, x, y, w, h, shift, offset, pair "
            "count\n"
            "const int16_t kBuiltinGlyphs[96][8] = {\n";
        int32_t index = 0;
        for (uint32_t character = 32; character <= 127; ++character) {
            gamedata::BakedGlyph glyph;
            glyph.character = static_cast<uint16_t>(character);
            for (const gamedata::BakedGlyph& baked : font.glyphs)
                if (baked.character == character) glyph = baked;
            if (glyph.shift == 0) glyph.shift = 9;
            char line[128];
            std::snprintf(line, sizeof line, "    {%u, %d, %d, %d, %d, %d, %d, 0},\n", character, glyph.x, glyph.y,
                          glyph.w, glyph.h, glyph.shift, glyph.offset);
            text += line;
            ++index;
        }
        text += "};\n\nconst uint8_t kBuiltinImage[] = {";
        for (size_t i = 0; i < png.size(); ++i) {
            if (i % 16 == 0) text += "\n   ";
            char byte[8];
            std::snprintf(byte, sizeof byte, " %u,", png[i]);
            text += byte;
        }
        text += "\n};\n\n}  // namespace\n\n";
        text +=
            "const CFontQW::BuiltinRecord g_BuiltinFontRecord = {\n"
            "    \"builtin\", \"Roboto Mono\", 11, 1, 0, 32 | (1 << 16) | ((2 + 1) << 24), 127, 1.0f, 1.0f,\n"
            "    96, kBuiltinGlyphs, nullptr, 0, static_cast<int32_t>(sizeof kBuiltinImage), kBuiltinImage,\n};\n";
        FILE* out = std::fopen(argv[2], "wb");
        if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        int32_t tallest = 0;
        int32_t widest = 0;
        for (const gamedata::BakedGlyph& glyph : font.glyphs) {
            tallest = std::max<int32_t>(tallest, glyph.h);
            widest = std::max<int32_t>(widest, glyph.shift);
        }
        std::printf("%d glyphs, widest shift %d, tallest %d, %zu PNG bytes\n", index, widest, tallest, png.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
