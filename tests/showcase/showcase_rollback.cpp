// The rollback area: a two-player sync test of 600 frames, where the runner
// replays frames and compares their checksums. A control object presses and
// lets go of the keys from its Draw event (outside the simulation, so a
// replayed frame sees the keys its first run saw); player 0 reads them
// through the sampled input, player 1 through a mock definition, and each
// draws a random number from the simulation's stream every step. On the last
// frame each player tells how far it walked.
#include <cstdio>
#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

constexpr int32_t kKeyRight = 'D';
constexpr int32_t kKeyLeft = 'A';
// The keys the control object holds, by drawn frame of the room.
constexpr struct {
    int32_t frame;
    int32_t key;
    bool down;
} kKeySchedule[] = {{100, kKeyRight, true}, {300, kKeyRight, false}, {400, kKeyLeft, true}, {450, kKeyLeft, false}};
constexpr int32_t kReportFrame = 600;

OVCVarRow& ref_irandom = ShowcaseBuiltin("irandom");
OVCVarRow& ref_keyboard_key_press = ShowcaseBuiltin("keyboard_key_press");
OVCVarRow& ref_keyboard_key_release = ShowcaseBuiltin("keyboard_key_release");
OVCVarRow& ref_rollback_define_player = ShowcaseBuiltin("rollback_define_player");
OVCVarRow& ref_rollback_define_mock_input = ShowcaseBuiltin("rollback_define_mock_input");
OVCVarRow& ref_rollback_create_game = ShowcaseBuiltin("rollback_create_game");
OVCVarRow& ref_rollback_get_input = ShowcaseBuiltin("rollback_get_input");

int32_t s_playerObject = -1;
int32_t s_drawnFrames = 0;  // the draw runs once a frame, replayed or not

// obj_rb_control, Create:
//   rollback_define_player(obj_rb_player)
//   rollback_define_mock_input(1, {d: ord("D"), a: ord("A")})
//   rollback_create_game(2)
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_rb_control_Create_0");
    frame.line = 1;
    qwl::Value result;
    qwl::Value player(static_cast<double>(s_playerObject));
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

// obj_rb_control, Draw: the key schedule.
void Control_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_rb_control_Draw_0");
    frame.line = 1;
    ++s_drawnFrames;
    qwl::Value result;
    for (const auto& change : kKeySchedule) {
        if (change.frame != s_drawnFrames) continue;
        qwl::Value key(static_cast<double>(change.key));
        qwl::CallBuiltin(self, other, result.get(), change.down ? ref_keyboard_key_press : ref_keyboard_key_release,
                         key);
    }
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

// obj_rb_player, Step:
//   var input = rollback_get_input()
//   x += input.d - input.a
//   y = 100 + irandom(500)
void Player_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_rb_player_Step_0");
    frame.line = 1;
    qwl::Value input;
    qwl::CallBuiltin(self, other, input.get(), ref_rollback_get_input);
    frame.line = 2;
    self->i_x += static_cast<float>(Held(input, "d")) - static_cast<float>(Held(input, "a"));
    frame.line = 3;
    qwl::Value drawn;
    qwl::Value range(500.0);
    qwl::CallBuiltin(self, other, drawn.get(), ref_irandom, range);
    self->i_y = 100.0f + static_cast<float>(drawn->real);
}

// obj_rb_player, Draw: a block, and on the report frame how far it walked.
void Player_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_rb_player_Draw_0");
    frame.line = 1;
    FillRect(self, other, self->i_x, self->i_y, self->i_x + 31, self->i_y + 31, 0xE0A040);
    if (s_drawnFrames != kReportFrame) return;
    frame.line = 2;
    const RValue* player = OVObjectBase_FindMember(self, "player_id");
    char text[80];
    std::snprintf(text, sizeof text, "showcase: rollback: player %d walked %d",
                  player != nullptr ? static_cast<int>(RValue_ToReal(player)) : -1,
                  static_cast<int>(self->i_x - self->i_xstart));
    Say(self, other, text);
}

}  // namespace

void AddRollbackArea(ShowcaseBuilder& builder)
{
    gamedata::ObjectDescription control;
    control.name = "obj_rb_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_rb_control_Create_0", Control_Create)},
                      {EVENT_DRAW, 0, builder.Code("Object_obj_rb_control_Draw_0", Control_Draw)}};
    const int32_t controlObject = builder.AddObject(control);
    gamedata::ObjectDescription player;
    player.name = "obj_rb_player";
    player.managed = true;
    player.events = {{EVENT_STEP, 0, builder.Code("Object_obj_rb_player_Step_0", Player_Step)},
                     {EVENT_DRAW, 0, builder.Code("Object_obj_rb_player_Draw_0", Player_Draw)}};
    s_playerObject = builder.AddObject(player);

    gamedata::RoomDescription room;
    room.colour = 0x302818;
    room.recordVersion = 2;  // the players are made on the room's instance layer
    gamedata::RoomLayerDescription layer;
    layer.name = "Instances";
    layer.id = 1;
    const int32_t id = builder.NextInstanceId();
    layer.instanceIds = {id};
    room.layers = {layer};
    room.instances = {{0, 0, controlObject, id}};
    builder.AddRoom("rollback", room);
}

}  // namespace showcase
