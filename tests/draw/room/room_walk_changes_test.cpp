// The layer walk in whole frames of the runner while Draw events change the
// layers it walks: an instance alone on a layer made for its depth moves
// itself to another layer (its own layer is destroyed under the walk), and
// an instance on a single-layer filter's layer takes the filter away in one
// frame and gives it back in the next. Every layer still draws every frame,
// the filter's surface and states are closed in the frame it opened them,
// and it works again once given back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/support/filter_shaders.h"
#include "tests/support/runner_frame.h"

namespace room_walk_changes_test {

OVCVarRow g_refInstanceCreateDepth{"instance_create_depth", 0};
OVCVarRow g_refLayerAddInstance{"layer_add_instance", 0};
OVCVarRow g_refLayerGetFx{"layer_get_fx", 0};
OVCVarRow g_refLayerClearFx{"layer_clear_fx", 0};
OVCVarRow g_refLayerSetFx{"layer_set_fx", 0};
OVCVarRow g_refDrawSelf{"draw_self", 0};
OVCVarRow* g_builtinRefs[] = {&g_refInstanceCreateDepth, &g_refLayerAddInstance, &g_refLayerGetFx, &g_refLayerClearFx,
                              &g_refLayerSetFx,          &g_refDrawSelf,         nullptr};
OVCVarRow g_varSavedFx{"saved_fx", 0};
OVCVarRow* g_varNames[] = {&g_varSavedFx, nullptr};

enum : int32_t { OBJ_CTRL, OBJ_MOVER, OBJ_CLEARER, OBJ_FRONT };

qwl::Value Call(CInstance* self, const OVCVarRow& row, std::vector<qwl::Value> values)
{
    std::vector<RValue*> pointers;
    for (qwl::Value& value : values) pointers.push_back(value.get());
    pointers.push_back(nullptr);
    qwl::Value result;
    Builtin_CallRow(self, self, result.get(), static_cast<int32_t>(values.size()), &row, pointers.data());
    return result;
}

int32_t s_steps = 0;

// obj_ctrl, Create: instance_create_depth(8, 16, 200, obj_mover), on a layer
// made for depth 200. Step: counts the steps.
void CtrlCreate(CInstance* self, CInstance*)
{
    Call(self, g_refInstanceCreateDepth, {qwl::Value(8.0), qwl::Value(16.0), qwl::Value(200.0), qwl::Value(1.0)});
}
void CtrlStep(CInstance*, CInstance*) { ++s_steps; }

// obj_mover, Draw: draw_self(); layer_add_instance("Back", id). The first
// time, its depth-made layer is left empty and destroyed.
void MoverDraw(CInstance* self, CInstance*)
{
    Call(self, g_refDrawSelf, {});
    Call(self, g_refLayerAddInstance, {qwl::Value("Back"), qwl::Value(static_cast<double>(self->i_id))});
}

// obj_clearer, Draw: draw_self(); the first time saved_fx = layer_get_fx("Fx")
// and layer_clear_fx("Fx"); the second time layer_set_fx("Fx", saved_fx).
int32_t s_clearerDraws = 0;
void ClearerDraw(CInstance* self, CInstance*)
{
    Call(self, g_refDrawSelf, {});
    ++s_clearerDraws;
    if (s_clearerDraws == 1) {
        qwl::StoreMember(self, g_varSavedFx, Call(self, g_refLayerGetFx, {qwl::Value("Fx")}));
        Call(self, g_refLayerClearFx, {qwl::Value("Fx")});
    } else if (s_clearerDraws == 2) {
        Call(self, g_refLayerSetFx, {qwl::Value("Fx"), qwl::Value(*qwl::Member(self, g_varSavedFx))});
    }
}

// obj_front, Draw: draw_self(), and the step it drew in on the run's output.
void FrontDraw(CInstance* self, CInstance*)
{
    Call(self, g_refDrawSelf, {});
    std::printf("probe front %d\n", s_steps);
}

OVCScriptRow g_rows[] = {
    {"qwl_Object_obj_ctrl_Create_0", reinterpret_cast<void*>(CtrlCreate), nullptr},
    {"qwl_Object_obj_ctrl_Step_0", reinterpret_cast<void*>(CtrlStep), nullptr},
    {"qwl_Object_obj_mover_Draw_0", reinterpret_cast<void*>(MoverDraw), nullptr},
    {"qwl_Object_obj_clearer_Draw_0", reinterpret_cast<void*>(ClearerDraw), nullptr},
    {"qwl_Object_obj_front_Draw_0", reinterpret_cast<void*>(FrontDraw), nullptr},
};

void LinkGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_rows));
    record->varNames = g_varNames;
    record->builtinRefs = g_builtinRefs;
    record->scripts = g_rows;
    record->stackTraceHead = &g_StackTraceHead;
}

