// The audio area, heard through the driver's pulled output (drive
// --audio-out) and checked by the RMS of its blocks:
//  - a WAV click at steps 0 and 60;
//  - an Ogg Vorbis sound streamed from its compressed image through a
//    stream channel, looping between its loop points until step 110;
//  - a hum on an emitter that moves from the listener's left (x -400) to its
//    right (x +400) over steps 120 to 240 under clamped inverse-distance
//    falloff, through a bus with a reverb and an EQ (the listener turned so
//    that the room's x grows to its right: the left channel carries the hum
//    first, the right one last);
//  - a sequence whose audio track plays a chime of a second audio group,
//    loaded from its group file at the start, in a key from frame 250 to
//    290 (the half-second chime ends first).
// The "audio playback ended" (80) and "audio group loaded" (72) events are
// printed as they come and counted at step 295. Leaving the room stops the
// area's sounds, frees its emitter, drops the bus and its effects for the
// collector and unloads the second group, so that a run can come back.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/room/variables/variable_access.h"
#include "runner/script/builtin_variables.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

OVCVarRow row_effects{"effects", -1};

namespace {

using gamedata::SequenceField;
using Fields = std::vector<SequenceField>;

constexpr int32_t kRate = 44100;
constexpr int32_t kClickSteps[] = {0, 60};
constexpr int32_t kStreamStop = 110;
// Where the stream stands at these steps: past its loop end (0.75 s) it
// plays on from its loop start (0.25 s), never reaching its length (1 s).
constexpr int32_t kPositionSteps[] = {30, 66, 100};
constexpr int32_t kHumStart = 120, kHumStop = 240;
constexpr double kHumReach = 400.0;
constexpr float kChimeKey = 250.0f, kChimeLength = 40.0f;
constexpr int32_t kReportStep = 295;
// AudioEffectType.Reverb1 and .EQ; audio_falloff_inverse_distance_clamped.
constexpr double kReverb = 5, kEq = 10, kInverseClamped = 2;

OVCVarRow& ref_audio_play_sound = ShowcaseBuiltin("audio_play_sound");
OVCVarRow& ref_audio_play_sound_on = ShowcaseBuiltin("audio_play_sound_on");
OVCVarRow& ref_audio_stop_sound = ShowcaseBuiltin("audio_stop_sound");
OVCVarRow& ref_audio_sound_loop_start = ShowcaseBuiltin("audio_sound_loop_start");
OVCVarRow& ref_audio_sound_loop_end = ShowcaseBuiltin("audio_sound_loop_end");
OVCVarRow& ref_audio_falloff_set_model = ShowcaseBuiltin("audio_falloff_set_model");
OVCVarRow& ref_audio_listener_orientation = ShowcaseBuiltin("audio_listener_orientation");
OVCVarRow& ref_audio_sound_get_track_position = ShowcaseBuiltin("audio_sound_get_track_position");
OVCVarRow& ref_audio_emitter_create = ShowcaseBuiltin("audio_emitter_create");
OVCVarRow& ref_audio_emitter_falloff = ShowcaseBuiltin("audio_emitter_falloff");
OVCVarRow& ref_audio_emitter_position = ShowcaseBuiltin("audio_emitter_position");
OVCVarRow& ref_audio_emitter_bus = ShowcaseBuiltin("audio_emitter_bus");
OVCVarRow& ref_audio_bus_create = ShowcaseBuiltin("audio_bus_create");
OVCVarRow& ref_audio_effect_create = ShowcaseBuiltin("audio_effect_create");
OVCVarRow& ref_audio_group_load = ShowcaseBuiltin("audio_group_load");
OVCVarRow& ref_audio_get_name = ShowcaseBuiltin("audio_get_name");
OVCVarRow& ref_ds_map_find_value = ShowcaseBuiltin("ds_map_find_value");
OVCVarRow& ref_audio_emitter_free = ShowcaseBuiltin("audio_emitter_free");
OVCVarRow& ref_audio_group_unload = ShowcaseBuiltin("audio_group_unload");

struct Sounds {
    int32_t click = -1, stream = -1, hum = -1, chime = -1;
};
Sounds s_sounds;

struct State {
    int32_t step = 0;
    qwl::Value stream, hum, emitter, bus;
    int32_t ended = 0, groupsLoaded = 0;
};
State s_audio;

// --- the sounds, made as the description is ---------------------------------------------------

std::vector<uint8_t> Wav(const std::vector<int16_t>& mono)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + mono.size() * 2);
    auto tag = [&](const char* text) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(text[i]));
    };
    auto word = [&](uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    const auto data = static_cast<uint32_t>(mono.size() * 2);
    tag("RIFF");
    word(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    word(16, 4);
    word(1, 2);
    word(1, 2);
    word(kRate, 4);
    word(kRate * 2, 4);
    word(2, 2);
    word(16, 2);
    tag("data");
    word(data, 4);
    for (int16_t sample : mono) word(static_cast<uint16_t>(sample), 2);
    return bytes;
}

int16_t Sample(double value)
{
    return static_cast<int16_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, value)) * 32000));
}

