// The services area: a call_later on the frames' clock fires on the step it
// was asked for, and a native extension module (the path given by
// kShowcaseExtensionVariable) is defined and called from game code with
// numbers and with texts. The module is found beside the game, as the runner
// asks. A clip made here plays to its end, and an SDL virtual game
// controller, its left stick held right for a while, moves an instance.
// In a room of its own, run in live-wallpaper mode, a fake companion on
// 127.0.0.1 (showcase_companion.h) sets the wallpaper configuration.
// The clip and the pad log as they go and print at kReportStep, so that
// their lines come in one order however fast the clip decodes.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/script/builtin_variables.h"
#include "runner/wallpaper/network_manager.h"
#include "runner/wallpaper/wallpaper.h"
#include "tests/showcase/showcase_companion.h"
#include "tests/showcase/showcase_game.h"
#include "tests/video/video_clip.h"

namespace showcase {

namespace {

// The environment variable naming the extension module the area calls.
constexpr const char* kShowcaseExtensionVariable = "CORVELLAN_SHOWCASE_EXTENSION";
constexpr double kLaterFrames = 5;
// time_source_units_frames; dll_cdecl; ty_real and ty_string.
constexpr double kFrames = 1, kCdecl = 0, kReal = 0, kText = 1;

// The clip: frames at its rate; the pad: when the stick goes right and back.
constexpr int32_t kClipFrames = 12, kClipRate = 30;
constexpr int32_t kStickOnStep = 5, kStickOffStep = 25, kReportStep = 50;
constexpr double kPadStartX = 100, kPadSpeed = 4;
// gp_axislh.
constexpr double kLeftStickX = 32785;
constexpr uint64_t kControllersFeature = 4;

OVCVarRow& ref_video_open = ShowcaseBuiltin("video_open");
OVCVarRow& ref_video_close = ShowcaseBuiltin("video_close");
OVCVarRow& ref_gamepad_is_connected = ShowcaseBuiltin("gamepad_is_connected");
OVCVarRow& ref_gamepad_axis_value = ShowcaseBuiltin("gamepad_axis_value");
OVCVarRow& ref_ds_map_find_value = ShowcaseBuiltin("ds_map_find_value");
OVCVarRow& ref_json_parse = ShowcaseBuiltin("json_parse");
OVCVarRow& ref_wallpaper_set_config = ShowcaseBuiltin("wallpaper_set_config");
OVCVarRow& ref_variable_struct_get = ShowcaseBuiltin("variable_struct_get");
OVCVarRow& ref_call_later = ShowcaseBuiltin("call_later");
OVCVarRow& ref_external_define = ShowcaseBuiltin("external_define");
OVCVarRow& ref_external_call = ShowcaseBuiltin("external_call");

int32_t s_steps = 0;

struct Devices {
    std::string clip;
    bool clipOver = false;
    std::vector<std::string> clipLog, padLog;
    SDL_Joystick* pad = nullptr;
    SDL_JoystickID padInstance = -1;
    int32_t padSteps = 0;
} s_devices;

// function showcase_later(): says in which frame it runs (time sources run
// before the frame's Step).
RValue* Later(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_showcase_later");
    RValue_InitUndefined(result);
    frame.line = 1;
    Say(self, other, "showcase: services: call_later fired in frame " + std::to_string(s_steps + 1));
    return result;
}

std::string Number(const qwl::Value& value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", RValue_ToReal(value.get()));
    return text;
}

// obj_svc_control, Create:
//   call_later(5, time_source_units_frames, showcase_later, false)
//   var add = external_define(module, "add2", dll_cdecl, ty_real, 2, ty_real, ty_real)
//   var join = external_define(module, "join2", dll_cdecl, ty_string, 2, ty_string, ty_string)
//   show_debug_message(external_call(add, 2.5, 4)); show_debug_message(external_call(join, "left", "right"))
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_control_Create_0");
    frame.line = 1;
    Call(self, other, ref_call_later, kLaterFrames, kFrames, ShowcaseScriptId("showcase_later"), 0.0);
    frame.line = 2;
    const char* module = std::getenv(kShowcaseExtensionVariable);
    if (module == nullptr) {
        Say(self, other, "showcase: services: no extension module given");
        return;
    }
    const qwl::Value add = Call(self, other, ref_external_define, module, "add2", kCdecl, kReal, 2.0, kReal, kReal);
    const qwl::Value join = Call(self, other, ref_external_define, module, "join2", kCdecl, kText, 2.0, kText, kText);
    frame.line = 3;
    Say(self, other,
        "showcase: services: add2(2.5, 4) = " + Number(Call(self, other, ref_external_call, add, 2.5, 4.0)));
    const qwl::Value joined = Call(self, other, ref_external_call, join, "left", "right");
    Say(self, other,
        std::string("showcase: services: join2(\"left\", \"right\") = \"") + RValue_GetStringOrEmpty(joined.get()) +
            "\"");
}

// obj_svc_control, Step: counts the steps.
void Control_Step(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_control_Step_0");
    frame.line = 1;
    ++s_steps;
}

// obj_svc_video, Create: writes a short clip to the temporary folder and opens it.
void Video_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_video_Create_0");
    frame.line = 1;
    const char* folder = std::getenv("TMPDIR");
    s_devices.clip =
        std::string(folder != nullptr ? folder : "/tmp") + "/showcase_clip_" + std::to_string(getpid()) + ".mkv";
    if (!video_clip::Write(s_devices.clip, 64, 32, kClipFrames, kClipRate)) {
        s_devices.clipLog.push_back("could not write the clip");
        return;
    }
    frame.line = 2;
    Call(self, other, ref_video_open, s_devices.clip.c_str());
}

