/*
 * Stands in for a compiled game: event functions and scripts change instance and global variables,
 * and two tables describe them to the runner. LinkGameCode passes the names, ids and function
 * pointers, while Description says which code belongs to which script, object and event. The two
 * agree only by position, since Description refers to code by its index in scripts. The global
 * script must run before an obj_caller is created, because that object's Create fetches triple
 * from the global object.
 */
#include "tests/game/test_game.h"

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/struct_building.h"
#include "runner/events/event_functions.h"
#include "runner/instance/events/event_types.h"
#include "runner/script/script_methods.h"

namespace test_game {

// Code below passes the row itself or reads its id at the moment of use, so it works with whatever
// id the row holds by then.
OVCVarRow row_created{"created", -1};
OVCVarRow row_value{"value", -1};
OVCVarRow row_seen_other{"seen_other", -1};
OVCVarRow row_triple{"triple", -1};
OVCVarRow ref_show_debug_message{"show_debug_message", 0};
OVCVarRow ref_missing{"no_such_builtin", 0};

namespace {

// The closing null is not part of the count of 4 given in LinkGameCode.
OVCVarRow* s_varNames[] = {&row_created, &row_value, &row_seen_other, &row_triple, nullptr};
OVCVarRow* s_builtinRefs[] = {&ref_show_debug_message, &ref_missing, nullptr};

// Anything but a real reads as -1, so a missing value stays visible: obj_child would end at 9
// instead of 11.
double Real(const RValue* value) { return RValue_Kind(value) == VALUE_REAL ? value->real : -1.0; }

// obj_parent, Create: value = 1; global.created += 1
void qwl_Object_obj_parent_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_parent_Create_0");
    frame.line = 1;
    qwl::StoreMember(self, row_value, qwl::Value(1.0));
    frame.line = 2;
    qwl::Value created = qwl::Global(row_created);
    // The first creation may find no number in the global, so counting starts from 0. An obj_child
    // counts too, through its inherited Create.
    const double count = RValue_Kind(created.get()) == VALUE_REAL ? created->real : 0;
    qwl::SetGlobal(row_created, qwl::Value(count + 1));
}

// obj_child, Create: event_inherited(); value += 10
void qwl_Object_obj_child_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_child_Create_0");
    frame.line = 1;
    // Has to come before the addition: the parent's Create sets value to 1, and the next statement
    // makes it 11.
    Event_PerformInherited(self, other);
    frame.line = 2;
    qwl::StoreMember(self, row_value, qwl::Value(Real(qwl::Member(self, row_value)) + 10));
}

// obj_child, Step: seen_other = other.value; other.value = 99
void qwl_Object_obj_child_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_child_Step_0");
    frame.line = 1;
    // Read before the write below, or seen_other would get 99 instead of the earlier value.
    qwl::Value seen = qwl::Get(qwl::Target(other), row_value);
    qwl::StoreMember(self, row_seen_other, seen);
    frame.line = 2;
    qwl::Set(qwl::Target(other), row_value, qwl::Value(99.0));
}

// fail(): a script whose error nobody catches.
RValue* qwl_Script_fail(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_fail");
    frame.line = 3;
    // Set before the error is raised, so result already holds a defined value however Error_Show
    // leaves.
    RValue_InitUndefined(result);
    Error_Show("deliberate failure");
    return result;
}

// obj_failing, Step: fail()
void qwl_Object_obj_failing_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_failing_Step_0");
    frame.line = 7;
    qwl::Value result;
    qwl_Script_fail(self, other, result.get(), 0, nullptr);
}

// triple(n): n * 3
RValue* qwl_Script_triple(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_triple");
    RValue_InitUndefined(result);
    frame.line = 2;
    // 14 gives 42; with no argument the result is 0, and an argument that is not a real gives -3.
    RValue_InitReal(result, 3 * (argc > 0 ? Real(args[0]) : 0));
    return result;
}

// The global script file "helpers", which declares triple: the function
// becomes a method of the global object, bound to it.
RValue* qwl_GlobalScript_helpers(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_GlobalScript_helpers");
    RValue_InitUndefined(result);
    frame.line = 1;
    qwl::Value method;
    RValue_SetNewMethod(method.get(), qwl_Script_triple, g_pGlobalObject);
    qwl::StoreMember(g_pGlobalObject, row_triple.id, *method);
    return result;
}

