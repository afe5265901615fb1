// Layers drawn by element kind, in whole frames of the runner: a background
// tiled from its sprite (whatever the sprite's origin), stretched over the
// room, or a plain colour fill; sprite elements scaled, turned and blended;
// an instance with a Draw event drawn by it alone, and one without drawn
// with its sprite. Deeper layers are under shallower ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/support/runner_frame.h"

namespace room_layers_golden_test {

OVCVarRow g_refDrawSetColour{"draw_set_colour", 0};
OVCVarRow g_refDrawRectangle{"draw_rectangle", 0};
OVCVarRow* g_layersBuiltinRefs[] = {&g_refDrawSetColour, &g_refDrawRectangle, nullptr};
OVCVarRow* g_layersNoRows[] = {nullptr};

// obj_painted, Draw: a white bar below the instance, in place of its sprite.
void PaintedDraw(CInstance* self, CInstance* other)
{
    qwl::Value result;
    qwl::Value white(static_cast<double>(0xFFFFFF));
    qwl::CallBuiltin(self, other, result.get(), g_refDrawSetColour, white);
    qwl::Value x1(self->i_x), y1(self->i_y + 20), x2(self->i_x + 39), y2(self->i_y + 29), filled(0.0);
    qwl::CallBuiltin(self, other, result.get(), g_refDrawRectangle, x1, y1, x2, y2, filled);
}

OVCScriptRow g_layersRows[] = {
    {"qwl_Object_obj_painted_Draw_0", reinterpret_cast<void*>(PaintedDraw), nullptr},
};

void LinkLayersGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_layersRows));
    record->varNames = g_layersNoRows;
    record->builtinRefs = g_layersBuiltinRefs;
    record->scripts = g_layersRows;
    record->stackTraceHead = &g_StackTraceHead;
}

enum LayersSprite : int32_t { SPR_CHECK, SPR_ARROW };

// 16 x 16 in four squares, its origin in the middle.
gamedata::SpriteDescription CheckSprite()
{
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_check";
    sprite.xOrigin = 8;
    sprite.yOrigin = 8;
    gamedata::SpriteFrameDescription frame;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) frame.pixels.push_back(((x < 8) == (y < 8)) ? 0xFF306030u : 0xFF60A060u);
    sprite.frames = {frame};
    sprite.width = sprite.height = 16;
    return sprite;
}

// 24 x 16: an orange block with a blue end on the right, so turns and mirrors show.
gamedata::SpriteDescription ArrowSprite()
{
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_arrow";
    gamedata::SpriteFrameDescription frame;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) frame.pixels.push_back(x >= 16 ? 0xFFE08020u : 0xFF2090F0u);
    sprite.frames = {frame};
    sprite.width = 24;
    sprite.height = 16;
    return sprite;
}

enum class Backdrop { Tiled, Stretched, Colour };

