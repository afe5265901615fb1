// Tilemaps drawn on the OpenGL device: mirrored, flipped and rotated tiles
// from an untrimmed tileset (batched) and from a trimmed one (part draws)
// against a golden image, single tiles, and the culling of the batched path.
#include <gtest/gtest.h>

#include <vector>

#include "runner/assets/background.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error_settings.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/room/layer.h"
#include "runner/room/room_table.h"
#include "runner/room/tilemap/tilemap_draw.h"
#include "runner/script/builtin_table.h"
#include "tests/draw/draw_test_support.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/release_game.h"
#include "tests/support/writer_game.h"

namespace tilemap_draw_test {

constexpr int32_t kTileSide = 8;
constexpr int32_t kImageSide = 2 * (kTileSide + 2);  // two columns and rows of tiles with a border of 1

// Four tiles of one colour each with a white mark along the top and down
// the left from the top-left corner (longer across than down), so every
// turn shows; the borders between tiles are clear.
std::vector<uint32_t> TilesetPixels()
{
    const uint32_t colours[4] = {0xFF808080u, kBatcherRed, kBatcherGreen, kBatcherBlue};
    std::vector<uint32_t> pixels(kImageSide * kImageSide, 0);
    for (int32_t tile = 0; tile < 4; ++tile) {
        const int32_t left = (tile % 2) * (kTileSide + 2) + 1;
        const int32_t top = (tile / 2) * (kTileSide + 2) + 1;
        for (int32_t y = 0; y < kTileSide; ++y)
            for (int32_t x = 0; x < kTileSide; ++x) {
                const bool mark = (y == 0 && x < 6) || (x == 0 && y < 3);
                pixels[static_cast<size_t>((top + y) * kImageSide + left + x)] = mark ? kBatcherWhite : colours[tile];
            }
    }
    return pixels;
}

class TilemapDraw : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        const std::vector<uint32_t> pixels = TilesetPixels();
        // The untrimmed tileset: its own texture, with an entry over the whole image.
        auto* whole = NewTileset();
        whole->bitmap = new CBitmap32(kImageSide, kImageSide, pixels.data());
        whole->CreateTexture();
        whole->MakePageEntry();
        m_whole = Background_Add(whole, "ts_whole");
        // The same tiles trimmed of the clear ring around the image.
        auto* trimmed = NewTileset();
        std::vector<uint32_t> inner;
        for (int32_t y = 1; y < kImageSide - 1; ++y)
            for (int32_t x = 1; x < kImageSide - 1; ++x)
                inner.push_back(pixels[static_cast<size_t>(y * kImageSide + x)]);
        const int32_t side = kImageSide - 2;
        trimmed->texture = GR_Texture_Create(side, side, 6, inner.data(), side * side * 4);
        trimmed->pageEntry = new TexturePageEntry{
            0, 0, side, side, 1, 1, side, side, kImageSide, kImageSide, static_cast<int16_t>(trimmed->texture)};
        trimmed->pageEntryOwned = 1;
        m_trimmed = Background_Add(trimmed, "ts_trimmed");
    }
    void TearDown() override
    {
        Background_Clear();
        BatcherTest::TearDown();
    }

    CBackground* NewTileset()
    {
        auto* tileset = new CBackground();
        tileset->tileWidth = tileset->tileHeight = kTileSide;
        tileset->tileHSep = tileset->tileVSep = 1;
        tileset->tileColumns = 2;
        tileset->framesPerTile = 1;
        tileset->tileCount = 4;
        tileset->tileFrames = m_frames;
        return tileset;
    }

    // A 6 x 2 map whose cells show every combination of the three bits.
    CLayerTilemapElement MakeMap(int32_t tileset)
    {
        CLayerTilemapElement map;
        map.tileset_index = tileset;
        map.width = 6;
        map.height = 2;
        map.tiles = m_cells;
        return map;
    }

    static constexpr uint32_t M = 0x10000000, F = 0x20000000, R = 0x40000000;
    int32_t m_frames[4] = {0, 1, 2, 3};
    uint32_t m_cells[12] = {1,         2,         3,         1 | M,         1 | F, 1 | R,  //
                            1 | M | F, 1 | R | M, 1 | R | F, 1 | M | F | R, 0,     0x80000003};
    int32_t m_whole = -1;
    int32_t m_trimmed = -1;
};