// obj_svc_video, Async Social: notes the player's events.
void Video_Social(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_video_Other_70");
    frame.line = 1;
    qwl::Value map;
    BuiltinVar_Get(self, BuiltinVar_Find("async_load"), ARRAY_INDEX_NO_INDEX, map.get());
    const std::string type = RValue_GetStringOrEmpty(Call(self, other, ref_ds_map_find_value, map, "type").get());
    if (type.rfind("video_", 0) != 0) return;
    s_devices.clipLog.push_back(type);
    if (type == "video_end") s_devices.clipOver = true;
}

// obj_svc_video, Step: gives the clip real time to play while it lasts, and
// prints its events at kReportStep.
void Video_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_video_Step_0");
    frame.line = 1;
    if (!s_devices.clipOver && !s_devices.clip.empty()) usleep(20000);
    if (s_steps != kReportStep) return;
    frame.line = 2;
    if (!s_devices.clipOver) s_devices.clipLog.push_back("the clip did not end");
    for (const std::string& line : s_devices.clipLog) Say(self, other, "showcase: services: clip " + line);
    Call(self, other, ref_video_close);
    if (!s_devices.clip.empty()) std::remove(s_devices.clip.c_str());
}

// obj_svc_pad, Create: plugs in a virtual game controller, its stick at rest.
void Pad_Create(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_pad_Create_0");
    frame.line = 1;
    qwl::Value x(kPadStartX);
    BuiltinVar_Set(self, BuiltinVar_Find("x"), ARRAY_INDEX_NO_INDEX, x.get());
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Showcase Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        s_devices.padLog.push_back(std::string("could not attach: ") + SDL_GetError());
        return;
    }
    s_devices.padInstance = SDL_JoystickGetDeviceInstanceID(index);
    s_devices.pad = SDL_JoystickOpen(index);
}

// obj_svc_pad, Step: x += gamepad_axis_value(0, gp_axislh) * kPadSpeed, the
// stick held right from kStickOnStep to kStickOffStep; prints at kReportStep.
void Pad_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_pad_Step_0");
    frame.line = 1;
    if (s_devices.pad != nullptr && (s_steps == kStickOnStep || s_steps == kStickOffStep))
        SDL_JoystickSetVirtualAxis(s_devices.pad, SDL_CONTROLLER_AXIS_LEFTX, s_steps == kStickOnStep ? 32767 : 0);
    frame.line = 2;
    const double push = RValue_ToReal(Call(self, other, ref_gamepad_axis_value, 0.0, kLeftStickX).get());
    // (A stick at rest reads a hair off 0.)
    if (push > 0.5) ++s_devices.padSteps;
    const int32_t xId = BuiltinVar_Find("x");
    qwl::Value x;
    BuiltinVar_Get(self, xId, ARRAY_INDEX_NO_INDEX, x.get());
    qwl::Value moved(RValue_ToReal(x.get()) + push * kPadSpeed);
    BuiltinVar_Set(self, xId, ARRAY_INDEX_NO_INDEX, moved.get());
    if (s_steps != kReportStep) return;
    frame.line = 3;
    const bool connected = RValue_ToReal(Call(self, other, ref_gamepad_is_connected, 0.0).get()) != 0;
    s_devices.padLog.push_back(std::string("slot 0 ") + (connected ? "connected" : "empty"));
    char line[96];
    std::snprintf(line, sizeof line, "moved the instance from x %.0f to x %.0f in %d steps", kPadStartX,
                  RValue_ToReal(moved.get()), s_devices.padSteps);
    s_devices.padLog.push_back(line);
    for (const std::string& text : s_devices.padLog) Say(self, other, "showcase: services: pad " + text);
    if (s_devices.pad != nullptr) {
        SDL_JoystickClose(s_devices.pad);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == s_devices.padInstance) SDL_JoystickDetachVirtual(i);
        s_devices.pad = nullptr;
    }
}

