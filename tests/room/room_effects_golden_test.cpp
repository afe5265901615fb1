// Layer effects in whole frames of the runner: an effect layer turns round
// the colours of everything drawn below it, and the layers above it are
// drawn as they are; a single-layer effect acts on its own layer alone.
#include <gtest/gtest.h>

#include "runner/compiled_code/compiled_code.h"
#include "tests/support/filter_shaders.h"
#include "tests/support/runner_frame.h"

namespace room_effects_golden_test {

OVCVarRow* g_effectsNoRows[] = {nullptr};

void LinkEffectsGame(OVCLinkRecord* record)
{
    record->scriptCount = 0;
    record->varNames = g_effectsNoRows;
    record->builtinRefs = g_effectsNoRows;
    record->scripts = nullptr;
    record->stackTraceHead = &g_StackTraceHead;
}

// A 16 x 16 sprite of one colour.
gamedata::SpriteDescription Block(const char* name, uint32_t colour)
{
    gamedata::SpriteDescription sprite;
    sprite.name = name;
    gamedata::SpriteFrameDescription frame;
    frame.pixels.assign(16 * 16, colour);
    sprite.frames = {frame};
    sprite.width = sprite.height = 16;
    return sprite;
}

gamedata::RoomLayerDescription SpriteLayer(const char* name, int32_t id, int32_t depth, int32_t sprite, int32_t x)
{
    gamedata::RoomLayerDescription layer;
    layer.name = name;
    layer.id = id;
    layer.type = gamedata::ROOM_LAYER_ASSETS;
    layer.depth = depth;
    gamedata::RoomLayerSpriteDescription element;
    element.asset = sprite;
    element.x = x;
    element.y = 16;
    layer.sprites = {element};
    return layer;
}

gamedata::GameDescription EffectsGame()
{
    gamedata::GameDescription game;
    game.header.name = "effects";
    game.header.windowWidth = 96;
    game.header.windowHeight = 48;
    game.header.gameSpeed = 60.0f;
    game.shaders = {test_support::InvertFilterShader("fx_invert")};
    game.sprites = {Block("spr_green", 0xFF00C000u), Block("spr_blue", 0xFFC00000u)};

    gamedata::RoomDescription room;
    room.name = "rm_effects";
    room.width = 96;
    room.height = 48;
    room.colour = 0x0000C0;  // red
    room.recordVersion = 2;
    gamedata::RoomLayerDescription inverting;
    inverting.name = "Invert";
    inverting.id = 3;
    inverting.type = gamedata::ROOM_LAYER_EFFECT;
    inverting.depth = 150;
    inverting.effectType = "fx_invert";
    // Below the effect layer: inverted with the room colour. Above: as drawn.
    // The single-layer effect inverts only its own green block.
    gamedata::RoomLayerDescription single = SpriteLayer("Single", 5, 50, 0, 72);
    single.effectType = "fx_invert";
    room.layers = {single, SpriteLayer("Above", 1, 100, 1, 40), inverting, SpriteLayer("Below", 2, 200, 0, 8)};
    game.rooms = {room};
    game.header.roomOrder = {0};
    return game;
}

TEST(RoomEffectsGolden, AnEffectLayerProcessesWhatLiesBelowIt)
{
    test_support::ExpectGoldenFrame(EffectsGame(), LinkEffectsGame, "effects_layers");
}

}  // namespace room_effects_golden_test