// obj_caller, Create: value = triple(14)
void qwl_Object_obj_caller_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_caller_Create_0");
    frame.line = 1;
    qwl::Value triple = qwl::Global(row_triple);
    qwl::Value argument(14.0);
    // Holds only a pointer, so argument has to stay alive until the call is over.
    RValue* args[] = {argument.get()};
    qwl::Value result;
    Method_Call(self, other, result.get(), 1, triple.get(), args);
    qwl::StoreMember(self, row_value, result);
}

// Entry i has id 100000 + i and belongs to row i of scripts.
OVCVarRow s_scriptIds[8] = {{"qwl_Object_obj_parent_Create_0", 100000},
                            {"qwl_Object_obj_child_Create_0", 100001},
                            {"qwl_Object_obj_child_Step_0", 100002},
                            {"qwl_Script_fail", 100003},
                            {"qwl_Object_obj_failing_Step_0", 100004},
                            {"qwl_GlobalScript_helpers", 100005},
                            {"qwl_Script_triple", 100006},
                            {"qwl_Object_obj_caller_Create_0", 100007}};

}  // namespace

// The order is fixed by the indices in Description: a row inserted in the middle would shift every
// later one and attach events to the wrong function.
OVCScriptRow scripts[] = {
    {"qwl_Object_obj_parent_Create_0", reinterpret_cast<void*>(qwl_Object_obj_parent_Create_0), &s_scriptIds[0]},
    {"qwl_Object_obj_child_Create_0", reinterpret_cast<void*>(qwl_Object_obj_child_Create_0), &s_scriptIds[1]},
    {"qwl_Object_obj_child_Step_0", reinterpret_cast<void*>(qwl_Object_obj_child_Step_0), &s_scriptIds[2]},
    {"qwl_Script_fail", reinterpret_cast<void*>(qwl_Script_fail), &s_scriptIds[3]},
    {"qwl_Object_obj_failing_Step_0", reinterpret_cast<void*>(qwl_Object_obj_failing_Step_0), &s_scriptIds[4]},
    {"qwl_GlobalScript_helpers", reinterpret_cast<void*>(qwl_GlobalScript_helpers), &s_scriptIds[5]},
    {"qwl_Script_triple", reinterpret_cast<void*>(qwl_Script_triple), &s_scriptIds[6]},
    {"qwl_Object_obj_caller_Create_0", reinterpret_cast<void*>(qwl_Object_obj_caller_Create_0), &s_scriptIds[7]},
};

void LinkGameCode(OVCLinkRecord* record)
{
    record->image = nullptr;
    record->imageSize = 0;
    // The counts are written by hand and must change together with the tables.
    record->globalVarCount = 4;
    record->instanceVarCount = 4;
    record->scriptCount = 8;
    record->varNames = s_varNames;
    record->builtinRefs = s_builtinRefs;
    record->scripts = scripts;
    record->stackTraceHead = &g_StackTraceHead;
}

gamedata::GameDescription Description()
{
    gamedata::GameDescription game;
    game.header.name = "linked test game";
    // Keeps the order of scripts, so one index serves both lists.
    for (const OVCScriptRow& row : scripts) game.codeEntries.push_back(row.name);
    // The number is the code entry's index, not the position in this list.
    game.scripts = {gamedata::ScriptDescription{"qwl_Script_fail", 3},
                    gamedata::ScriptDescription{"qwl_GlobalScript_helpers", 5},
                    gamedata::ScriptDescription{"qwl_Script_triple", 6}};
    // Also a code entry: 5 is qwl_GlobalScript_helpers.
    game.globalInits = {5};
    // Sized first, because the objects are assigned by their enum value.
    game.objects.resize(OBJECT_COUNT);
    // A parent of -1 means none; 0 would be OBJ_PARENT.
    auto object = [](const char* name, int32_t parent, std::vector<gamedata::EventDescription> events) {
        gamedata::ObjectDescription description;
        description.name = name;
        description.parent = parent;
        description.events = std::move(events);
        return description;
    };
    game.objects[OBJ_PARENT] = object("obj_parent", -1, {{EVENT_CREATE, 0, 0}});
    // The last number in each event is the code index: 1 is the child's Create and 2 its Step.
    game.objects[OBJ_CHILD] = object("obj_child", OBJ_PARENT, {{EVENT_CREATE, 0, 1}, {EVENT_STEP, 0, 2}});
    game.objects[OBJ_FAILING] = object("obj_failing", -1, {{EVENT_STEP, 0, 4}});
    game.objects[OBJ_CALLER] = object("obj_caller", -1, {{EVENT_CREATE, 0, 7}});
    return game;
}

}  // namespace test_game
