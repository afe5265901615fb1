// Backgrounds and tilesets: one asset kind, an image on a texture page and,
// for a tileset, the grid of tiles it holds, each tile's animation and the
// sprite its tiles collide with. The game data brings them in its BGND
// chunk; the table owns the records. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CBitmap32;
struct ChunkView;
struct TexturePageEntry;

class CBackground {
public:
    CBackground() = default;
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;
    ~CBackground() { Free(); }

    // Back to a fresh record: bitmap, owned entry and texture released.
    void Free();
    // Fills the record from the BGND record at a file offset. False, after a
    // load report, when any part of it lies outside the file.
    bool LoadFromChunk(const ChunkView& chunk, uint32_t recordOffset);
    void ReleaseTexture();
    // A texture from the bitmap (none without one), loaded now when preload is set.
    void CreateTexture();
    // Keeps an entry from the file; otherwise an owned entry over the whole bitmap.
    void MakePageEntry();

    // The tile image drawn for a tile at an animation frame: row `tile` of
    // the frame table, entry frame mod frames per tile; 0 for none.
    int32_t FrameTile(int32_t tile, int32_t frame) const;
    // The image's width and height on its page over its untrimmed size (1 without an entry).
    float RatioX() const;
    float RatioY() const;
    // The image lies on its page trimmed: offset, or cropped smaller than it is.
    bool Trimmed() const;
    // The texture the image lies on: its entry's page, or its own texture.
    int32_t TextureId() const;

    int32_t width = 0;
    int32_t height = 0;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t texture = -1;
    CBitmap32* bitmap = nullptr;  // owned; only for records made at run time
    TexturePageEntry* pageEntry = nullptr;
    int32_t pageEntryOwned = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t tileHSep = 0;  // the border around each tile on the image, horizontally
    int32_t tileVSep = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int32_t collisionSprite = -1;
    int64_t frameLength = 0;  // microseconds per animation frame
    // tileCount rows of framesPerTile tile images, inside the game data.
    const int32_t* tileFrames = nullptr;
};

// --- the table ---------------------------------------------------------------------

// Null for an index outside the table or an empty slot.
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// The first occupied slot whose name equals the text byte for byte; -1 for none.
int32_t Background_Find(const char* name);
// "<undefined>" for an index outside the table or an empty slot.
const char* Background_GetName(int32_t index);
// Appends the index of every occupied slot, in order.
void Background_GetIds(std::vector<int32_t>* ids);
int32_t Background_Count();
// A record made by code (tests and run-time tilesets); its index.
int32_t Background_Add(CBackground* background, const char* name);
// The BGND chunk. A record that does not fit the file fails the load.
bool Background_Load(const ChunkView& chunk);
// Deletes every record and empties the table.
void Background_Clear();

// --- records by index ------------------------------------------------------------

int32_t Background_GetWidth(const CBackground* background);
int32_t Background_GetHeight(const CBackground* background);
// The entry's handle when there is an entry (never its address), else the texture id.
int64_t Background_GetTexture(const CBackground* background);
// A part of the image, its rectangle in the untrimmed image's pixels and
// sampled as that many page pixels (a caller scales both for an image stored
// at another size); the angle in degrees, colours top-left first.
bool Background_DrawGeneral(const CBackground* background, float left, float top, float width, float height, float x,
                            float y, float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);

void Background_InitTextures();
void Background_FreeAll();

// The size of a background asset; false when none has the index.
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height);