// 40 ms of a 2 kHz tone falling away fast.
std::vector<int16_t> Click()
{
    std::vector<int16_t> samples(kRate / 25);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[i] = Sample(0.9 * std::exp(-t * 120.0) * std::sin(2 * std::numbers::pi * 2000.0 * t));
    }
    return samples;
}

// A whole number of periods of a tone and its octave, so that it loops clean.
std::vector<int16_t> Tone(double frequency, int32_t periods, double level)
{
    const auto count = static_cast<size_t>(std::lround(periods * kRate / frequency));
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double phase =
            2 * std::numbers::pi * static_cast<double>(periods) * static_cast<double>(i) / static_cast<double>(count);
        samples[i] = Sample(level * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase)));
    }
    return samples;
}

// The stream: a second of a tone climbing a step each quarter (220, 330,
// 440, 550 Hz), encoded at build time beside the tests (the Vorbis encoder
// and the runner's integer decoder cannot share a process). A run that only
// reads the game file finds it there too; what it reads is not used then.
std::vector<uint8_t> Steps()
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(CORVELLAN_SHOWCASE_STEPS_OGG, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "showcase: the stream %s cannot be read\n", CORVELLAN_SHOWCASE_STEPS_OGG);
        return bytes;
    }
    uint8_t chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

int32_t AddSound(gamedata::GameDescription& game, const char* file, int32_t kind, uint32_t group,
                 std::vector<uint8_t> data)
{
    gamedata::SoundDescription sound;
    sound.fileName = file;
    sound.kind = kind;
    sound.group = group;
    sound.data = std::move(data);
    game.sounds.push_back(std::move(sound));
    return static_cast<int32_t>(game.sounds.size() - 1);
}

// --- the control object -------------------------------------------------------------------------

// obj_audio_control, Create:
//   audio_group_load(audiogroup_chimes)
//   audio_listener_orientation(0, 0, 1, 0, -1, 0)   // the room's y grows downwards: x grows to the right
//   audio_falloff_set_model(audio_falloff_inverse_distance_clamped)
//   bus = audio_bus_create(); bus.effects[0] = audio_effect_create(AudioEffectType.Reverb1)
//   bus.effects[1] = audio_effect_create(AudioEffectType.EQ)
//   emitter = audio_emitter_create(); audio_emitter_falloff(emitter, 100, 600, 1)
//   audio_emitter_position(emitter, -400, 0, 0); audio_emitter_bus(emitter, bus)
//   audio_sound_loop_start(snd_steps, 0.25); audio_sound_loop_end(snd_steps, 0.75)
//   stream = audio_play_sound(snd_steps, 1, true)
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_audio_control_Create_0");
    s_audio = State{};
    frame.line = 1;
    Call(self, other, ref_audio_group_load, 1.0);
    frame.line = 2;
    Call(self, other, ref_audio_listener_orientation, 0.0, 0.0, 1.0, 0.0, -1.0, 0.0);
    Call(self, other, ref_audio_falloff_set_model, kInverseClamped);
    frame.line = 3;
    s_audio.bus = Call(self, other, ref_audio_bus_create);
    qwl::Value reverb = Call(self, other, ref_audio_effect_create, kReverb);
    Variable_SetOnValue(s_audio.bus.get(), row_effects.id, 0, reverb.get());
    frame.line = 4;
    qwl::Value eq = Call(self, other, ref_audio_effect_create, kEq);
    Variable_SetOnValue(s_audio.bus.get(), row_effects.id, 1, eq.get());
    frame.line = 5;
    s_audio.emitter = Call(self, other, ref_audio_emitter_create);
    Call(self, other, ref_audio_emitter_falloff, s_audio.emitter, 100.0, 600.0, 1.0);
    frame.line = 6;
    Call(self, other, ref_audio_emitter_position, s_audio.emitter, -kHumReach, 0.0, 0.0);
    Call(self, other, ref_audio_emitter_bus, s_audio.emitter, s_audio.bus);
    frame.line = 7;
    const double steps = s_sounds.stream;
    Call(self, other, ref_audio_sound_loop_start, steps, 0.25);
    Call(self, other, ref_audio_sound_loop_end, steps, 0.75);
    frame.line = 8;
    s_audio.stream = Call(self, other, ref_audio_play_sound, steps, 1.0, 1.0);
}