TEST_F(TilemapDraw, MirroredFlippedAndRotatedTilesMatchTheirGoldenImage)
{
    const float view[4] = {0, 0, kWidth, kHeight};
    CLayerTilemapElement batched = MakeMap(m_whole);
    Layer_DrawTilemap(view, nullptr, &batched, 2, 2, 0);
    // The trimmed tileset draws the same tiles through the part draws.
    CLayerTilemapElement parts = MakeMap(m_trimmed);
    Layer_DrawTilemap(view, nullptr, &parts, 2, 22, 0);
    // Single tiles, as draw_tile draws them.
    Tile_Draw(m_whole, 2 | R, 0, 52, 2, 0);
    Tile_Draw(m_trimmed, 2 | R, 0, 52, 22, 0);
    Tile_Draw(m_whole, 3 | M | F, 0, 52, 38, 0);
    golden::Expect("tilemap_flags", ReadFrame(), kWidth, kHeight);
    batched.tiles = parts.tiles = nullptr;  // the test's cells
}

TEST_F(TilemapDraw, TheBatchedPathDrawsOnlyTheCellsTheViewReaches)
{
    CLayerTilemapElement map = MakeMap(m_whole);
    auto verticesFor = [&](float x1, float y1, float x2, float y2) {
        Graphics::Flush();
        g_BatcherStats.frameVertices = 0;
        const float view[4] = {x1, y1, x2, y2};
        Layer_DrawTilemap(view, nullptr, &map, 2, 2, 0);
        Graphics::Flush();
        return g_BatcherStats.frameVertices;
    };
    EXPECT_EQ(verticesFor(0, 0, kWidth, kHeight), 11u * 6);  // one cell is empty
    EXPECT_EQ(verticesFor(0, 0, 10, 48), 4u * 6);            // columns 0 and 1
    EXPECT_EQ(verticesFor(40, 12, 64, 48), 1u * 6);          // row 1, columns 4 (empty) and 5
    EXPECT_EQ(verticesFor(100, 0, 200, 48), 0u);
    // The masks filter what is drawn: without bit 0, tiles 1 vanish and tiles 3 show as 2.
    map.data_mask = 0x7FFFFFFE;
    EXPECT_EQ(verticesFor(0, 0, kWidth, kHeight), 3u * 6);
    map.data_mask = 0x7FFFFFFF;
    g_TileMask = 0;
    EXPECT_EQ(verticesFor(0, 0, kWidth, kHeight), 0u);
    g_TileMask = 0x7FFFFFFF;
    map.tiles = nullptr;
}

// A trimmed tileset kept on its page at half its size: three columns of
// 8-pixel tiles, the first trimmed away and the trim ending half way into
// the third, so the page holds 4 red and 2 green pixels a row. Each tile
// draws its own pixels at full size, and nothing past the trim.
TEST_F(TilemapDraw, ATrimmedTilesetStoredSmallerDrawsEachTileFromItsOwnPixels)
{
    std::vector<uint32_t> page(6 * 4, kBatcherGreen);
    for (size_t row = 0; row < 4; ++row)
        for (size_t column = 0; column < 4; ++column) page[row * 6 + column] = kBatcherRed;
    auto* halved = NewTileset();
    halved->tileHSep = halved->tileVSep = 0;
    halved->tileColumns = 3;
    halved->tileCount = 3;
    halved->texture = GR_Texture_Create(6, 4, 6, page.data(), 6 * 4 * 4);
    halved->pageEntry = new TexturePageEntry{0, 0, 6, 4, 8, 0, 12, 8, 24, 8, static_cast<int16_t>(halved->texture)};
    halved->pageEntryOwned = 1;
    const int32_t tileset = Background_Add(halved, "ts_halved");

    Tile_Draw(tileset, 1, 0, 2, 4, 0);
    Tile_Draw(tileset, 2, 0, 12, 4, 0);
    Tile_Draw(tileset, 2 | M, 0, 24, 4, 0);
    const std::vector<uint32_t> frame = ReadFrame();
    const auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y * kWidth + x)]; };
    const struct {
        int32_t x;
        uint32_t colour;
    } expected[] = {
        {3, kBatcherRed},    {7, kBatcherRed},     // the red tile, whole
        {13, kBatcherGreen}, {18, kBatcherBlack},  // the green half, then the trim
        {26, kBatcherBlack}, {29, kBatcherGreen},  // mirrored: the trim on the left
    };
    for (const auto& e : expected)
        for (int32_t y = 5; y < 11; ++y) EXPECT_EQ(at(e.x, y), e.colour) << e.x << ", " << y;
}

