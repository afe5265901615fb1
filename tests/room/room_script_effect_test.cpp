// A script effect in whole frames of the runner: its description comes from
// the game data, its host from a constructor script, game code makes it,
// sets a parameter and puts it on a layer, the layer walk calls its
// "layer_begin" and "layer_end" around the layer, and once its room has
// ended the collector disposes of it, which calls its "cleanup".
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_context.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/script_methods.h"
#include "tests/support/runner_frame.h"

namespace room_script_effect_test {

OVCVarRow g_refFxCreate{"fx_create", 0};
OVCVarRow g_refFxSetParameter{"fx_set_parameter", 0};
OVCVarRow g_refLayerSetFx{"layer_set_fx", 0};
OVCVarRow g_refDrawSetColour{"draw_set_colour", 0};
OVCVarRow g_refDrawRectangle{"draw_rectangle", 0};
OVCVarRow g_refRoomGoto{"room_goto", 0};
OVCVarRow g_refGcCollect{"gc_collect", 0};
OVCVarRow* g_builtinRefs[] = {&g_refFxCreate,      &g_refFxSetParameter, &g_refLayerSetFx, &g_refDrawSetColour,
                              &g_refDrawRectangle, &g_refRoomGoto,       &g_refGcCollect,  nullptr};
OVCVarRow g_varLayerBegin{"layer_begin", 0};
OVCVarRow g_varLayerEnd{"layer_end", 0};
OVCVarRow g_varCleanup{"cleanup", 0};
OVCVarRow g_varColour{"g_Colour", 0};
OVCVarRow* g_varNames[] = {&g_varLayerBegin, &g_varLayerEnd, &g_varCleanup, &g_varColour, nullptr};

qwl::Value Call(CInstance* self, const OVCVarRow& row, std::vector<qwl::Value> values)
{
    std::vector<RValue*> pointers;
    for (qwl::Value& value : values) pointers.push_back(value.get());
    pointers.push_back(nullptr);
    qwl::Value result;
    Builtin_CallRow(self, self, result.get(), static_cast<int32_t>(values.size()), &row, pointers.data());
    return result;
}

void Rectangle(CInstance* self, double colour, double x1, double y1, double x2, double y2)
{
    Call(self, g_refDrawSetColour, {qwl::Value(colour)});
    Call(self, g_refDrawRectangle, {qwl::Value(x1), qwl::Value(y1), qwl::Value(x2), qwl::Value(y2), qwl::Value(0.0)});
}

int32_t s_steps = 0;

// if (event_type == ev_draw && event_number == 0): the effect draws in the
// draw event proper only, as a filter does.
bool InTheDrawEvent() { return g_CurrentEvent.type == EVENT_DRAW && g_CurrentEvent.subtype == 0; }

// layer_begin: a blue band across the top, which the layer's red block then covers in part.
RValue* TintBegin(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    if (InTheDrawEvent()) Rectangle(self, 0xC00000, 0, 4, 63, 11);
    return result;
}

// layer_end: a square of the colour in g_Colour over the layer's block.
RValue* TintEnd(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    if (InTheDrawEvent()) Rectangle(self, RValue_ToReal(qwl::Member(self, g_varColour)), 24, 16, 39, 31);
    return result;
}

RValue* TintCleanup(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    std::printf("probe cleanup %d\n", s_steps);
    return result;
}

// function effect_tint() constructor: the methods above; the run's output
// says whether it ran under a hidden instance of the runner's own object.
RValue* EffectTint(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    RValue_InitUndefined(result);
    const bool hidden = other != nullptr &&
                        reinterpret_cast<OVObjectBase*>(other)->m_objectKind == OBJECT_KIND_INSTANCE &&
                        other->i_objectindex == g_InternalObjectIndex;
    std::printf("probe context %d\n", hidden ? 1 : 0);
    auto* object = reinterpret_cast<OVObjectBase*>(self);
    const std::pair<const OVCVarRow*, CompiledScriptRoutine> methods[] = {
        {&g_varLayerBegin, TintBegin}, {&g_varLayerEnd, TintEnd}, {&g_varCleanup, TintCleanup}};
    for (const auto& [row, routine] : methods) {
        qwl::Value method;
        RValue_SetNewMethod(method.get(), routine, object);
        qwl::StoreMember(self, *row, method);
    }
    return result;
}

// obj_ctrl, Create: the effect made, green, on the layer "Effect"; in the
// second room also gc_collect(), the first room's effect being garbage.
int32_t s_rooms = 0;
void CtrlCreate(CInstance* self, CInstance*)
{
    const qwl::Value effect = Call(self, g_refFxCreate, {qwl::Value("effect_tint")});
    Call(self, g_refFxSetParameter, {effect, qwl::Value("g_Colour"), qwl::Value(static_cast<double>(0x00C000))});
    Call(self, g_refLayerSetFx, {qwl::Value("Effect"), effect});
    if (s_rooms++ > 0) Call(self, g_refGcCollect, {});
}

// obj_ctrl, Step: on to the second room after two steps.
void CtrlStep(CInstance* self, CInstance*)
{
    if (++s_steps == 2) Call(self, g_refRoomGoto, {qwl::Value(1.0)});
}

OVCScriptRow g_rows[] = {
    {"qwl_Object_obj_ctrl_Create_0", reinterpret_cast<void*>(CtrlCreate), nullptr},
    {"qwl_Object_obj_ctrl_Step_0", reinterpret_cast<void*>(CtrlStep), nullptr},
    {"qwl_Script_effect_tint", reinterpret_cast<void*>(EffectTint), nullptr},
};

void LinkGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_rows));
    record->varNames = g_varNames;
    record->builtinRefs = g_builtinRefs;
    record->scripts = g_rows;
    record->stackTraceHead = &g_StackTraceHead;
}

