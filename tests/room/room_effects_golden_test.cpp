// Layer effects in whole frames of the runner: an effect layer turns round
// the colours of everything drawn below it, and the layers above it are
// drawn as they are; a single-layer effect acts on its own layer alone and
// leaves the texture stages as it found them.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/support/filter_shaders.h"
#include "tests/support/runner_frame.h"

namespace room_effects_golden_test {

// A list of no rows: the null pointer alone ends it, as it ends g_stagesBuiltinRefs. Both link
// functions point at it where their game has no names to give.
OVCVarRow* g_effectsNoRows[] = {nullptr};

// Links a game without compiled code: the count of zero goes with the null script table, and both
// name lists are the empty one.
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
    // 256 pixels, row by row; the count has to agree with the width and height of 16 set below.
    frame.pixels.assign(16 * 16, colour);
    sprite.frames = {frame};
    sprite.width = sprite.height = 16;
    return sprite;
}

// An asset layer holding one sprite element. The sprite is an index into the game's sprites, and y
// is always 16, so the blocks of different layers stand in one row and differ by x.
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
    // Red is the lowest byte and alpha the highest, so 0xFF00C000 is opaque green and 0xFFC00000
    // opaque blue. The order here gives the indices used by SpriteLayer: 0 green, 1 blue.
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
    // Between "Above" at 100 and "Below" at 200. Deeper layers are drawn first, so the room colour
    // and the block at 200 are in the frame when the effect runs, and those at 100 and 50 are not.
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

// Texture stages around a single-layer effect. A deep layer binds a red
// surface to stage 1, the effect's layer binds a green one while it draws,
// and a shallow layer then draws through a shader that shows stage 1: the
// effect gives back the stages it found at "layer_begin", so red shows.
OVCVarRow g_refSurfaceCreate{"surface_create", 0};
OVCVarRow g_refSurfaceExists{"surface_exists", 0};
OVCVarRow g_refSurfaceSetTarget{"surface_set_target", 0};
OVCVarRow g_refSurfaceResetTarget{"surface_reset_target", 0};
OVCVarRow g_refSurfaceGetTexture{"surface_get_texture", 0};
OVCVarRow g_refDrawClear{"draw_clear", 0};
OVCVarRow g_refTextureSetStage{"texture_set_stage", 0};
OVCVarRow g_refShaderSet{"shader_set", 0};
OVCVarRow g_refShaderReset{"shader_reset", 0};
OVCVarRow g_refDrawSprite{"draw_sprite", 0};
// Holds the row of each builtin that the three Draw functions call, ended by null. A call to
// another builtin needs its own row, added before the null.
OVCVarRow* g_stagesBuiltinRefs[] = {&g_refSurfaceCreate, &g_refSurfaceExists,   &g_refSurfaceSetTarget,
                                    &g_refSurfaceResetTarget, &g_refSurfaceGetTexture, &g_refDrawClear,
                                    &g_refTextureSetStage, &g_refShaderSet,        &g_refShaderReset,
                                    &g_refDrawSprite,      nullptr};

// Both constants are indices into the lists StagesGame fills: fx_invert is shader 0, so
// sh_second_stage is 1, and spr_white is the one sprite.
constexpr double kSecondStageShader = 1;  // after the effect's own
constexpr double kWhiteSprite = 0;

// Shared by the Draw functions and kept from frame to frame. They start at -1, which is no
// surface, so the first Draw of obj_before makes both.
qwl::Value g_redSurface(-1.0);
qwl::Value g_greenSurface(-1.0);

// A 16 x 16 surface of one colour, made again whenever it is gone.
void StagesSurface(CInstance* self, CInstance* other, qwl::Value* surface, double colour)
{
    qwl::Value exists;
    qwl::CallBuiltin(self, other, exists.get(), g_refSurfaceExists, *surface);
    if (RValue_ToBool(exists.get())) return;
    qwl::Value side(16.0), fill(colour), ignored;
    // The new surface's id goes straight into the caller's global, so the calls below and later
    // frames use it.
    qwl::CallBuiltin(self, other, surface->get(), g_refSurfaceCreate, side, side);
    qwl::CallBuiltin(self, other, ignored.get(), g_refSurfaceSetTarget, *surface);
    qwl::CallBuiltin(self, other, ignored.get(), g_refDrawClear, fill);
    // Drawing has to go back to the previous target before returning, or whatever is drawn next
    // would land in this small surface instead of the frame.
    qwl::CallBuiltin(self, other, ignored.get(), g_refSurfaceResetTarget);
}

// Puts the surface's texture on stage 1 and leaves it there. Nothing here restores the stage, so
// any return to an earlier texture comes from outside this function.
void StagesBind(CInstance* self, CInstance* other, qwl::Value& surface)
{
    qwl::Value texture, stage(1.0), ignored;
    qwl::CallBuiltin(self, other, texture.get(), g_refSurfaceGetTexture, surface);
    qwl::CallBuiltin(self, other, ignored.get(), g_refTextureSetStage, stage, texture);
}

// Draw of the deepest layer. Both surfaces are made first and the red one is bound last, so stage
// 1 holds red when the effect's layer begins.
void StagesBefore(CInstance* self, CInstance* other)
{
    StagesSurface(self, other, &g_redSurface, 0x0000FF);
    StagesSurface(self, other, &g_greenSurface, 0x00FF00);
    StagesBind(self, other, g_redSurface);
}

// Draw of the layer with the effect. It binds green and does not undo it, so only the effect can
// bring red back; the white block gives the effect something to invert at the top left corner.
void StagesInside(CInstance* self, CInstance* other)
{
    StagesBind(self, other, g_greenSurface);
    qwl::Value sprite(kWhiteSprite), frame(0.0), x(0.0), y(0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), g_refDrawSprite, sprite, frame, x, y);
}

