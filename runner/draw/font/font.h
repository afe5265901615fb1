// CFontQW: one font of any kind (read from the game data, made from a font
// file at run time, made from a sprite, or the built-in default), with its
// glyph records sorted by character and the kerning pairs that follow each.
#pragma once

#include <cstdint>

class OVObjectBase;
struct ChunkView;
struct RValue;
struct FT_FaceRec_;
struct TexturePageEntry;
struct Texture;

// When this glyph follows `character`, the pen moves by `amount` first.
struct FontKerningPair {
    int16_t character;
    int16_t amount;
};

// 16 bytes, then kerningCount pairs sorted by character. The layout is the
// file's: game-data glyphs are used in place.
struct FontGlyph {
    uint16_t character;
    int16_t x;  // 0xFFFF (with y) while a run-time glyph is not in its cache
    int16_t y;
    int16_t w;  // a sprite font's glyph keeps its frame here
    int16_t h;  // from the line top, so it counts the blank rows above the image
    int16_t shift;
    int16_t offset;
    int16_t kerningCount;

    FontKerningPair* Pairs() { return reinterpret_cast<FontKerningPair*>(this + 1); }
    const FontKerningPair* Pairs() const { return reinterpret_cast<const FontKerningPair*>(this + 1); }
    bool IsCached() const { return static_cast<uint16_t>(x) != 0xFFFF || static_cast<uint16_t>(y) != 0xFFFF; }
    void MarkUncached()
    {
        x = static_cast<int16_t>(0xFFFF);
        y = static_cast<int16_t>(0xFFFF);
    }
};
static_assert(sizeof(FontGlyph) == 16, "the file's glyph record is 16 bytes");

struct FontEffectParams {
    bool enabled = false;
    float thickness = 0.0f;
    uint32_t coreColour = 0xFFFFFFFFu;
    float coreAlpha = 1.0f;
    bool glowEnable = false;
    float glowStart = 0.0f;
    float glowEnd = 32.0f;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowAlpha = 1.0f;
    bool outlineEnable = false;
    float outlineDistance = 1.0f;
    uint32_t outlineColour = 0xFFFFFFFFu;
    float outlineAlpha = 1.0f;
    bool dropShadowEnable = false;
    float dropShadowSoftness = 0.0f;
    float dropShadowOffsetX = 0.0f;
    float dropShadowOffsetY = 0.0f;
    uint32_t dropShadowColour = 0xFF000000u;
    float dropShadowAlpha = 1.0f;
};

// One cell of a run-time font's glyph cache texture.
struct FontCacheCell {
    FontCacheCell* next = nullptr;
    FontCacheCell* prev = nullptr;
    FontGlyph* owner = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t lastUsedFrame = 0;
};

// The square texture a run-time font renders its glyphs into, one glyph a
// cell. Cells are handed out in a ring: the one assigned longest ago is reused.
struct FontGlyphCache {
    FontCacheCell* head = nullptr;  // most recently assigned
    FontCacheCell* tail = nullptr;  // next to be reused
    FontCacheCell* cellBlock = nullptr;
    Texture* image = nullptr;  // the cache page's device texture, with the CPU copy glyphs are rendered into
    FT_FaceRec_* face = nullptr;
    int32_t cacheTexture = -1;
    int32_t cellCount = 0;
    int32_t cellWidth = -1;
    int32_t cellHeight = -1;
    int32_t cacheWidth = 0;
    int32_t cacheHeight = 0;
    int32_t marginX = 2;
    int32_t marginY = 2;
    bool sdf = false;
    int32_t spread = 8;

    // A new empty grid for the current cell size; every glyph becomes uncached.
    void Reset();
    // Renders the glyph into the reused cell; null only when there is no cell at all.
    FontCacheCell* AddGlyph(FontGlyph* glyph, uint32_t frame, bool antialias);
    void FreeCells();
};