TEST_F(TilemapDraw, UvsPlaceATrimmedImageOnItsTexture)
{
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();
    const CBackground* trimmed = Background_Get(m_trimmed);
    const TexturePage* page = GR_Texture_Get(trimmed->pageEntry->texture);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->texture, nullptr);
    draw_test::Outcome uvs = draw_test::DrawBuiltinsTest_Call("tileset_get_uvs", {m_trimmed});
    ASSERT_EQ(uvs.error, "");
    ASSERT_EQ(uvs.value.get()->arr->m_length, 8);
    const double side = kImageSide - 2;
    const double expected[8] = {0,
                                0,
                                static_cast<float>(side / page->texture->width),
                                static_cast<float>(side / page->texture->height),
                                1,
                                1,
                                side / kImageSide,
                                side / kImageSide};
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(uvs.value.get()->arr->m_pItems[i].real, expected[i]) << i;
    Builtin_FreeTable();
}

// The same map kept packed in the game data by a room that is not being
// played, drawn with draw_tilemap while layer functions target that room.
class AssetTilemapDraw : public TilemapDraw {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::RoomDescription room;
        room.recordVersion = 2;
        gamedata::RoomLayerDescription tiles;
        tiles.name = "Tiles";
        tiles.id = 1;
        tiles.type = gamedata::ROOM_LAYER_TILEMAP;
        tiles.tileset = 0;  // the untrimmed tileset, the first one added below
        tiles.tilemapWidth = 6;
        tiles.tilemapHeight = 2;
        tiles.cells.assign(std::begin(m_cells), std::end(m_cells));
        room.layers = {tiles};
        game.rooms = {room};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        TilemapDraw::SetUp();
        ASSERT_EQ(m_whole, 0);
    }
    void TearDown() override
    {
        test_support::CallBuiltin("layer_reset_target_room", nullptr, {});
        TilemapDraw::TearDown();
        Room_FreeAll();
        test_support::ReleaseGame();
    }
};

TEST_F(AssetTilemapDraw, DrawTilemapDrawsTheCellsOfATargetRoomsPackedMap)
{
    const CLayer* layer = Room_GetLayerById(Room_Get(0), 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->firstElement, nullptr);
    const double map = layer->firstElement->id;
    test_support::CallBuiltin("layer_set_target_room", nullptr, {0});
    g_View.cullLeft = g_View.cullTop = 0;
    g_View.cullRight = kWidth;
    g_View.cullBottom = kHeight;
    Graphics::Flush();
    g_BatcherStats.frameVertices = 0;
    test_support::CallBuiltin("draw_tilemap", nullptr, {map, 2, 2});
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.frameVertices, 11u * 6);  // one cell is empty
    const std::vector<uint32_t> drawn = ReadFrame();
    // The pixels are those of the same cells drawn from a live array.
    Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
    const float view[4] = {0, 0, kWidth, kHeight};
    CLayerTilemapElement live = MakeMap(m_whole);
    Layer_DrawTilemap(view, nullptr, &live, 2, 2, 0);
    live.tiles = nullptr;  // the test's cells
    EXPECT_EQ(drawn, ReadFrame());
}

}  // namespace tilemap_draw_test
