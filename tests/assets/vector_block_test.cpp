// The vector block reader on blocks the game-data writer makes: headers and
// versions, mesh layouts, ramps and run-length masks, and damaged blocks
// refused whole with the sprite left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/vector_block_writer.h"

namespace vector_block_test {

using gamedata::VectorArtDescription;

// A square of side `size` pixels at the origin, filled with the colour; a
// fringe on its four edges and a line along its top.
gamedata::VectorItemDescription Square(float size, uint32_t colour)
{
    const float s = size * 20.0f;
    gamedata::VectorMeshDescription mesh;
    mesh.fillStyle = 0;
    mesh.lineStyle = 0;
    mesh.fillVertices = {0, 0, s, 0, s, s, 0, s};
    mesh.indexPairs = {0, 1};
    mesh.fillTriangles = {0, 1, 2, 0, 2, 3};
    mesh.lineVertices = {0, 0, s, 0, s, 20};
    mesh.lineTriangles = {0, 1, 2};
    mesh.fillFringeEdges = {0, 1, 1, 2, 2, 3, 3, 0};
    mesh.fillFringeOffsets = {-1, -1, 1, -1, 1, 1, -1, 1};
    mesh.lineFringeEdges = {0, 1};
    mesh.lineFringeOffsets = {0, -1, 0, -1, 0, 1};
    gamedata::VectorSubshapeDescription sub;
    sub.fills = {{}};
    sub.fills[0].colour = colour;
    sub.lineColours = {0xFF000000u};
    sub.meshes = {mesh};
    gamedata::VectorItemDescription item;
    item.id = 1;
    item.subshapes = {sub};
    return item;
}

VectorArtDescription SquareArt(uint32_t version, int32_t frames)
{
    VectorArtDescription art;
    art.version = version;
    art.items = {Square(10.0f, 0xFF0000FFu)};
    art.bounds[1] = 10.0f;
    art.bounds[3] = 10.0f;
    for (int32_t i = 0; i < frames; ++i) art.frames.push_back({{{}}});
    return art;
}

bool Read(const std::vector<uint8_t>& block, VectorArt* art, std::string* error = nullptr)
{
    std::string reason;
    const bool read = VectorBlock_Read(block.data(), block.size(), art, &reason);
    if (error != nullptr) *error = reason;
    return read;
}

TEST(VectorBlock, HeaderWordGivesTheVersionAndTheJpegTables)
{
    // Header 0, no items: version 4 and the timeline that follows.
    VectorArtDescription empty;
    empty.version = 4;
    empty.bounds[1] = 12.0f;
    empty.bounds[3] = 7.0f;
    empty.frames.resize(2);
    VectorArt art;
    ASSERT_TRUE(Read(gamedata::WriteVectorBlock(empty), &art));
    EXPECT_EQ(art.version, 4u);
    EXPECT_TRUE(art.items.empty());
    EXPECT_EQ(art.timeline.frames.size(), 2u);
    EXPECT_FLOAT_EQ(art.timeline.bounds[1], 12.0f);
    EXPECT_FLOAT_EQ(art.timeline.bounds[3], 7.0f);

    // 0x80000010 then 9: version 9 with 16 bytes of tables.
    VectorArtDescription tables = empty;
    tables.version = 9;
    tables.jpegTables.assign(16, 0xAB);
    const std::vector<uint8_t> block = gamedata::WriteVectorBlock(tables);
    uint32_t header = 0;
    std::memcpy(&header, block.data(), 4);
    EXPECT_EQ(header, 0x80000010u);
    VectorArt v9;
    ASSERT_TRUE(Read(block, &v9));
    EXPECT_EQ(v9.version, 9u);
    EXPECT_EQ(v9.jpegTablesLength, 16u);
    EXPECT_EQ(v9.jpegTables, block.data() + 8);
    EXPECT_EQ(v9.timeline.frames.size(), 2u);
}

TEST(VectorBlock, MeshHeadersGrowWithTheVersion)
{
    // Header words a mesh has: 8, 10 and 12; versions 4 and 5 store no line
    // fringes (and 4 no fill fringes either).
    struct Case {
        uint32_t version;
        size_t fillFringeEdges, lineFringeEdges;
        size_t missingWords;  // against version 6: header words and the arrays they count
    };
    const size_t v6Size = gamedata::WriteVectorBlock(SquareArt(6, 1)).size();
    // Version 5: two header words, 2 line fringe edge words and 6 offset words;
    // version 4: four header words, 8 + 8 fill fringe words, those 8 line
    // fringe words and the version word of the block header.
    for (const Case& c : {Case{4, 0, 0, 29}, Case{5, 8, 0, 10}, Case{6, 8, 2, 0}}) {
        const std::vector<uint8_t> block = gamedata::WriteVectorBlock(SquareArt(c.version, 1));
        VectorArt art;
        ASSERT_TRUE(Read(block, &art)) << c.version;
        EXPECT_EQ(art.version, c.version);
        const VectorMesh& mesh = art.items[0].shape.subshapes[0].meshes[0];
        EXPECT_EQ(mesh.FillVertexCount(), 4u) << c.version;
        EXPECT_EQ(mesh.fillTriangles, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3})) << c.version;
        EXPECT_EQ(mesh.LineVertexCount(), 3u) << c.version;
        EXPECT_EQ(mesh.fillFringeEdges.size(), c.fillFringeEdges) << c.version;
        EXPECT_EQ(mesh.lineFringeEdges.size(), c.lineFringeEdges) << c.version;
        EXPECT_EQ(v6Size - block.size(), 4 * c.missingWords) << c.version;
        EXPECT_EQ(art.timeline.frames.size(), 1u) << c.version;
    }
}