class CFontQW {
public:
    CFontQW();
    // From a font file through FreeType; valid says whether it worked.
    CFontQW(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
    // From a sprite's frames, one character each.
    CFontQW(int32_t sprite, const char* charactersUtf8, bool proportional, int32_t separation);
    struct BuiltinRecord;
    explicit CFontQW(const BuiltinRecord& record);
    virtual ~CFontQW();
    CFontQW(const CFontQW&) = delete;
    CFontQW& operator=(const CFontQW&) = delete;

    void Clear();
    // Reads a FONT record in place; false (after a load report) for a record
    // whose offsets or counts do not fit the file.
    bool LoadFromChunk(const ChunkView& file, uint32_t recordOffset, uint32_t formatVersion);
    void LoadFreeType();

    // The glyph, else the U+25AF glyph, else null. A run-time font renders it into its cache here.
    FontGlyph* FindGlyph(int32_t character);
    const FontKerningPair* FindKerning(uint16_t preceding, const FontGlyph* glyph) const;
    int32_t GetCharWidth(int32_t character);
    int32_t GetLineWidth(const uint32_t* line, float spacing);
    float GetRunWidth(const uint32_t* line, int32_t count, float spacing);
    int32_t GetLineHeight() const;

    // One line of text whose top is at y, starting at x. Colours are script
    // colours; c1 to c4 are the line's top-left, top-right, bottom-right and
    // bottom-left colours. The first three use the font's scales.
    void DrawLine(float x, float y, const uint32_t* line, uint32_t colour, float alpha);
    void DrawLineColour(float x, float y, const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
    // Laid-out text: the spacings are added after every character and after every space.
    void DrawLineAt(float x, float y, const uint32_t* line, uint32_t colour, float alpha, float characterSpacing,
                    float wordSpacing);
    // Angles in degrees.
    void DrawLineTransformed(float x, float y, const uint32_t* line, float xs, float ys, float angle, uint32_t colour,
                             float alpha);
    void DrawLineTransformedColour(float x, float y, const uint32_t* line, float xs, float ys, float angle, uint32_t c1,
                                   uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    bool IsSDF() const { return sdf; }
    bool IsFreeType() const { return cellOfGlyph != nullptr; }
    int32_t GetSDFSpread() const { return sdfSpread; }
    float GetSize() const { return size; }
    int32_t GetFirst() const { return first; }
    int32_t GetLast() const { return last; }
    bool IsBold() const { return bold; }
    bool IsItalic() const { return italic; }
    const char* GetFontName() const { return name; }
    // The page entry when the font has one, else its texture index.
    int64_t GetTexture() const;
    void ReleaseTexture();

    void SetSDF(bool on);
    void SetSDFSpread(int32_t spread);
    // Every key present in the struct is read, limited to its range and kept.
    void SetEffectParams(OVObjectBase* params);
    // A new struct of the effect parameters.
    void GetEffectParams(RValue* result) const;

    char* name = nullptr;
    TexturePageEntry* pageEntry = nullptr;
    FontGlyph** glyphs = nullptr;
    uint8_t* fileData = nullptr;
    FontGlyphCache glyphCache;
    FontCacheCell** cellOfGlyph = nullptr;
    int32_t fileSize = 0;
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t sdfSpread = 8;
    FontEffectParams effects;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32;
    int32_t last = 128;
    int32_t spriteIndex = -1;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t lineHeight = 0;
    int32_t texture = -1;
    int32_t glyphCount = 0;
    float xScale = 1.0f;
    float yScale = 1.0f;
    bool bold = false;
    bool italic = false;
    bool valid = true;
    bool sdf = false;

private:
    // Glyph records this font allocated: one block, or one per record (run-time fonts).
    void* ownedGlyphBlock = nullptr;
    bool ownsEachGlyph = false;
    void FreeGlyphs();
    void DrawSpriteLine(float x, float y, const uint32_t* line, uint32_t colour, float alpha);
    void DrawSpriteLineAt(float x, float y0, const uint32_t* line, uint32_t colour, float alpha,
                          float characterSpacing);
    void DrawSpriteLineColour(float x, float y, const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3,
                              uint32_t c4, float alpha);
    void DrawSpriteLineTransformed(float x, float y, const uint32_t* line, float xs, float ys, float angle,
                                   uint32_t colour, float alpha);
    void DrawSpriteLineTransformedColour(float x, float y, const uint32_t* line, float xs, float ys, float angle,
                                         uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
};

// The static description of the built-in default font.
struct CFontQW::BuiltinRecord {
    const char* name;
    const char* typeface;
    int32_t size;
    int32_t bold;
    int32_t italic;
    int32_t firstCharWord;  // first, character set and anti-alias level + 1, as in a FONT record
    int32_t last;
    float xScale;
    float yScale;
    int32_t glyphCount;
    const int16_t (*glyphs)[8];   // the eight 16-bit glyph fields of each glyph
    const int16_t* const* pairs;  // each glyph's pairs (character, amount), or null
    int32_t pairTotal;
    int32_t imageSize;
    const uint8_t* image;  // a PNG
};
extern const CFontQW::BuiltinRecord g_BuiltinFontRecord;
// The built-in font, made on first use; owned by the font module.
CFontQW* Font_GetBuiltin();
// At shut-down; the next use makes it again.
void Font_FreeBuiltin();

// Values of a 32-bit text before its terminator.
int32_t UTF32_Length(const uint32_t* text);
