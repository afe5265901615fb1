// FONT records of both layouts read back, glyph and kerning lookup, the width
// measures, and records whose offsets or counts do not fit the file.
#include <functional>
#include <limits>

#include "runner/draw/font/font.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "tests/draw/font/font_test_support.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"

namespace {

using font_test::FontFixture;

// Builds small game data files holding a single FONT record, loads them through the fixture and
// checks the font that results. A test fills in a RecordSpec, FontFile turns it into bytes, and
// Load either produces font 0 or refuses the file. Measures and drawing are then checked through
// script calls or on the CFontQW directly. The byte layout written by FontFile matters beyond the
// writing, because the tests with damaged files reach single fields by their distance from the
// glyph count or the glyph record.
struct GlyphSpec {
    uint16_t character;
    int16_t h;
    int16_t shift;
    // Each pair is the preceding character and the amount; the pairs belong to the glyph that
    // follows it.
    std::vector<std::pair<int16_t, int16_t>> pairs;
};

struct RecordSpec {
    uint32_t version = 17;
    // The newer layout stores the size as a float that may be negative; the font answers its
    // magnitude, 14.5.
    float size = -14.5f;  // the older layout stores it whole
    int32_t lineHeight = 0;
    int32_t spread = 0;
    float xScale = 1.0f, yScale = 1.0f;
    std::vector<GlyphSpec> glyphs;
    bool emptySlotFirst = false;  // a glyph offset of 0 before the glyphs
    // Changes the finished file, given the file offsets of the glyph count and of the first glyph record.
    std::function<void(std::vector<uint8_t>&, uint32_t, uint32_t)> spoil;
};

// A file with a header and one FONT record whose page entry sits at (100, 50).
std::vector<uint8_t> FontFile(const RecordSpec& spec)
{
    gamedata::GameDataWriter writer;
    gamedata::HeaderDescription header;
    header.formatVersion = spec.version;
    gamedata::WriteHeader(writer, header);
    gamedata::ChunkBuilder& chunk = writer.AddChunk("FONT");
    chunk.U32(1);
    // The record's offset is not known yet, so a zero is written here and patched once the page
    // entry is out of the way.
    const uint32_t recordSlot = chunk.Size();
    chunk.U32(0);
    const gamedata::Label entry = chunk.Here();
    // Eleven 16-bit fields take 22 bytes; the two bytes of padding after them make 24, which keeps
    // the record on a 4-byte boundary.
    for (int16_t field : {100, 50, 256, 128, 0, 0, 256, 128, 256, 128, 0}) chunk.U16(static_cast<uint16_t>(field));
    chunk.Pad(2);
    chunk.PatchLabelRef(recordSlot, chunk.Here());
    chunk.StringRef(std::string("fnt_test"));
    chunk.StringRef(std::string("Test Face"));
    if (spec.version >= 17)
        chunk.F32(spec.size);
    else
        chunk.I32(static_cast<int32_t>(spec.size));
    chunk.U32(1);                                   // bold
    chunk.U32(0);                                   // italic
    // Three values share one word: the first character in the low 16 bits, the character set in
    // the next 8, and the anti-alias level plus one in the top 8. Here that is 0x04020041, and the
    // level must read back as 3.
    chunk.U32(65 | (2u << 16) | ((3u + 1) << 24));  // first 65, character set 2, anti-alias 3
    chunk.U32(90);
    chunk.LabelRef(entry);
    chunk.F32(spec.xScale);
    chunk.F32(spec.yScale);
    // These four words exist only from version 17 on: ascender offset, ascender, SDF spread and
    // line height. With an older version the glyph count follows the scales directly.
    if (spec.version >= 17) {
        chunk.I32(2);
        chunk.I32(11);
        chunk.I32(spec.spread);
        chunk.I32(spec.lineHeight);
    }
    const uint32_t slots = static_cast<uint32_t>(spec.glyphs.size()) + (spec.emptySlotFirst ? 1 : 0);
    const uint32_t countAt = chunk.Size();
    chunk.U32(slots);
    const uint32_t glyphSlots = chunk.Size();
    // Reserves the offset table as zeros. With emptySlotFirst the first slot is never patched and
    // stays 0, and the glyphs move up by one slot.
    chunk.Pad(4 * slots);
    uint32_t firstGlyph = 0;
    for (size_t i = 0; i < spec.glyphs.size(); ++i) {
        const GlyphSpec& glyph = spec.glyphs[i];
        if (i == 0) firstGlyph = chunk.Size();
        chunk.PatchLabelRef(glyphSlots + 4 * static_cast<uint32_t>(i + (spec.emptySlotFirst ? 1 : 0)), chunk.Here());
        // Eight 16-bit fields make a 16-byte glyph header with the number of pairs last, at byte
        // 14. The pairs must follow at once, 4 bytes each.
        for (int16_t field : {static_cast<int16_t>(glyph.character), int16_t{4}, int16_t{6}, int16_t{8}, glyph.h,
                              glyph.shift, int16_t{1}, static_cast<int16_t>(glyph.pairs.size())})
            chunk.U16(static_cast<uint16_t>(field));
        for (const auto& [character, amount] : glyph.pairs) {
            chunk.U16(static_cast<uint16_t>(character));
            chunk.U16(static_cast<uint16_t>(amount));
        }
    }
    writer.AddStringChunk();
    std::vector<uint8_t> bytes = writer.Finish();
    if (spec.spoil) {
        // Starts behind the 8-byte header of the whole file. Each chunk is a 4-byte tag, a 4-byte
        // length and its data, so a step is 8 + length; the walk ends because a FONT chunk was
        // added above.
        uint32_t position = 8;  // find the FONT chunk's data
        while (std::memcmp(&bytes[position], "FONT", 4) != 0) {
            uint32_t length = 0;
            std::memcpy(&length, &bytes[position + 4], 4);
            position += 8 + length;
        }
        // The noted positions count from the start of the chunk's data, so the chunk's place and
        // its 8-byte header are added to get file offsets.
        spec.spoil(bytes, position + 8 + countAt, position + 8 + firstGlyph);
    }
    return bytes;
}

// The expected numbers in the tests come from here: the tallest glyph is 15, A and B advance by
// 10, and U+25AF, which replaces missing characters, by 7. The pairs of B are in ascending order
// of the preceding character.
const std::vector<GlyphSpec> kGlyphs = {
    {65, 12, 10, {}},
    {66, 15, 10, {{65, -2}, {67, 1}, {86, -3}}},
    {0x25AF, 9, 7, {}},
};

class FontChunk : public FontFixture {};

TEST_F(FontChunk, BothLayoutsReadBack)
{
    RecordSpec newer;
    newer.glyphs = kGlyphs;
    newer.spread = 6;
    ASSERT_TRUE(Load(FontFile(newer))) << m_console.text;
    ASSERT_EQ(Font_Count(), 1);
    CFontQW* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(Font_GetName(0), "fnt_test");
    EXPECT_EQ(Font_Find("fnt_test"), 0);
    EXPECT_STREQ(font->GetFontName(), "Test Face");
    EXPECT_FLOAT_EQ(font->GetSize(), 14.5f);
    EXPECT_EQ(font->ascenderOffset, 2);
    EXPECT_EQ(font->ascender, 11);
    // The font counts as SDF because the record's spread is not zero; the older layout has no such
    // field and gives a font that is not SDF.
    EXPECT_TRUE(font->IsSDF());
    EXPECT_EQ(font->GetSDFSpread(), 6);
    EXPECT_EQ(font->lineHeight, 15);  // 0 in the record: the tallest glyph
    EXPECT_TRUE(font->IsBold());
    EXPECT_EQ(font->GetFirst(), 65);
    EXPECT_EQ(font->GetLast(), 90);
    EXPECT_EQ(font->charset, 2);
    EXPECT_EQ(font->antialias, 3);
    ASSERT_NE(font->pageEntry, nullptr);
    EXPECT_EQ(font->pageEntry->x, 100);
    EXPECT_EQ(font->textureWidth, 256);
    EXPECT_FALSE(font->IsFreeType());

    RecordSpec older;
    older.version = 16;
    older.size = 12.0f;
    older.glyphs = kGlyphs;
    ASSERT_TRUE(Load(FontFile(older))) << m_console.text;
    font = Font_Get(0);
    EXPECT_FLOAT_EQ(font->GetSize(), 12.0f);
    // The older layout carries no ascender, so it reads as 0, while the line height still comes
    // from the tallest glyph.
    EXPECT_EQ(font->ascender, 0);
    EXPECT_EQ(font->lineHeight, 15);
    EXPECT_FALSE(font->IsSDF());
    EXPECT_NE(font->FindGlyph(66), nullptr);

    RecordSpec explicitLine;
    explicitLine.glyphs = kGlyphs;
    // A line height in the record takes precedence over the tallest glyph's 15.
    explicitLine.lineHeight = 30;
    ASSERT_TRUE(Load(FontFile(explicitLine)));
    EXPECT_EQ(Font_Get(0)->GetLineHeight(), 30);
}

// The scales and the line height are the file's: the measures the text
// built-ins answer convert them as the processor does, so a product no int
// holds (or a NaN) is the lowest int.
TEST_F(FontChunk, MeasuresOfScalesPastTheIntRangeAreTheLowestInt)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 31 x 0.5 = 15.5 is cut to 15, and "AB" is 10 + 10 = 20 wide. INT32_MAX fails even at scale
    // 1, because as a float it rounds up to 2^31, one more than an int holds. In the last two rows
    // the width is what goes out of range, and the height stays 30.
    const struct {
        float xScale, yScale;
        int32_t lineHeight;
        double height, width;  // string_height and string_width (the widest line, at least 0) of "AB"
    } cases[] = {
        {1.0f, 0.5f, 31, 15, 20},       {1.0f, nan, 30, INT32_MIN, 20},
        {1.0f, inf, 30, INT32_MIN, 20}, {1.0f, 1.0f, INT32_MAX, INT32_MIN, 20},
        {nan, 1.0f, 30, 30, 0},         {3.0e9f, 1.0f, 30, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xScale << " " << c.yScale << " " << c.lineHeight);
        RecordSpec spec;
        spec.glyphs = kGlyphs;
        spec.xScale = c.xScale;
        spec.yScale = c.yScale;
        spec.lineHeight = c.lineHeight;
        ASSERT_TRUE(Load(FontFile(spec))) << m_console.text;
        // The measuring built-ins use the current font, so it is selected again after each load.
        EXPECT_EQ(Call("draw_set_font", {Font(0)}).error, "");
        EXPECT_EQ(Num("string_height", {S("AB")}), c.height);
        EXPECT_EQ(Num("string_width", {S("AB")}), c.width);
    }
}