TEST(VectorBlock, ItemsFillsAndFramesAreReadAsStored)
{
    VectorArtDescription desc = SquareArt(6, 1);
    gamedata::VectorItemDescription bitmap;
    bitmap.type = 2;
    bitmap.id = 40;
    bitmap.bitmapKind = 6;
    bitmap.width = bitmap.height = 1;
    bitmap.data = {1, 2, 3, 4};
    gamedata::VectorItemDescription unknown;
    unknown.type = 7;
    desc.items.insert(desc.items.begin(), {bitmap, unknown});
    gamedata::VectorFillDescription gradient;
    gradient.type = 2;
    gradient.transform[2] = 5.0f;
    gradient.stops = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}};
    gamedata::VectorFillDescription fillBitmap;
    fillBitmap.type = 3;
    fillBitmap.kind = 1;
    fillBitmap.bitmapId = 40;
    gamedata::VectorFillDescription missing = fillBitmap;
    missing.bitmapId = 41;
    gamedata::VectorFillDescription other;
    other.type = 9;
    desc.items[2].subshapes[0].fills = {desc.items[2].subshapes[0].fills[0], gradient, fillBitmap, missing, other};
    gamedata::VectorObjectDescription object;
    object.item = 2;
    object.depth = 4;
    object.clipDepth = 6;
    object.multiply[0] = 100;  // red
    object.add[2] = -7;        // blue
    object.transform[2] = 60.0f;
    desc.frames[0].objects = {object};

    VectorArt art;
    ASSERT_TRUE(Read(gamedata::WriteVectorBlock(desc), &art));
    ASSERT_EQ(art.items.size(), 3u);
    EXPECT_EQ(art.items[0].type, VECTOR_ITEM_BITMAP);
    EXPECT_EQ(art.items[0].bitmap.dataLength, 4u);
    EXPECT_EQ(art.items[1].type, VECTOR_ITEM_EMPTY);
    const std::vector<VectorFillStyle>& fills = art.items[2].shape.subshapes[0].fillStyles;
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_EQ(fills[0].colour, 0xFF0000FFu);
    EXPECT_EQ(fills[1].type, VECTOR_FILL_GRADIENT);
    EXPECT_EQ(fills[1].rampEntry, -1);  // not stored before version 8
    EXPECT_FLOAT_EQ(fills[1].matrix[12], 5.0f);
    EXPECT_EQ(fills[1].stops.size(), 2u);
    EXPECT_EQ(fills[2].bitmapItem, 0);
    EXPECT_EQ(fills[3].bitmapItem, -1);
    EXPECT_EQ(fills[4].type, VECTOR_FILL_NONE);
    const VectorFrameObject& read = art.timeline.frames[0].objects[0];
    EXPECT_EQ(read.depth, 4);
    EXPECT_EQ(read.clipDepth, 6);
    EXPECT_EQ(read.multiply[0], 100);
    EXPECT_EQ(read.add[2], -7);
    EXPECT_EQ(read.fringeAdd[2], -7);
    EXPECT_FLOAT_EQ(read.matrix[12], 60.0f);
    EXPECT_FLOAT_EQ(read.matrix[15], 1.0f);
}