gamedata::GameDescription LayersGame(Backdrop backdrop)
{
    gamedata::GameDescription game;
    game.header.name = "layers";
    game.header.windowWidth = 320;
    game.header.windowHeight = 240;
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : g_layersRows) game.codeEntries.push_back(row.name);
    game.sprites = {CheckSprite(), ArrowSprite()};
    gamedata::ObjectDescription painted;
    painted.name = "obj_painted";
    painted.sprite = SPR_ARROW;
    painted.events = {{EVENT_DRAW, 0, 0}};
    gamedata::ObjectDescription plain;
    plain.name = "obj_plain";
    plain.sprite = SPR_ARROW;
    game.objects = {painted, plain};

    gamedata::RoomDescription room;
    room.name = "rm_layers";
    room.width = 320;
    room.height = 240;
    room.colour = 0x202020;
    room.recordVersion = 2;
    room.instances = {{200, 180, 0, 100001}, {260, 180, 1, 100002}};

    gamedata::RoomLayerDescription background;
    background.name = "Background";
    background.id = 1;
    background.type = gamedata::ROOM_LAYER_BACKGROUND;
    background.depth = 1000;
    background.xOffset = 4;
    background.yOffset = 2;
    if (backdrop == Backdrop::Colour) {
        background.background.colour = 0xFF804020;
    } else {
        background.background.sprite = SPR_CHECK;
        background.background.htiled = backdrop == Backdrop::Tiled;
        background.background.vtiled = backdrop == Backdrop::Tiled;
        background.background.stretch = backdrop == Backdrop::Stretched;
    }
    gamedata::RoomLayerDescription assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = gamedata::ROOM_LAYER_ASSETS;
    assets.depth = 500;
    gamedata::RoomLayerSpriteDescription plainSprite;
    plainSprite.asset = SPR_ARROW;
    plainSprite.x = 20;
    plainSprite.y = 20;
    gamedata::RoomLayerSpriteDescription scaled = plainSprite;
    scaled.x = 80;
    scaled.y = 40;
    scaled.xScale = -2.0f;  // mirrored: drawn leftwards from x
    scaled.yScale = 2.0f;
    gamedata::RoomLayerSpriteDescription turned = plainSprite;
    turned.x = 140;
    turned.y = 100;
    turned.angle = 90.0f;
    turned.colour = 0x800000FF;  // red blend, half alpha
    assets.sprites = {plainSprite, scaled, turned};
    gamedata::RoomLayerDescription instances;
    instances.name = "Instances";
    instances.id = 3;
    instances.type = gamedata::ROOM_LAYER_INSTANCES;
    instances.depth = 0;
    instances.instanceIds = {100001, 100002};
    room.layers = {instances, assets, background};
    game.rooms = {room};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100002;
    return game;
}

TEST(RoomLayersGolden, ATiledBackgroundUnderSpritesAndInstances)
{
    test_support::ExpectGoldenFrame(LayersGame(Backdrop::Tiled), LinkLayersGame, "layers_tiled");
}

TEST(RoomLayersGolden, AStretchedBackground)
{
    test_support::ExpectGoldenFrame(LayersGame(Backdrop::Stretched), LinkLayersGame, "layers_stretched");
}

TEST(RoomLayersGolden, ABackgroundWithoutASpriteFillsWithItsColour)
{
    test_support::ExpectGoldenFrame(LayersGame(Backdrop::Colour), LinkLayersGame, "layers_colour");
}

TEST(RoomLayersGolden, ABackgroundOfTilesSmallerThanAPixelCoversTheView)
{
    // A one-pixel background under a 2000 x 1400 view shown on a 1000 x 700
    // port: some 2.8 million tiles of half a pixel, every pixel in its colour.
    // The half-unit offset puts each pixel's centre in the middle of its tile.
    gamedata::GameDescription game = LayersGame(Backdrop::Tiled);
    game.header.windowWidth = 1000;
    game.header.windowHeight = 700;
    gamedata::SpriteDescription dot;
    dot.name = "spr_dot";
    dot.width = dot.height = 1;
    dot.frames = {gamedata::SpriteFrameDescription{}};
    dot.frames[0].pixels = {0xFF3366CCu};
    game.sprites.push_back(dot);
    gamedata::RoomDescription& room = *game.rooms[0];
    room.width = 2000;
    room.height = 1400;
    room.instances.clear();
    room.layers = {room.layers[2]};
    room.layers[0].background.sprite = static_cast<int32_t>(game.sprites.size()) - 1;
    room.layers[0].xOffset = room.layers[0].yOffset = 0.5f;
    room.flags = 0x3;  // views on
    gamedata::RoomViewDescription view;
    view.visible = true;
    view.viewWidth = 2000;
    view.viewHeight = 1400;
    view.portWidth = 1000;
    view.portHeight = 700;
    room.views = {view};
    const std::string png =
        test_support::RunGameForFrame(gamedata::WriteGameData(game), LinkLayersGame, "layers_fine_tiles", 2);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    EXPECT_EQ(width * height, 1000 * 700);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF3366CCu), static_cast<std::ptrdiff_t>(pixels.size()));
}

}  // namespace room_layers_golden_test