// Blocks of such lines, and of a game's separation, add up in 32 bits as
// the processor adds them: measured, and placed by every alignment.
TEST_F(FontChunk, BlocksOfLinesPastTheIntRangeAddUpIn32Bits)
{
    const double most = 2147483647.0;
    // The height is one line height plus the separation for each further line, modulo 2^32. Two
    // lines of -2^31 make -2^32, which is 0, and a third brings back -2^31. In the third row 30 +
    // 2^32 - 2 leaves 28. In the last, 30 + 2^31 - 1 is 2^31 + 29, which wraps to INT32_MIN + 29.
    const struct {
        float xScale;
        int32_t lineHeight;
        const char* text;
        double separation;
        double height;  // string_height_ext
    } cases[] = {
        {1.0f, INT32_MAX, "A\nB", -1, 0},                // two lowest ints
        {1.0f, INT32_MAX, "A\nB\nA", -1, INT32_MIN},     // three
        {1.0f, 30, "A\nB\nA", most, 28},                 // 30 + 2 x (2^31 - 1)
        {1.0f, 30, "A\nB\nA\nB", -2147483648.0, 120},    // a negative separation is the line height
        {3.0e9f, 30, "AB\nAB", most, INT32_MIN + 29},    // lines no int measures, right-aligned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineHeight << " " << c.text << " " << c.separation);
        RecordSpec spec;
        spec.glyphs = kGlyphs;
        spec.xScale = c.xScale;
        spec.lineHeight = c.lineHeight;
        ASSERT_TRUE(Load(FontFile(spec))) << m_console.text;
        EXPECT_EQ(Call("draw_set_font", {Font(0)}).error, "");
        EXPECT_EQ(Num("string_height_ext", {S(c.text), R(c.separation), R(-1)}), c.height);
        // All nine alignments are drawn, since each derives its starting point from these wrapped
        // sizes in its own way. Only the absence of a script error is checked, not the positions.
        for (const double valign : {0.0, 1.0, 2.0})
            for (const double halign : {0.0, 1.0, 2.0}) {
                EXPECT_EQ(Call("draw_set_valign", {R(valign)}).error, "");
                EXPECT_EQ(Call("draw_set_halign", {R(halign)}).error, "");
                EXPECT_EQ(Call("draw_text", {R(0), R(0), S(c.text)}).error, "");
                EXPECT_EQ(Call("draw_text_ext", {R(0), R(0), S(c.text), R(c.separation), R(-1)}).error, "");
                EXPECT_EQ(Call("draw_text_ext_colour",
                               {R(0), R(0), S(c.text), R(c.separation), R(-1), R(0), R(0), R(0), R(0), R(1)})
                              .error,
                          "");
            }
    }
}