TEST(VectorBlock, GradientRampsMixTheStopsAround)
{
    const std::vector<VectorGradientStop> stops = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}};
    // f = 128: each byte (c0 x 128) / 256 + (c1 x 128) / 256, so two full
    // alphas give 127 + 127.
    EXPECT_EQ(VectorGradient_ColourAt(stops, 128), 0xFE7F007Fu);
    EXPECT_EQ(VectorGradient_ColourAt(stops, 0), 0xFF0000FFu);
    EXPECT_EQ(VectorGradient_ColourAt(stops, 300), 0xFFFF0000u);  // clamped to 255
    EXPECT_EQ(VectorGradient_ColourAt(stops, -5), 0xFF0000FFu);
    // Equal ratios give the earlier stop; outside the stops, the end colours.
    const std::vector<VectorGradientStop> split = {{50, 0x11111111u}, {100, 0x22222222u}, {100, 0x33333333u}};
    EXPECT_EQ(VectorGradient_ColourAt(split, 100), 0x22222222u);
    EXPECT_EQ(VectorGradient_ColourAt(split, 10), 0x11111111u);
    EXPECT_EQ(VectorGradient_ColourAt(split, 200), 0x33333333u);
    // Ratios a file gives outside 0..255 mix as the same formula says.
    const std::vector<VectorGradientStop> wide = {{INT32_MIN, 0xFF0000FFu}, {INT32_MAX, 0xFFFF0000u}};
    EXPECT_EQ(VectorGradient_ColourAt(wide, 128), 0xFE7F007Fu);
    const std::vector<VectorGradientStop> below = {{-16777216, 0xFF0000FFu}, {255, 0xFFFF0000u}};
    EXPECT_EQ(VectorGradient_ColourAt(below, 255), 0xFFFF0000u);
}

TEST(VectorBlock, RunLengthMasksFillRowsAcross)
{
    // 0x85: six solid pixels; 0x00: one clear; runs continue onto the next row.
    const uint8_t runs[] = {0x85, 0x00, 0x81};
    uint8_t bits[4] = {};
    VectorMask_Decode(runs, sizeof runs, 4, 4, bits);
    EXPECT_EQ(bits[0], 0xF0);  // row 0: four solid
    EXPECT_EQ(bits[1], 0xD0);  // row 1: two solid, one clear, one solid
    EXPECT_EQ(bits[2], 0x80);  // the run's last pixel starts row 2
    EXPECT_EQ(bits[3], 0x00);
}

