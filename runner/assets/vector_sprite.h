// Vector sprite art: shapes tessellated before they were stored, placed by a
// timeline of frames. Coordinates are in twentieths of a pixel, colour
// transforms are 8.8 fixed-point multipliers with additions, and gradients
// span -16384 to 16384 units. The block reader builds these records; the
// sprite owns them and drawing only reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TexturePageEntry;

constexpr float VECTOR_UNIT_SCALE = 0.05f;  // art units to pixels
constexpr uint32_t VECTOR_MAX_VERTS = 65536;

enum VectorItemType : uint32_t {
    VECTOR_ITEM_EMPTY = 0,
    VECTOR_ITEM_SHAPE = 1,
    VECTOR_ITEM_BITMAP = 2,
};

enum VectorFillType : uint32_t {
    VECTOR_FILL_NONE = 0,  // a fill type the reader does not know: the slot stays empty
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};

struct VectorGradientStop {
    int32_t ratio;    // 0..255
    uint32_t colour;  // 0xAABBGGRR
};

struct VectorFillStyle {
    uint32_t type = VECTOR_FILL_NONE;
    uint32_t colour = 0;        // solid
    uint32_t gradientKind = 0;  // 0 linear, 1 radial
    int32_t rampEntry = -1;     // entry of the sprite's frame entries holding a baked ramp
    float matrix[16] = {};      // the fill transform
    std::vector<VectorGradientStop> stops;
    int32_t rampTexture = -1;  // texture page of the ramp made at load
    uint32_t bitmapKind = 0;   // 0, 2 repeat; 1, 3 clamp
    uint32_t bitmapId = 0;
    int32_t bitmapItem = -1;  // index of the bitmap item with that id
};

// Index arrays hold 16-bit vertex indexes, checked against their vertex
// arrays when read.
struct VectorMesh {
    uint32_t word0 = 0;
    int32_t fillStyle = -1;
    int32_t lineStyle = -1;
    std::vector<float> fillVertices;        // A pairs
    std::vector<uint16_t> indexPairs;       // B pairs, kept, not drawn
    std::vector<uint16_t> fillTriangles;    // C triples
    std::vector<float> lineVertices;        // D pairs
    std::vector<uint16_t> lineTriangles;    // E triples
    std::vector<uint16_t> fillFringeEdges;  // F pairs
    std::vector<float> fillFringeOffsets;   // G pairs, one per fill vertex
    std::vector<uint16_t> lineFringeEdges;  // H pairs
    std::vector<float> lineFringeOffsets;   // I pairs, one per line vertex

    uint32_t FillVertexCount() const { return static_cast<uint32_t>(fillVertices.size() / 2); }
    uint32_t LineVertexCount() const { return static_cast<uint32_t>(lineVertices.size() / 2); }
};

struct VectorSubshape {
    std::vector<VectorMesh> meshes;
    std::vector<VectorFillStyle> fillStyles;
    std::vector<uint32_t> lineColours;
};

struct VectorShape {
    float stored[4] = {};
    std::vector<VectorSubshape> subshapes;
};

struct VectorBitmap {
    uint32_t dataKind = 0;
    int32_t texture = -1;     // page of the decoded image, -1 none
    int32_t atlasEntry = -1;  // entry of the sprite's frame entries, -1 none
    int32_t width = 0;
    int32_t height = 0;
    // Where the image data lies inside the block (versions below 8), until decoded.
    size_t dataOffset = 0, dataLength = 0, alphaOffset = 0, alphaLength = 0, paletteOffset = 0, paletteLength = 0;
};

struct VectorItem {
    uint32_t type = VECTOR_ITEM_EMPTY;
    uint32_t id = 0;
    VectorShape shape;    // type 1
    VectorBitmap bitmap;  // type 2
};

// Colour lanes in the colour's byte order: red, green, blue, alpha.
struct VectorFrameObject {
    int32_t placed = 0;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;  // above 0: a clip for the objects up to this depth
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {};
    int32_t fringeAdd[4] = {};
    float bounds[4] = {};
    float matrix[16] = {};
};

struct VectorFrame {
    float bounds[4] = {};  // pixels: min x, max x, min y, max y
    std::vector<VectorFrameObject> objects;
};

struct VectorTimeline {
    uint32_t word = 0;
    float bounds[4] = {};  // pixels: min x, max x, min y, max y
    std::vector<VectorFrame> frames;
};

// One run-length mask stream inside the block.
struct VectorMaskStream {
    const uint8_t* data;
    uint32_t size;
};

struct VectorArt {
    uint32_t version = 4;
    const uint8_t* jpegTables = nullptr;  // inside the block; valid while reading
    uint32_t jpegTablesLength = 0;
    std::vector<VectorItem> items;
    VectorTimeline timeline;
    uint32_t maskWidth = 0;
    uint32_t maskHeight = 0;
    std::vector<VectorMaskStream> masks;  // inside the block; valid while reading
    // The texture-page entries that ramps and bitmaps name by index (formats
    // 8 and above; an entry may be null). They live in the game data; the
    // sprite's own frame entries stay null, as nothing else may index them
    // by frame.
    std::vector<const TexturePageEntry*> entries;
};

// Reads a vector block of `size` bytes. Every count and length is checked
// against the block's end and every mesh index against its vertex array; a
// damaged block gives false with the reason in `error`.
bool VectorBlock_Read(const uint8_t* block, size_t size, VectorArt* art, std::string* error);

// The ramp colour at ratio t (clamped to 0..255) of stops in ratio order.
uint32_t VectorGradient_ColourAt(const std::vector<VectorGradientStop>& stops, int32_t t);

// Fills `bits` (rows of (width + 7) / 8 bytes, cleared by the caller) from
// runs: a byte b gives (b & 127) + 1 pixels of value b >> 7, row after row.
void VectorMask_Decode(const uint8_t* runs, uint32_t size, int32_t width, int32_t height, uint8_t* bits);

// Makes the ramp textures of gradient fills and decodes the bitmaps of
// versions below 8 into texture pages.
void VectorArt_CreateTextures(VectorArt* art, const uint8_t* block);
// Frees the pages VectorArt_CreateTextures made.
void VectorArt_FreeTextures(VectorArt* art);
