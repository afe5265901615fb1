#include "tests/demo/demo_game.h"

#include <iterator>

#include "runner/core/stack_trace.h"
#include "runner/instance/event_types.h"
#include "runner/script/compiled_code.h"

namespace demo {

OVCVarRow row_ticks{"ticks", -1};

namespace {

OVCVarRow ref_show_debug_message{"show_debug_message", 0};

OVCVarRow* s_varNames[] = {&row_ticks, nullptr};
OVCVarRow* s_builtinRefs[] = {&ref_show_debug_message, nullptr};

void Say(CInstance* self, CInstance* other, const char* text)
{
    qwl::Value result;
    qwl::Value message(text);
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_message, message);
}

// The global script file "demo": global.ticks = 0
RValue* qwl_GlobalScript_demo(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_GlobalScript_demo");
    RValue_InitUndefined(result);
    frame.line = 1;
    qwl::SetGlobal(row_ticks, qwl::Value(0.0));
    frame.line = 2;
    Say(self, other, "demo: global scripts ran");
    return result;
}

// obj_ticker, Create: show_debug_message("demo: ticker created")
void qwl_Object_obj_ticker_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_ticker_Create_0");
    frame.line = 1;
    Say(self, other, "demo: ticker created");
}

// obj_ticker, Step: global.ticks += 1
void qwl_Object_obj_ticker_Step_0(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_ticker_Step_0");
    frame.line = 1;
    qwl::Value ticks = qwl::Global(row_ticks);
    const double count = RValue_Kind(ticks.get()) == VALUE_REAL ? ticks->real : 0;
    qwl::SetGlobal(row_ticks, qwl::Value(count + 1));
}

// obj_pointer, Mouse Global Left Pressed: show_debug_message("demo: mouse pressed")
void qwl_Object_obj_pointer_Mouse_53(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_pointer_Mouse_53");
    frame.line = 1;
    Say(self, other, "demo: mouse pressed");
}

OVCVarRow s_scriptIds[] = {{"qwl_GlobalScript_demo", 100000},
                           {"qwl_Object_obj_ticker_Create_0", 100001},
                           {"qwl_Object_obj_ticker_Step_0", 100002},
                           {"qwl_Object_obj_pointer_Mouse_53", 100003}};

OVCScriptRow s_scripts[] = {
    {"qwl_GlobalScript_demo", reinterpret_cast<void*>(qwl_GlobalScript_demo), &s_scriptIds[0]},
    {"qwl_Object_obj_ticker_Create_0", reinterpret_cast<void*>(qwl_Object_obj_ticker_Create_0), &s_scriptIds[1]},
    {"qwl_Object_obj_ticker_Step_0", reinterpret_cast<void*>(qwl_Object_obj_ticker_Step_0), &s_scriptIds[2]},
    {"qwl_Object_obj_pointer_Mouse_53", reinterpret_cast<void*>(qwl_Object_obj_pointer_Mouse_53), &s_scriptIds[3]},
};

}  // namespace

void LinkGameCode(OVCLinkRecord* record)
{
    record->image = nullptr;
    record->imageSize = 0;
    record->globalVarCount = 1;
    record->instanceVarCount = 1;
    record->scriptCount = static_cast<int32_t>(std::size(s_scripts));
    record->varNames = s_varNames;
    record->builtinRefs = s_builtinRefs;
    record->scripts = s_scripts;
    record->stackTraceHead = &g_StackTraceHead;
}

gamedata::GameDescription Description()
{
    gamedata::GameDescription game;
    game.header.name = "demo";
    game.header.gameName = "corvellan-demo";
    game.header.displayName = "Corvellan demo";
    game.header.windowWidth = 640;
    game.header.windowHeight = 360;
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : s_scripts) game.codeEntries.push_back(row.name);
    game.scripts = {gamedata::ScriptDescription{"qwl_GlobalScript_demo", 0}};
    game.globalInits = {0};
    game.objects.resize(OBJECT_COUNT);
    gamedata::ObjectDescription ticker;
    ticker.name = "obj_ticker";
    ticker.events = {{EVENT_CREATE, 0, 1}, {EVENT_STEP, 0, 2}};
    game.objects[OBJ_TICKER] = ticker;
    gamedata::ObjectDescription pointer;
    pointer.name = "obj_pointer";
    pointer.events = {{EVENT_MOUSE, 53, 3}};  // the left button pressed, anywhere
    game.objects[OBJ_POINTER] = pointer;
    gamedata::RoomDescription first;
    first.name = "rm_demo";
    first.instances = {{64, 64, OBJ_TICKER, 100001}, {0, 0, OBJ_POINTER, 100002}};
    game.rooms = {first};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100002;
    return game;
}

std::vector<uint8_t> GameData() { return gamedata::WriteGameData(Description()); }

}  // namespace demo