TEST_F(FontChunk, LookupFallsBackAndKerningIsFound)
{
    RecordSpec spec;
    spec.glyphs = kGlyphs;
    spec.emptySlotFirst = true;  // an empty glyph slot is never searched
    ASSERT_TRUE(Load(FontFile(spec))) << m_console.text;
    CFontQW* font = Font_Get(0);
    // The file has four slots, but the empty one is not counted.
    EXPECT_EQ(font->glyphCount, 3);
    EXPECT_EQ(font->FindGlyph(65)->character, 65);
    EXPECT_EQ(font->FindGlyph('Z')->character, 0x25AF);
    // This code does not fit the 16-bit character field; cut down to 16 bits it would be 0. It
    // must be treated as missing and get U+25AF.
    EXPECT_EQ(font->FindGlyph(0x10000)->character, 0x25AF);

    const FontGlyph* b = font->FindGlyph(66);
    // The pairs hang on B and are searched by the character before it. Besides the three present,
    // 66 falls between two entries, and 0 and 0xFFFF lie before the first and after the last. A
    // null result counts as amount 0.
    struct {
        uint16_t preceding;
        int amount;  // 0: no pair
    } const kPairs[] = {{65, -2}, {67, 1}, {86, -3}, {66, 0}, {0, 0}, {0xFFFF, 0}};
    for (const auto& pair : kPairs) {
        const FontKerningPair* found = font->FindKerning(pair.preceding, b);
        EXPECT_EQ(found != nullptr ? found->amount : 0, pair.amount) << pair.preceding;
    }

    // Without U+25AF a missing character has no glyph at all.
    RecordSpec bare;
    bare.glyphs = {kGlyphs[0], kGlyphs[1]};
    ASSERT_TRUE(Load(FontFile(bare)));
    EXPECT_EQ(Font_Get(0)->FindGlyph('Z'), nullptr);
    EXPECT_EQ(Font_Get(0)->FindGlyph(0x25AF), nullptr);
}

