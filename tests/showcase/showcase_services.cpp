// The services area: a call_later on the frames' clock fires on the step it
// was asked for, and a native extension module (the path given by
// kShowcaseExtensionVariable) is defined and called from game code with
// numbers and with texts. The module is found beside the game, as the runner
// asks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

// The environment variable naming the extension module the area calls.
constexpr const char* kShowcaseExtensionVariable = "CORVELLAN_SHOWCASE_EXTENSION";
constexpr double kLaterFrames = 5;
// time_source_units_frames; dll_cdecl; ty_real and ty_string.
constexpr double kFrames = 1, kCdecl = 0, kReal = 0, kText = 1;

OVCVarRow& ref_call_later = ShowcaseBuiltin("call_later");
OVCVarRow& ref_external_define = ShowcaseBuiltin("external_define");
OVCVarRow& ref_external_call = ShowcaseBuiltin("external_call");

int32_t s_steps = 0;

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
    Say(self, other, "showcase: services: add2(2.5, 4) = " + Number(Call(self, other, ref_external_call, add, 2.5, 4.0)));
    const qwl::Value joined = Call(self, other, ref_external_call, join, "left", "right");
    Say(self, other, std::string("showcase: services: join2(\"left\", \"right\") = \"") +
                         RValue_GetStringOrEmpty(joined.get()) + "\"");
}

// obj_svc_control, Step: counts the steps.
void Control_Step(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_svc_control_Step_0");
    frame.line = 1;
    ++s_steps;
}

}  // namespace

void AddServicesArea(ShowcaseBuilder& builder)
{
    builder.Script("showcase_later", Later);
    gamedata::ObjectDescription control;
    control.name = "obj_svc_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_svc_control_Create_0", Control_Create)},
                      {EVENT_STEP, 0, builder.Code("Object_obj_svc_control_Step_0", Control_Step)}};
    const int32_t controlObject = builder.AddObject(control);
    gamedata::RoomDescription room;
    room.instances = {{0, 0, controlObject, builder.NextInstanceId()}};
    builder.AddRoom("services", room);
}

}  // namespace showcase
