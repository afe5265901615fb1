// The saved-games area: three movers cross the room; at frame 50 the control
// object saves the game to a file and to a buffer, at frame 100 it loads the
// file, and on the frame the load is applied it saves to a second buffer.
// The two buffers hold the same state, and the movers stand where they stood
// at frame 50.
#include <cstdio>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/instance/events/event_types.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

constexpr int32_t kSaveFrame = 50;
constexpr int32_t kLoadFrame = 100;
constexpr const char* kSaveFile = "showcase_save.dat";

OVCVarRow& ref_game_save = ShowcaseBuiltin("game_save");
OVCVarRow& ref_game_load = ShowcaseBuiltin("game_load");
OVCVarRow& ref_game_save_buffer = ShowcaseBuiltin("game_save_buffer");
OVCVarRow& ref_buffer_create = ShowcaseBuiltin("buffer_create");
OVCVarRow& ref_buffer_tell = ShowcaseBuiltin("buffer_tell");
OVCVarRow& ref_buffer_md5 = ShowcaseBuiltin("buffer_md5");

std::vector<int32_t> s_movers;
// Frames the control has seen: kept outside the game, so a load does not wind it back.
int32_t s_frames = 0;
int32_t s_saved = -1;
int32_t s_loaded = -1;

// buffer_create(1024, buffer_grow, 1), game_save_buffer(it); the buffer's index.
double SaveToBuffer(CInstance* self, CInstance* other)
{
    qwl::Value buffer, result;
    qwl::Value size(1024.0), grow(1.0), alignment(1.0);
    qwl::CallBuiltin(self, other, buffer.get(), ref_buffer_create, size, grow, alignment);
    qwl::CallBuiltin(self, other, result.get(), ref_game_save_buffer, buffer);
    if (!RValue_ToBool(result.get())) Say(self, other, "showcase: saves: game_save_buffer failed");
    return RValue_ToReal(buffer.get());
}

// buffer_md5(buffer, 0, buffer_tell(buffer)), and the length.
std::string Digest(CInstance* self, CInstance* other, double index)
{
    qwl::Value buffer(index), length, digest, start(0.0);
    qwl::CallBuiltin(self, other, length.get(), ref_buffer_tell, buffer);
    qwl::CallBuiltin(self, other, digest.get(), ref_buffer_md5, buffer, start, length);
    const char* text = RValue_GetStringOrEmpty(digest.get());
    return std::to_string(static_cast<int64_t>(RValue_ToReal(length.get()))) + " bytes, md5 " + text;
}

std::string MoverPlaces()
{
    std::string text;
    for (int32_t id : s_movers) {
        const CInstance* mover = Instance_FindById(id);
        char place[48];
        std::snprintf(place, sizeof place, " (%.1f, %.1f)", mover ? mover->i_x : -1.0f, mover ? mover->i_y : -1.0f);
        text += place;
    }
    return text;
}

// A frame advances every instance's image_index before Begin Step, and
// after a load is applied: the state a Begin Step saves is one advance on
// from a loaded one. The instances here stand still in their images.
void StillImage(CInstance* self) { self->i_imagespeed = 0.0f; }

// obj_save_mover, Create: image_speed = 0; hspeed = 3 + y / 100; vspeed = 1
void Mover_Create(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_save_mover_Create_0");
    frame.line = 1;
    StillImage(self);
    self->i_hspeed = 3.0f + self->i_y / 100.0f;
    self->i_vspeed = 1.0f;
}

void Mover_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_save_mover_Draw_0");
    frame.line = 1;
    FillRect(self, other, self->i_x, self->i_y, self->i_x + 31, self->i_y + 31, 0x40C0F0);
}

// obj_save_control, Begin Step: the save, the load and the check.
void Control_BeginStep(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_save_control_Step_1");
    frame.line = 1;
    if (++s_frames == 1) StillImage(self);
    qwl::Value result;
    if (s_frames == kSaveFrame) {
        frame.line = 2;
        qwl::Value name(kSaveFile);
        qwl::CallBuiltin(self, other, result.get(), ref_game_save, name);
        s_saved = static_cast<int32_t>(SaveToBuffer(self, other));
        Say(self, other, "showcase: saves: frame 50 movers at" + MoverPlaces());
    } else if (s_frames == kLoadFrame) {
        frame.line = 3;
        qwl::Value name(kSaveFile);
        qwl::CallBuiltin(self, other, result.get(), ref_game_load, name);
        Say(self, other, "showcase: saves: frame 100 movers at" + MoverPlaces());
    } else if (s_frames == kLoadFrame + 1) {
        frame.line = 4;
        s_loaded = static_cast<int32_t>(SaveToBuffer(self, other));
        Say(self, other, "showcase: saves: loaded movers at" + MoverPlaces());
        const std::string before = Digest(self, other, s_saved);
        const std::string after = Digest(self, other, s_loaded);
        Say(self, other, std::string("showcase: saves: the state saved at frame 50 and the loaded one ") +
                             (before == after ? "are equal" : "differ: " + before + " against " + after));
    }
}

}  // namespace

void AddSavesArea(ShowcaseBuilder& builder)
{
    gamedata::ObjectDescription mover;
    mover.name = "obj_save_mover";
    mover.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_save_mover_Create_0", Mover_Create)},
                    {EVENT_DRAW, 0, builder.Code("Object_obj_save_mover_Draw_0", Mover_Draw)}};
    const int32_t moverObject = builder.AddObject(mover);
    gamedata::ObjectDescription control;
    control.name = "obj_save_control";
    control.events = {
        {EVENT_STEP, EVENT_STEP_BEGIN, builder.Code("Object_obj_save_control_Step_1", Control_BeginStep)}};
    const int32_t controlObject = builder.AddObject(control);

    gamedata::RoomDescription room;
    room.colour = 0x203020;
    s_movers.clear();
    for (int32_t i = 0; i < 3; ++i) {
        s_movers.push_back(builder.NextInstanceId());
        room.instances.push_back({40, 100 + 200 * i, moverObject, s_movers.back()});
    }
    room.instances.push_back({0, 0, controlObject, builder.NextInstanceId()});
    builder.AddRoom("saves", room);
}

}  // namespace showcase