TEST_F(FontChunk, LineAndRunWidths)
{
    RecordSpec spec;
    spec.glyphs = kGlyphs;
    ASSERT_TRUE(Load(FontFile(spec)));
    CFontQW* font = Font_Get(0);
    const uint32_t empty[] = {0};
    const uint32_t ab[] = {'A', 'B', 0};
    const uint32_t withMissing[] = {'A', 'q', 0};  // q draws as U+25AF, shift 7
    EXPECT_EQ(font->GetLineWidth(nullptr, 3.0f), 0);
    EXPECT_EQ(font->GetLineWidth(empty, 3.0f), 0);
    // 10 + 3 + 10: the spacing stands only between the two characters.
    EXPECT_EQ(font->GetLineWidth(ab, 3.0f), 23);  // no spacing after the last character
    EXPECT_EQ(font->GetLineWidth(withMissing, 0.0f), 17);
    // A run that stops before the end of the line includes the spacing after its last character,
    // 10 + 3 = 13, so the next character can start there. A count of 5 stops at the terminator and
    // gives the full line's 23.
    EXPECT_FLOAT_EQ(font->GetRunWidth(ab, 1, 3.0f), 13.0f);
    EXPECT_FLOAT_EQ(font->GetRunWidth(ab, 5, 3.0f), 23.0f);
    EXPECT_FLOAT_EQ(font->GetRunWidth(ab, 0, 3.0f), 0.0f);
    font->xScale = 1.5f;
    EXPECT_EQ(font->GetLineWidth(ab, 0.5f), 30);  // 15, then trunc(15 + 0.5) + 15
    // The character width is the unscaled advance: still 10 here, although the line measure above
    // used 15.
    EXPECT_EQ(font->GetCharWidth('B'), 10);
    EXPECT_EQ(UTF32_Length(ab), 2);
}

