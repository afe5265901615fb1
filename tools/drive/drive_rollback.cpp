// The rollback game in the driver: a two-player sync test whose players walk
// with the keys. A control object presses and lets go of the keys from its
// Draw event (outside the simulation, so a replayed frame sees the keys its
// first run saw); player 0 reads them through the sampled input, player 1
// through a mock definition. On the last frame each player tells how far it
// walked, and the game ends.
//
//     drive-rollback --write-rollback OUT
//     drive-rollback -game OUT --frames N
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "runner/core/error/stack_trace.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/script/link_record.h"
#include "tools/drive/drive_game.h"
#include "tools/gamedata/game_description.h"

namespace {

enum Object : int32_t { OBJ_CONTROL, OBJ_PLAYER };

// The keys the control object holds, by drawn frame: 'D' (right) through
// frames 100-299, 'A' (left) through 400-449; the report on frame 600.
constexpr int32_t kKeyRight = 'D';
constexpr int32_t kKeyLeft = 'A';
constexpr struct {
    int32_t frame;
    int32_t key;
    bool down;
} kKeySchedule[] = {{100, kKeyRight, true}, {300, kKeyRight, false}, {400, kKeyLeft, true}, {450, kKeyLeft, false}};
constexpr int32_t kReportFrame = 600;

OVCVarRow ref_show_debug_message{"show_debug_message", 0};
OVCVarRow ref_game_end{"game_end", 0};
OVCVarRow ref_irandom{"irandom", 0};
OVCVarRow ref_keyboard_key_press{"keyboard_key_press", 0};
OVCVarRow ref_keyboard_key_release{"keyboard_key_release", 0};
OVCVarRow ref_rollback_define_player{"rollback_define_player", 0};
OVCVarRow ref_rollback_define_mock_input{"rollback_define_mock_input", 0};
OVCVarRow ref_rollback_create_game{"rollback_create_game", 0};
OVCVarRow ref_rollback_get_input{"rollback_get_input", 0};

OVCVarRow* s_varNames[] = {nullptr};
OVCVarRow* s_builtinRefs[] = {&ref_show_debug_message,
                              &ref_game_end,
                              &ref_irandom,
                              &ref_keyboard_key_press,
                              &ref_keyboard_key_release,
                              &ref_rollback_define_player,
                              &ref_rollback_define_mock_input,
                              &ref_rollback_create_game,
                              &ref_rollback_get_input,
                              nullptr};

// Frames drawn so far: the draw runs once a frame, replayed or not.
int32_t s_drawnFrames = 0;

// obj_control, Create:
//   rollback_define_player(obj_player)
//   rollback_define_mock_input(1, {d: ord("D"), a: ord("A")})
//   rollback_create_game(2)
void qwl_Object_obj_control_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_control_Create_0");
    qwl::Value result;
    frame.line = 1;
    qwl::Value player(static_cast<double>(OBJ_PLAYER));
    qwl::CallBuiltin(self, other, result.get(), ref_rollback_define_player, player);
    frame.line = 2;
    qwl::Value second(1.0);
    qwl::Value keys;
    RValue_SetNewStruct(keys.get());
    OVObjectBase_SetMemberReal(keys->obj, "d", kKeyRight, 0);
    OVObjectBase_SetMemberReal(keys->obj, "a", kKeyLeft, 0);
    qwl::CallBuiltin(self, other, result.get(), ref_rollback_define_mock_input, second, keys);
    frame.line = 3;
    qwl::Value players(2.0);
    qwl::CallBuiltin(self, other, result.get(), ref_rollback_create_game, players);
}

// obj_control, Draw: the key schedule, and the end of the game after the report.
void qwl_Object_obj_control_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_control_Draw_0");
    frame.line = 1;
    ++s_drawnFrames;
    qwl::Value result;
    for (const auto& change : kKeySchedule) {
        if (change.frame != s_drawnFrames) continue;
        qwl::Value key(static_cast<double>(change.key));
        qwl::CallBuiltin(self, other, result.get(), change.down ? ref_keyboard_key_press : ref_keyboard_key_release,
                         key);
    }
    frame.line = 2;
    if (s_drawnFrames == kReportFrame + 1) qwl::CallBuiltin(self, other, result.get(), ref_game_end);
}