// obj_audio_control, Step: the clicks, the stream's stop, the hum on the
// moving emitter, and the counts at the end.
void Control_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_audio_control_Step_0");
    const int32_t step = s_audio.step++;
    frame.line = 1;
    for (int32_t click : kClickSteps)
        if (step == click) Call(self, other, ref_audio_play_sound, static_cast<double>(s_sounds.click), 2.0, 0.0);
    frame.line = 2;
    for (int32_t at : kPositionSteps) {
        if (step != at) continue;
        const double position =
            RValue_ToReal(Call(self, other, ref_audio_sound_get_track_position, s_audio.stream).get());
        char text[80];
        std::snprintf(text, sizeof text, "showcase: audio: step %d, snd_steps at %.2f s", step, position);
        Say(self, other, text);
    }
    if (step == kStreamStop) Call(self, other, ref_audio_stop_sound, s_audio.stream);
    frame.line = 3;
    if (step == kHumStart)
        s_audio.hum =
            Call(self, other, ref_audio_play_sound_on, s_audio.emitter, static_cast<double>(s_sounds.hum), 1.0, 1.0);
    if (step >= kHumStart && step <= kHumStop) {
        frame.line = 4;
        const double x = -kHumReach + 2 * kHumReach * (step - kHumStart) / (kHumStop - kHumStart);
        Call(self, other, ref_audio_emitter_position, s_audio.emitter, x, 0.0, 0.0);
    }
    frame.line = 5;
    if (step == kHumStop) Call(self, other, ref_audio_stop_sound, s_audio.hum);
    if (step == kReportStep) {
        frame.line = 6;
        Say(self, other,
            "showcase: audio: " + std::to_string(s_audio.ended) + " playback-ended events, " +
                std::to_string(s_audio.groupsLoaded) + " group-loaded event");
    }
}

// obj_audio_control, Room End:
//   audio_stop_sound(stream); audio_stop_sound(hum); audio_emitter_free(emitter)
//   bus = undefined   // the bus and its effects go to the collector
//   audio_group_unload(audiogroup_chimes)
bool Made(const qwl::Value& value) { return RValue_Kind(value.get()) != VALUE_UNDEFINED; }

void Control_RoomEnd(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_audio_control_Other_5");
    frame.line = 1;
    if (Made(s_audio.stream)) Call(self, other, ref_audio_stop_sound, s_audio.stream);
    if (Made(s_audio.hum)) Call(self, other, ref_audio_stop_sound, s_audio.hum);
    frame.line = 2;
    if (Made(s_audio.emitter)) Call(self, other, ref_audio_emitter_free, s_audio.emitter);
    frame.line = 3;
    for (qwl::Value* made : {&s_audio.stream, &s_audio.hum, &s_audio.emitter, &s_audio.bus}) *made = qwl::Value();
    frame.line = 4;
    Call(self, other, ref_audio_group_unload, 1.0);
}

double Field(CInstance* self, CInstance* other, const char* key)
{
    qwl::Value map;
    BuiltinVar_Get(self, BuiltinVar_Find("async_load"), ARRAY_INDEX_NO_INDEX, map.get());
    const qwl::Value value = Call(self, other, ref_ds_map_find_value, map, key);
    return RValue_ToReal(value.get());
}