// The port the runner looks for its companion on.
constexpr uint16_t kCompanionPort = 38183;
constexpr int32_t kWallpaperReportStep = 38;
int32_t s_wallpaperSteps = 0;

// wallpaper_config.speed, as text.
std::string Speed(CInstance* self, CInstance* other)
{
    qwl::Value config;
    if (!Wallpaper_VariableRows()[0].getter(self, 0, config.get())) return "unset";
    char text[32];
    std::snprintf(text, sizeof text, "%g",
                  RValue_ToReal(Call(self, other, ref_variable_struct_get, config, "speed").get()));
    return text;
}

// obj_svc_wall, Create: the companion starts, the runner's next ping comes
// at once (it tried at start-up, before anyone listened), and
//   wallpaper_set_config(json_parse("[{name: speed, value: 2, label: Speed}]"))
void Wall_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_wall_Create_0");
    frame.line = 1;
    if (!StartCompanion(kCompanionPort, R"({"type": "config_update", "value": {"speed": 7}})")) {
        Say(self, other, "showcase: wallpaper: the companion could not listen");
        return;
    }
    if (NetworkManager* link = NetworkManager::GetInstance()) link->lastPingUs = 0;
    frame.line = 2;
    const qwl::Value definition =
        Call(self, other, ref_json_parse, R"([{"name": "speed", "value": 2, "label": "Speed"}])");
    Call(self, other, ref_wallpaper_set_config, definition);
    Say(self, other, "showcase: wallpaper: speed " + Speed(self, other) + " as defined");
}

// obj_svc_wall, Async Wallpaper Config: runs on wallpaper_set_config and on
// each update from the companion.
void Wall_Config(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_wall_Other_79");
    frame.line = 1;
    Say(self, other, "showcase: wallpaper: configuration event, speed " + Speed(self, other));
}

// obj_svc_wall, Step: gives the companion real time; lets it go at the end.
void Wall_Step(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_wall_Step_0");
    frame.line = 1;
    usleep(5000);
    if (++s_wallpaperSteps == kWallpaperReportStep) StopCompanion();
}

}  // namespace

void AddServicesArea(ShowcaseBuilder& builder)
{
    // The game asks for game controllers (the header's feature bit 4): a game
    // that does not gets no controller slots filled.
    builder.Game().header.featureMask |= kControllersFeature;
    builder.Script("showcase_later", Later);
    gamedata::ObjectDescription control;
    control.name = "obj_svc_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_svc_control_Create_0", Control_Create)},
                      {EVENT_STEP, 0, builder.Code("Object_obj_svc_control_Step_0", Control_Step)}};
    const int32_t controlObject = builder.AddObject(control);
    gamedata::ObjectDescription video;
    video.name = "obj_svc_video";
    video.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_svc_video_Create_0", Video_Create)},
                    {EVENT_STEP, 0, builder.Code("Object_obj_svc_video_Step_0", Video_Step)},
                    {EVENT_OTHER, 70, builder.Code("Object_obj_svc_video_Other_70", Video_Social)}};
    const int32_t videoObject = builder.AddObject(video);
    gamedata::ObjectDescription pad;
    pad.name = "obj_svc_pad";
    pad.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_svc_pad_Create_0", Pad_Create)},
                  {EVENT_STEP, 0, builder.Code("Object_obj_svc_pad_Step_0", Pad_Step)}};
    const int32_t padObject = builder.AddObject(pad);
    gamedata::RoomDescription room;
    room.instances = {{0, 0, controlObject, builder.NextInstanceId()},
                      {0, 0, videoObject, builder.NextInstanceId()},
                      {0, 0, padObject, builder.NextInstanceId()}};
    builder.AddRoom("services", room);

    gamedata::ObjectDescription wall;
    wall.name = "obj_svc_wall";
    wall.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_svc_wall_Create_0", Wall_Create)},
                   {EVENT_STEP, 0, builder.Code("Object_obj_svc_wall_Step_0", Wall_Step)},
                   {EVENT_OTHER, 79, builder.Code("Object_obj_svc_wall_Other_79", Wall_Config)}};
    gamedata::RoomDescription wallpaper;
    wallpaper.instances = {{0, 0, builder.AddObject(wall), builder.NextInstanceId()}};
    builder.AddRoom("wallpaper", wallpaper);
}

}  // namespace showcase