// Draw of the shallowest layer. It binds no texture itself, so its block shows whatever stage 1
// holds by then: red if the effect restored it, green if the binding from StagesInside leaked out.
void StagesAfter(CInstance* self, CInstance* other)
{
    qwl::Value shader(kSecondStageShader), sprite(kWhiteSprite), frame(0.0), x(self->i_x), y(self->i_y), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), g_refShaderSet, shader);
    qwl::CallBuiltin(self, other, ignored.get(), g_refDrawSprite, sprite, frame, x, y);
    qwl::CallBuiltin(self, other, ignored.get(), g_refShaderReset);
}

// The order matters: StagesGame copies these names into the code entries and gives object n the
// entry n, so the rows must stay in the order before, inside, after.
OVCScriptRow g_stagesRows[] = {
    {"qwl_Object_obj_before_Draw_0", reinterpret_cast<void*>(StagesBefore), nullptr},
    {"qwl_Object_obj_inside_Draw_0", reinterpret_cast<void*>(StagesInside), nullptr},
    {"qwl_Object_obj_after_Draw_0", reinterpret_cast<void*>(StagesAfter), nullptr},
};

void LinkStagesGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_stagesRows));
    record->varNames = g_effectsNoRows;
    record->builtinRefs = g_stagesBuiltinRefs;
    record->scripts = g_stagesRows;
    record->stackTraceHead = &g_StackTraceHead;
}

// An instance layer holding one instance, named by an id that must also stand in the room's own
// instance list.
gamedata::RoomLayerDescription InstanceLayer(const char* name, int32_t id, int32_t depth, int32_t instance)
{
    gamedata::RoomLayerDescription layer;
    layer.name = name;
    layer.id = id;
    layer.type = gamedata::ROOM_LAYER_INSTANCES;
    layer.depth = depth;
    layer.instanceIds = {instance};
    return layer;
}

gamedata::GameDescription StagesGame()
{
    gamedata::GameDescription game;
    game.header.name = "stages";
    game.header.windowWidth = 32;
    game.header.windowHeight = 32;
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : g_stagesRows) game.codeEntries.push_back(row.name);
    gamedata::ShaderDescription second;
    second.name = "sh_second_stage";
    second.vertex = test_support::kFilterVertex;
    // Samples stage 1 alone: neither the sprite's own pixels nor its blend colour reach the
    // output, so the block's colour tells which surface is bound.
    second.pixel =
        "#version 330 core\n"
        "uniform sampler2D ps_texture1;\n"
        "in vec2 v_TexCoord;\n"
        "out vec4 out_Colour;\n"
        "void main() { out_Colour = texture(ps_texture1, v_TexCoord); }\n";
    second.attributes = {"in_Position", "in_Color", "in_TexCoord"};
    game.shaders = {test_support::InvertFilterShader("fx_invert"), second};
    game.sprites = {Block("spr_white", 0xFFFFFFFFu)};
    for (const char* name : {"obj_before", "obj_inside", "obj_after"}) {
        gamedata::ObjectDescription object;
        object.name = name;
        // The size is read before the push, so the objects get code entries 0, 1 and 2, matching
        // the rows of g_stagesRows.
        object.events = {{EVENT_DRAW, 0, static_cast<int32_t>(game.objects.size())}};
        game.objects.push_back(object);
    }
    gamedata::RoomDescription room;
    room.name = "rm_stages";
    room.width = 32;
    room.height = 32;
    room.colour = 0xC00000;  // blue
    room.recordVersion = 2;
    // Each entry is x, y, object index and instance id. The first two stand at 0, 0 and obj_after
    // at 16, 16, so its block does not cover the inverted one.
    room.instances = {{0, 0, 0, 100001}, {0, 0, 1, 100002}, {16, 16, 2, 100003}};
    gamedata::RoomLayerDescription inside = InstanceLayer("Inside", 2, 100, 100002);
    inside.effectType = "fx_invert";
    // Depths 200, 100 and 0 make the drawing order Before, Inside, After, whatever the order in
    // this list. The test rests on that order.
    room.layers = {InstanceLayer("After", 3, 0, 100003), inside, InstanceLayer("Before", 1, 200, 100001)};
    game.rooms = {room};
    game.header.roomOrder = {0};
    return game;
}

TEST(RoomEffectsGolden, ASingleLayerEffectGivesBackTheTextureStagesItFound)
{
    const std::string png = test_support::RunGameForFrame(gamedata::WriteGameData(StagesGame()), LinkStagesGame,
                                                          "effects_stages", 3);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    // The pixel indices below are built from the width: x 24, y 24 is entry 24 * 32 + 24 = 792,
    // inside the block drawn at 16, 16.
    ASSERT_EQ(width, 32);
    // The shallow layer's block shows stage 1: the red surface bound before the effect.
    EXPECT_EQ(pixels[static_cast<size_t>(24 * width + 24)], 0xFF0000FFu);
    // The effect's own layer, its white block inverted, on the room's blue.
    EXPECT_EQ(pixels[static_cast<size_t>(4 * width + 4)], 0xFF000000u);
    // Entry 4 * 32 + 24 = 152 is x 24, y 4, which neither block covers. It keeps the room's blue;
    // an effect that also took in what lies below its layer would have changed it.
    EXPECT_EQ(pixels[static_cast<size_t>(4 * width + 24)], 0xFFC00000u);
}

}  // namespace room_effects_golden_test