TEST(VectorBlock, DamagedBlocksAreRefused)
{
    VectorArtDescription desc = SquareArt(6, 2);
    desc.maskWidth = desc.maskHeight = 4;
    desc.masks = {{0x85, 0x00}};
    const std::vector<uint8_t> whole = gamedata::WriteVectorBlock(desc);
    VectorArt art;
    ASSERT_TRUE(Read(whole, &art));
    // Every cut into the data (the last mask's padding may go) runs a count or a length past the end.
    for (size_t cut = 0; cut + 2 < whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        VectorArt partial;
        EXPECT_FALSE(Read(part, &partial)) << cut;
    }

    // Counts far past the end, and indexes past their vertex arrays.
    struct Case {
        const char* what;
        void (*damage)(VectorArtDescription&);
        const char* reason;
    };
    const Case cases[] = {
        {"fill triangle", [](VectorArtDescription& a) { a.items[0].subshapes[0].meshes[0].fillTriangles[4] = 4; },
         "fill vertices"},
        {"fill fringe edge", [](VectorArtDescription& a) { a.items[0].subshapes[0].meshes[0].fillFringeEdges[7] = 9; },
         "fill vertices"},
        {"index pair", [](VectorArtDescription& a) { a.items[0].subshapes[0].meshes[0].indexPairs[1] = 60000; },
         "fill vertices"},
        {"line triangle", [](VectorArtDescription& a) { a.items[0].subshapes[0].meshes[0].lineTriangles[2] = 3; },
         "line vertices"},
        {"line fringe past its offsets",
         [](VectorArtDescription& a) { a.items[0].subshapes[0].meshes[0].lineFringeOffsets.resize(2); },
         "line vertices"},
        {"object item", [](VectorArtDescription& a) { a.frames[1].objects[0].item = 3; }, "names no item"},
        // Three masks of a gigabyte each, from a few bytes of runs.
        {"masks together",
         [](VectorArtDescription& a) {
             a.maskWidth = 65536;
             a.maskHeight = 131072;
             a.masks = {{0x85}, {0x85}, {0x85}};
         },
         "mask size is too large"},
    };
    for (const Case& c : cases) {
        VectorArtDescription damaged = desc;
        c.damage(damaged);
        VectorArt out;
        std::string error;
        EXPECT_FALSE(Read(gamedata::WriteVectorBlock(damaged), &out, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }

    // A huge item count in a small block.
    std::vector<uint8_t> huge = gamedata::WriteVectorBlock(SquareArt(4, 1));
    const uint32_t items = 0x40000000u;
    std::memcpy(huge.data() + 4, &items, 4);
    EXPECT_FALSE(Read(huge, &art));
    std::string error;
    EXPECT_FALSE(VectorBlock_Read(nullptr, 0, &art, &error));
}

TEST(VectorSprite, LoadSetsTheGeometryAndMasksAndRefusesDamagedBlocks)
{
    VectorArtDescription desc = SquareArt(6, 3);
    desc.bounds[0] = 1.0f;
    desc.bounds[2] = 2.0f;
    CSprite sprite;
    std::string error;
    std::vector<uint8_t> block = gamedata::WriteVectorBlock(desc);
    ASSERT_TRUE(sprite.LoadVectorFrames(block.data(), block.size(), 3, 4, &error)) << error;
    EXPECT_EQ(sprite.frameCount, 3);
    EXPECT_EQ(sprite.width, 10);
    EXPECT_EQ(sprite.height, 10);
    EXPECT_EQ(sprite.collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_FLOAT_EQ(sprite.bboxLeft, 1.0f);
    EXPECT_FLOAT_EQ(sprite.bboxTop, 2.0f);
    EXPECT_EQ(sprite.xOrigin, 3);
    // The farthest box corner from (3, 4): (10, 10), truncated.
    EXPECT_EQ(sprite.cullRadius, 9);

    // With masks: the mask size, precise collisions, one decoded mask each.
    desc.maskWidth = 4;
    desc.maskHeight = 2;
    desc.masks = {{0x85, 0x00}, {0x07}};
    block = gamedata::WriteVectorBlock(desc);
    ASSERT_TRUE(sprite.LoadVectorFrames(block.data(), block.size(), 0, 0, &error)) << error;
    EXPECT_EQ(sprite.width, 4);
    EXPECT_EQ(sprite.collisionKind, SPRITE_COLLISION_PRECISE);
    ASSERT_EQ(sprite.generatedMaskCount, 2);
    EXPECT_EQ(sprite.GetMask(0)[0], 0xF0);
    EXPECT_EQ(sprite.GetMask(0)[1], 0xC0);

    // A damaged block leaves the sprite as it was.
    block.resize(block.size() / 2);
    EXPECT_FALSE(sprite.LoadVectorFrames(block.data(), block.size(), 0, 0, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(sprite.frameCount, 3);
    EXPECT_EQ(sprite.generatedMaskCount, 2);
    ASSERT_NE(sprite.vectorArt, nullptr);
}

}  // namespace vector_block_test