// A held input reads as a number from the sampled bytes and as a bool from a
// mock definition.
bool Held(qwl::Value& input, const char* label)
{
    if (RValue_Kind(input.get()) != VALUE_OBJECT) return false;
    const RValue* value = OVObjectBase_FindMember(input->obj, label);
    if (value == nullptr) return false;
    const uint32_t kind = RValue_Kind(value);
    return (kind == VALUE_REAL || kind == VALUE_BOOL) && RValue_ToReal(value) != 0;
}

// obj_player, Step:
//   var input = rollback_get_input()
//   x += input.d - input.a
//   y = irandom(1000)       (the simulation's random stream, kept in the state)
void qwl_Object_obj_player_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_player_Step_0");
    frame.line = 1;
    qwl::Value input;
    qwl::CallBuiltin(self, other, input.get(), ref_rollback_get_input);
    frame.line = 2;
    self->i_x += static_cast<float>(Held(input, "d")) - static_cast<float>(Held(input, "a"));
    frame.line = 3;
    qwl::Value drawn;
    qwl::Value range(1000.0);
    qwl::CallBuiltin(self, other, drawn.get(), ref_irandom, range);
    self->i_y = static_cast<float>(drawn->real);
}

// obj_player, Draw: on the report frame, show_debug_message of how far it walked.
void qwl_Object_obj_player_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_player_Draw_0");
    frame.line = 1;
    if (s_drawnFrames != kReportFrame) return;
    const RValue* player = OVObjectBase_FindMember(self, "player_id");
    char text[64];
    std::snprintf(text, sizeof text, "rollback game: player %d walked %d",
                  player != nullptr ? static_cast<int>(RValue_ToReal(player)) : -1,
                  static_cast<int>(self->i_x - self->i_xstart));
    qwl::Value result;
    qwl::Value message(text);
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_message, message);
}

OVCVarRow s_scriptIds[] = {{"qwl_Object_obj_control_Create_0", 100000},
                           {"qwl_Object_obj_control_Draw_0", 100001},
                           {"qwl_Object_obj_player_Step_0", 100002},
                           {"qwl_Object_obj_player_Draw_0", 100003}};
OVCScriptRow s_scripts[] = {
    {"qwl_Object_obj_control_Create_0", reinterpret_cast<void*>(qwl_Object_obj_control_Create_0), &s_scriptIds[0]},
    {"qwl_Object_obj_control_Draw_0", reinterpret_cast<void*>(qwl_Object_obj_control_Draw_0), &s_scriptIds[1]},
    {"qwl_Object_obj_player_Step_0", reinterpret_cast<void*>(qwl_Object_obj_player_Step_0), &s_scriptIds[2]},
    {"qwl_Object_obj_player_Draw_0", reinterpret_cast<void*>(qwl_Object_obj_player_Draw_0), &s_scriptIds[3]},
};

void LinkGameCode(OVCLinkRecord* record)
{
    record->image = nullptr;
    record->imageSize = 0;
    record->globalVarCount = 0;
    record->instanceVarCount = 0;
    record->scriptCount = static_cast<int32_t>(std::size(s_scripts));
    record->varNames = s_varNames;
    record->builtinRefs = s_builtinRefs;
    record->scripts = s_scripts;
    record->stackTraceHead = &g_StackTraceHead;
}

std::vector<uint8_t> GameData()
{
    gamedata::GameDescription game;
    game.header.name = "rollback";
    game.header.gameName = "corvellan-rollback";
    game.header.displayName = "Corvellan rollback";
    game.header.windowWidth = 320;
    game.header.windowHeight = 180;
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : s_scripts) game.codeEntries.push_back(row.name);
    gamedata::ObjectDescription control;
    control.name = "obj_control";
    control.events = {{EVENT_CREATE, 0, 0}, {EVENT_DRAW, 0, 1}};
    gamedata::ObjectDescription player;
    player.name = "obj_player";
    player.managed = true;
    player.events = {{EVENT_STEP, 0, 2}, {EVENT_DRAW, 0, 3}};
    game.objects = {control, player};
    gamedata::RoomDescription room;
    room.name = "rm_play";
    room.width = 320;
    room.height = 180;
    room.recordVersion = 2;  // the players are made on the room's instance layer
    gamedata::RoomLayerDescription layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.instanceIds = {100001};
    room.layers = {layer};
    room.instances = {{0, 0, OBJ_CONTROL, 100001}};
    game.rooms = {room};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100001;
    return gamedata::WriteGameData(game);
}

}  // namespace

const DriveGame kDriveGame = {
    "drive-rollback",
    LinkGameCode,
    {{"--write-rollback", GameData}, {nullptr, nullptr}},
};