gamedata::SpriteDescription Block(const char* name, uint32_t colour)
{
    gamedata::SpriteDescription sprite;
    sprite.name = name;
    sprite.width = sprite.height = 16;
    gamedata::SpriteFrameDescription frame;
    frame.pixels.assign(16 * 16, colour);
    sprite.frames = {frame};
    return sprite;
}

gamedata::ObjectDescription Object(const char* name, int32_t sprite, std::vector<gamedata::EventDescription> events)
{
    gamedata::ObjectDescription object;
    object.name = name;
    object.sprite = sprite;
    object.events = std::move(events);
    return object;
}

gamedata::RoomLayerDescription InstanceLayer(const char* name, int32_t id, int32_t depth, std::vector<int32_t> ids)
{
    gamedata::RoomLayerDescription layer;
    layer.name = name;
    layer.id = id;
    layer.type = gamedata::ROOM_LAYER_INSTANCES;
    layer.depth = depth;
    layer.instanceIds = std::move(ids);
    return layer;
}

gamedata::GameDescription WalkGame()
{
    gamedata::GameDescription game;
    game.header.name = "walk_changes";
    game.header.windowWidth = 96;
    game.header.windowHeight = 48;
    for (const OVCScriptRow& row : g_rows) game.codeEntries.push_back(row.name);
    game.shaders = {test_support::InvertFilterShader("fx_invert")};
    game.sprites = {Block("spr_green", 0xFF00C000u), Block("spr_blue", 0xFFC00000u)};
    game.objects = {Object("obj_ctrl", -1, {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}}),
                    Object("obj_mover", 1, {{EVENT_DRAW, 0, 2}}), Object("obj_clearer", 0, {{EVENT_DRAW, 0, 3}}),
                    Object("obj_front", 0, {{EVENT_DRAW, 0, 4}})};
    gamedata::RoomDescription room;
    room.name = "rm_walk";
    room.width = 96;
    room.height = 48;
    room.colour = 0x303030;
    room.recordVersion = 2;
    room.instances = {{40, 16, OBJ_CLEARER, 100001}, {72, 16, OBJ_FRONT, 100002}, {0, 0, OBJ_CTRL, 100003}};
    // The filter inverts its own layer only: the clearer's green block.
    gamedata::RoomLayerDescription filtered = InstanceLayer("Fx", 2, 100, {100001});
    filtered.effectType = "fx_invert";
    room.layers = {InstanceLayer("Front", 1, 0, {100002}), filtered, InstanceLayer("Back", 3, 300, {}),
                   InstanceLayer("Ctrl", 4, 400, {100003})};
    game.rooms = {room};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100003;
    return game;
}

TEST(RoomWalkChanges, EveryLayerDrawsAndTheFilterClosesWhateverDrawEventsDoToTheLayers)
{
    constexpr uint64_t kFrames = 4;
    const std::string png =
        test_support::RunGameForFrame(gamedata::WriteGameData(WalkGame()), LinkGame, "walk_changes", kFrames);
    std::ifstream file(png.substr(0, png.size() - 4) + ".txt");
    std::stringstream text;
    text << file.rdbuf();
    std::string expected;
    for (uint64_t step = 1; step <= kFrames; ++step) expected += "probe front " + std::to_string(step) + "\n";
    std::string fronts;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("probe front ", 0) == 0) fronts += line + "\n";
    EXPECT_EQ(fronts, expected);
    EXPECT_EQ(text.str().find("Unbalanced"), std::string::npos) << text.str();

    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    // The mover's blue on Back, the clearer's green inverted by the filter
    // given back, the front's green as it is.
    golden::Expect("walk_changes", pixels, width, height);
}

}  // namespace room_walk_changes_test