gamedata::RoomDescription EffectRoom(const char* name, int32_t instanceId)
{
    gamedata::RoomDescription room;
    room.name = name;
    room.width = 64;
    room.height = 48;
    room.colour = 0x404040;
    room.recordVersion = 2;
    room.instances = {{0, 0, 0, instanceId}};
    gamedata::RoomLayerDescription effect;
    effect.name = "Effect";
    effect.id = 1;
    effect.type = gamedata::ROOM_LAYER_ASSETS;
    effect.depth = 100;
    gamedata::RoomLayerSpriteDescription block;
    block.asset = 0;
    block.x = 16;
    block.y = 8;
    effect.sprites = {block};
    gamedata::RoomLayerDescription ctrl;
    ctrl.name = "Ctrl";
    ctrl.id = 2;
    ctrl.type = gamedata::ROOM_LAYER_INSTANCES;
    ctrl.instanceIds = {instanceId};
    room.layers = {ctrl, effect};
    return room;
}

gamedata::GameDescription ScriptEffectGame()
{
    gamedata::GameDescription game;
    game.header.name = "script_effect";
    game.header.windowWidth = 64;
    game.header.windowHeight = 48;
    for (const OVCScriptRow& row : g_rows) game.codeEntries.push_back(row.name);
    game.scripts = {gamedata::ScriptDescription{"effect_tint", 2 | gamedata::kScriptConstructorBit}};
    // The parameter's default is red; game code sets it to green.
    game.effects = {{"effect_tint", R"({"name": "effect_tint", "type": "effect", "parameters": [
        {"name": "g_Colour", "type": "int", "elements": 1, "default": 255}]})"}};
    gamedata::SpriteDescription red;
    red.name = "spr_red";
    red.width = red.height = 32;
    gamedata::SpriteFrameDescription frame;
    frame.pixels.assign(32 * 32, 0xFF0000C0u);
    red.frames = {frame};
    game.sprites = {red};
    gamedata::ObjectDescription ctrl;
    ctrl.name = "obj_ctrl";
    ctrl.events = {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}};
    game.objects = {ctrl};
    game.rooms = {EffectRoom("rm_first", 100001), EffectRoom("rm_second", 100002)};
    game.header.roomOrder = {0, 1};
    game.header.lastInstanceId = 100002;
    return game;
}

TEST(RoomScriptEffect, MadeByItsConstructorDrawnOnItsLayerAndDisposedOfAfterItsRoom)
{
    const std::string png =
        test_support::RunGameForFrame(gamedata::WriteGameData(ScriptEffectGame()), LinkGame, "script_effect", 5);
    std::ifstream file(png.substr(0, png.size() - 4) + ".txt");
    std::stringstream text;
    text << file.rdbuf();
    std::string probes;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("probe ", 0) == 0) probes += line + "\n";
    // One effect a room, each made under the hidden instance; the first
    // room's effect cleaned up in the frame the collection ran (the third),
    // the second room's still in use.
    EXPECT_EQ(probes, "probe context 1\nprobe context 1\nprobe cleanup 3\n") << text.str();

    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    // The blue band of "layer_begin" under the layer's red block, and the
    // green square of "layer_end" over it.
    golden::Expect("script_effect", pixels, width, height);
}

}  // namespace room_script_effect_test