TEST_F(FontChunk, RecordsThatDoNotFitAreRefused)
{
    // Overwrites one 32-bit word of the finished file in place, so the other offsets stay valid
    // and only one field is wrong.
    auto put = [](std::vector<uint8_t>& bytes, uint32_t at, uint32_t word) { std::memcpy(&bytes[at], &word, 4); };
    // The distances follow the version 17 layout that FontFile writes. From the glyph count, +4 is
    // the first glyph offset, -28 the page entry reference and -52 the typeface string. An offset
    // of size - 8 leaves only 8 of a glyph header's 16 bytes inside the file, and glyph + 1 breaks
    // the alignment.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&, uint32_t, uint32_t)> spoil;
    } const kCases[] = {
        {"glyph count past the file",
         [&](std::vector<uint8_t>& b, uint32_t count, uint32_t) { put(b, count, 0x10000000); }},
        {"negative glyph count", [&](std::vector<uint8_t>& b, uint32_t count, uint32_t) { put(b, count, 0xFFFFFFFF); }},
        {"glyph outside the file",
         [&](std::vector<uint8_t>& b, uint32_t count, uint32_t) { put(b, count + 4, 0x7FFFFFF0); }},
        {"glyph cut off by the end", [&](std::vector<uint8_t>& b, uint32_t count,
                                         uint32_t) { put(b, count + 4, static_cast<uint32_t>(b.size() - 8)); }},
        {"odd glyph offset",
         [&](std::vector<uint8_t>& b, uint32_t count, uint32_t glyph) { put(b, count + 4, glyph + 1); }},
        {"kerning count past the file",
         [](std::vector<uint8_t>& b, uint32_t, uint32_t glyph) {
             // Sets the pair count, low byte first, to 0x7FFF: 32767 pairs of 4 bytes would need
             // 131068 bytes, far more than this file has.
             b[glyph + 14] = 0xFF;
             b[glyph + 15] = 0x7F;
         }},
        {"page entry outside the file",
         [&](std::vector<uint8_t>& b, uint32_t count, uint32_t) { put(b, count - 28, 0x7FFFFFF0); }},
        {"typeface outside the file",
         [&](std::vector<uint8_t>& b, uint32_t count, uint32_t) { put(b, count - 52, 0x7FFFFFF0); }},
    };
    for (const Case& test : kCases) {
        RecordSpec spec;
        spec.glyphs = kGlyphs;
        spec.spoil = test.spoil;
        // Emptied for each case, so that a message from the case before cannot pass for this
        // one's.
        m_console.text.clear();
        EXPECT_FALSE(Load(FontFile(spec))) << test.what;
        EXPECT_NE(m_console.text.find("Game data: "), std::string::npos) << test.what << ": " << m_console.text;
        // A refused file must leave the font table empty, without a half-read font in it.
        EXPECT_EQ(Font_Count(), 0) << test.what;
    }
}

}  // namespace
