// The replay area: a zrc recording of the mouse plays back to the same
// frame. For 40 frames the game walks the window's mouse right
// (window_mouse_set) while it records it (zrc_record_input_playback) and a
// follower stands at mouse_x plus a random step; then the recording is saved
// and played back (zrc_input_playback restores the random state it started
// from) while the game holds the mouse elsewhere. Every played frame puts the
// follower where the recorded one stood. (A -playback input stream stands in
// for the window's input and for the recorder both, so it is not used here.)
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/array/indexed_access.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/script/builtin_variables.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

constexpr int32_t kRecordedFrames = 40;
constexpr const char* kRecording = "showcase_replay.zrc";
constexpr double kMouseDevice0 = 1;  // the recording's flags

OVCVarRow& ref_zrc_record_input_playback = ShowcaseBuiltin("zrc_record_input_playback");
OVCVarRow& ref_zrc_save_input_playback = ShowcaseBuiltin("zrc_save_input_playback");
OVCVarRow& ref_zrc_input_playback = ShowcaseBuiltin("zrc_input_playback");
OVCVarRow& ref_irandom = ShowcaseBuiltin("irandom");
OVCVarRow& ref_window_mouse_set = ShowcaseBuiltin("window_mouse_set");

int32_t s_steps = 0;
std::vector<float> s_recorded, s_played;

// obj_replay, Create: zrc_record_input_playback(mouse device 0)
void Replay_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_replay_Create_0");
    frame.line = 1;
    s_steps = 0;
    s_recorded.clear();
    s_played.clear();
    Call(self, other, ref_zrc_record_input_playback, kMouseDevice0);
}

// obj_replay, Step: x = mouse_x + irandom(20); the mouse moved for the next
// frame; the recording saved and played after its last frame; the
// comparison once the played frames are in.
void Replay_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_replay_Step_0");
    frame.line = 1;
    ++s_steps;
    const bool recording = s_steps < kRecordedFrames;
    Call(self, other, ref_window_mouse_set, recording ? 100.0 + 9.0 * s_steps : 50.0, recording ? 300.0 : 50.0);
    qwl::Value mouse;
    BuiltinVar_Get(self, BuiltinVar_Find("mouse_x"), ARRAY_INDEX_NO_INDEX, mouse.get());
    self->i_x = static_cast<float>(RValue_ToReal(mouse.get()) + RValue_ToReal(Call(self, other, ref_irandom, 20.0).get()));
    (s_steps <= kRecordedFrames ? s_recorded : s_played).push_back(self->i_x);
    if (s_steps == kRecordedFrames) {
        frame.line = 2;
        Call(self, other, ref_zrc_save_input_playback, kRecording);
        Call(self, other, ref_zrc_input_playback, kRecording);
    } else if (s_steps == 2 * kRecordedFrames) {
        frame.line = 3;
        size_t same = 0;
        while (same < s_recorded.size() && same < s_played.size() && s_recorded[same] == s_played[same]) ++same;
        char text[160];
        std::snprintf(text, sizeof text,
                      "showcase: replay: %zu frames recorded, the first %zu played alike, recorded x %.0f .. %.0f",
                      s_recorded.size(), same, s_recorded.front(), s_recorded.back());
        Say(self, other, text);
    }
}

// obj_replay, Room End: a recording still running is saved.
void Replay_RoomEnd(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_replay_Other_5");
    frame.line = 1;
    if (s_steps < kRecordedFrames) Call(self, other, ref_zrc_save_input_playback, kRecording);
}

}  // namespace

void AddReplayArea(ShowcaseBuilder& builder)
{
    gamedata::ObjectDescription replay;
    replay.name = "obj_replay";
    replay.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_replay_Create_0", Replay_Create)},
                     {EVENT_STEP, 0, builder.Code("Object_obj_replay_Step_0", Replay_Step)},
                     {EVENT_OTHER, EVENT_OTHER_ROOM_END, builder.Code("Object_obj_replay_Other_5", Replay_RoomEnd)}};
    const int32_t replayObject = builder.AddObject(replay);
    gamedata::RoomDescription room;
    room.instances = {{0, 300, replayObject, builder.NextInstanceId()}};
    builder.AddRoom("replay", room);
}

}  // namespace showcase