// obj_audio_control, Async Audio Playback: which sound ended, and whether
// it was stopped.
void Control_PlaybackEnded(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_audio_control_Other_80");
    frame.line = 1;
    ++s_audio.ended;
    const qwl::Value name = Call(self, other, ref_audio_get_name, Field(self, other, "asset_id"));
    const bool stopped = Field(self, other, "was_stopped") != 0;
    Say(self, other,
        "showcase: audio: step " + std::to_string(s_audio.step) + ", " + RValue_GetStringOrEmpty(name.get()) +
            (stopped ? " stopped" : " ended"));
}

// obj_audio_control, Async Audio Group Load.
void Control_GroupLoaded(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_audio_control_Other_72");
    frame.line = 1;
    ++s_audio.groupsLoaded;
    const auto group = static_cast<int32_t>(Field(self, other, "group_id"));
    Say(self, other,
        "showcase: audio: step " + std::to_string(s_audio.step) + ", group " + std::to_string(group) + " loaded");
}

// A sequence of 300 frames whose audio track plays the chime once, on the
// listener, from kChimeKey.
gamedata::SequenceDescription ChimeSequence()
{
    gamedata::SequenceDescription sequence;
    sequence.name = "seq_chime";
    sequence.playbackMode = 0;
    sequence.playbackSpeed = 60.0f;
    sequence.length = 300.0f;
    gamedata::SequenceKeyframeDescription key;
    key.key = kChimeKey;
    key.length = kChimeLength;
    // Sound, emitter (none: the track's own), playback mode (1: once).
    key.channels = {{0, Fields{static_cast<uint32_t>(s_sounds.chime), static_cast<uint32_t>(-1), 1u}}};
    gamedata::SequenceTrackDescription track;
    track.typeName = "GMAudioTrack";
    track.name = "chime";
    track.keyframes = {key};
    sequence.tracks = {track};
    return sequence;
}

}  // namespace

std::vector<uint8_t> AudioGroupFile() { return gamedata::WriteAudioGroupFile(Description(), 1); }

void AddAudioArea(ShowcaseBuilder& builder)
{
    gamedata::GameDescription& game = builder.Game();
    game.audioGroups = {"audiogroup_chimes"};
    s_sounds.click = AddSound(game, "snd_click.wav", 0, 0, Wav(Click()));
    s_sounds.stream = AddSound(game, "snd_steps.ogg", 102, 0, Steps());
    s_sounds.hum = AddSound(game, "snd_hum.wav", 0, 0, Wav(Tone(110.0, 110, 0.6)));
    s_sounds.chime = AddSound(game, "snd_chime.wav", 0, 1, Wav(Tone(880.0, 440, 0.5)));

    gamedata::ObjectDescription control;
    control.name = "obj_audio_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_audio_control_Create_0", Control_Create)},
                      {EVENT_STEP, 0, builder.Code("Object_obj_audio_control_Step_0", Control_Step)},
                      {EVENT_OTHER, 80, builder.Code("Object_obj_audio_control_Other_80", Control_PlaybackEnded)},
                      {EVENT_OTHER, 72, builder.Code("Object_obj_audio_control_Other_72", Control_GroupLoaded)},
                      {EVENT_OTHER, EVENT_OTHER_ROOM_END,
                       builder.Code("Object_obj_audio_control_Other_5", Control_RoomEnd)}};
    const int32_t controlObject = builder.AddObject(control);

    const int32_t sequence = static_cast<int32_t>(game.sequences.size());
    game.sequences.emplace_back(ChimeSequence());

    gamedata::RoomDescription room;
    room.colour = 0x182030;
    room.recordVersion = 2;
    gamedata::RoomLayerDescription instances;
    instances.name = "Instances";
    instances.id = 1;
    const int32_t id = builder.NextInstanceId();
    instances.instanceIds = {id};
    gamedata::RoomLayerDescription sequences;
    sequences.name = "Sequences";
    sequences.id = 2;
    sequences.type = gamedata::ROOM_LAYER_ASSETS;
    sequences.depth = 100;
    gamedata::RoomLayerSpriteDescription element;
    element.name = "chime_sequence";
    element.asset = sequence;
    // At the listener: the chime is heard without falloff.
    element.x = 0;
    element.y = 0;
    sequences.sequences = {element};
    room.layers = {instances, sequences};
    room.instances = {{0, 0, controlObject, id}};
    builder.AddRoom("audio", room);
}

}  // namespace showcase
