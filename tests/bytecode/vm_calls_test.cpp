// Calls: built-ins, scripts of a loaded game whose code is bytecode, method
// values; frames, returns, recursion, exceptions taken by a bytecode try, and
// the call stack built-in.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/core/array/arguments.h"
#include "runner/core/array/array_access.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/variable_names.h"
#include "runner/debug/profiler.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/gamedata/game_data.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"
#include "runner/script/script_methods.h"
#include "runner/shell/bytecode_hooks.h"
#include "runner/shell/command_line_options.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace vm_calls_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;
using vm_test_support::ThrownMessage;

std::vector<std::string> s_seen;
int32_t s_stackSize = 0;
bool s_framesIntact = false;

std::string Text(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_OBJECT: return "object";
    case VALUE_STRING: return RValue_GetStringOrEmpty(value);
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "%g", RValue_ToReal(value));
        return text;
    }
    }
}

bool s_aligned = false;

void Probe(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Values start on 8-byte boundaries, the frame's arguments too.
    s_aligned = (reinterpret_cast<uintptr_t>(args) & 7) == 0 &&
                (reinterpret_cast<uintptr_t>(g_pCurrentArguments) & 7) == 0;
    s_seen.clear();
    for (int32_t i = 0; i < argc; ++i) s_seen.push_back(Text(&args[i]));
    RValue_AssignReal(&result, argc);
}

// Reads the three values its row declares, whatever the count it is told.
int32_t s_toldCount = -1;
void ReadsThree(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    s_toldCount = argc;
    s_seen = {Text(&args[0]), Text(&args[1]), Text(&args[2])};
    RValue_AssignReal(&result, argc);
}
// A row longer than the machine's own copy holds: its first and last slots.
void ReadsTwelve(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    s_toldCount = argc;
    s_seen = {Text(&args[0]), Text(&args[11])};
    RValue_AssignReal(&result, argc);
}

// The running context's stack size, after walking every frame record.
void StackProbe(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    VMContext* context = g_VM.current;
    s_stackSize = context->stackSize;
    s_framesIntact = true;
    uint8_t* at = context->frameRecord;
    for (int32_t depth = context->callDepth; depth >= 0; --depth) {
        const VMFrameRecord record = VM_LoadFrame(at);
        const auto* arguments = at + VM_FRAME_RECORD_BYTES;
        s_framesIntact = s_framesIntact && record.guard == VM_FRAME_GUARD && at >= context->stackBlock &&
                         arguments < context->stackBlock + context->stackSize;
        if (record.callerFrame < 0) break;
        at = VM_StackTop(context) - record.callerFrame;
    }
    RValue_AssignReal(&result, context->stackSize);
}

void ThrowValue(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { JS_ThrowValue(&args[0]); }
// Throws with a collector context of its own still pushed.
void LeakAndThrow(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    GCContext_Push(nullptr);
    JS_ThrowValue(&args[0]);
}
std::vector<int32_t> s_depths;
void ContextDepth(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    s_depths.push_back(GCContext_Depth());
    RValue_AssignReal(&result, GCContext_Depth());
}
void ThrowError(RValue&, CInstance*, CInstance*, int32_t, RValue*) { Error_Show("failed on purpose"); }
// The debugger's call stack record, as its link would send it from here.
std::vector<uint8_t> s_listing;
void ListCalls(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    s_listing.clear();
    DebugWriter out(&s_listing);
    Debug_WriteCallStack(out, true);
}
void BreakGuard(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    std::memset(g_VM.current->frameRecord, 0x55, 4);
}

int32_t Register(const char* name, BuiltinRoutine routine)
{
    int32_t id = -1;
    if (!Builtin_Find(name, &id)) {
        Builtin_Register(name, routine, -1);
        Builtin_Find(name, &id);
    }
    return id;
}

std::string Ref(int32_t id) { return std::to_string(0xA0000000u | static_cast<uint32_t>(id)); }

std::vector<uint32_t> Words(const std::string& text)
{
    AssembledUnit unit;
    std::string error;
    EXPECT_TRUE(VM_Assemble(text, &unit, &error)) << error;
    return unit.words;
}

class Calls : public test_support::RunnerTest {
protected:
    void SetUp() override { LoadGame({}); }
    void TearDown() override
    {
        Script_Free();
        GameData_Release();
        Builtin_FreeTable();
    }

    // The test game, its VARI chunk naming the variables (ids from 100000 in order).
    void LoadGame(const std::vector<std::string>& variables)
    {
        Runner_InstallBytecodeHooks();
        if (BuiltinVar_Find("argument_relative") < 0) {
            BuiltinVar_RegisterInstanceVariables();
            BuiltinVar_RegisterGlobalVariables();
        }
        m_argument0 = BuiltinVar_Find("argument_relative") + 2;
        // The load registers the groups; the test's rows follow them, at
        // indexes the units name before the load.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        const int32_t first = Builtin_Count();
        int32_t tryHook = -1;
        ASSERT_TRUE(Builtin_Find("@@try_hook@@", &tryHook));
        Builtin_FreeTable();
        m_probe = first;
        m_stackProbe = first + 1;
        m_throwValue = first + 2;
        m_throwError = first + 3;
        m_breakGuard = first + 4;
        m_leakThrow = first + 5;
        m_contextDepth = first + 6;
        m_listing = first + 7;

        const std::string a0 = "push.v " + Ref(m_argument0) + " imm=-15\n";
        gamedata::GameDescription game;
        game.variables = variables;
        game.scripts = {gamedata::ScriptDescription{"twice", 0}, gamedata::ScriptDescription{"deep", 1},
                        gamedata::ScriptDescription{"past_end", 2}, gamedata::ScriptDescription{"three", 3},
                        gamedata::ScriptDescription{"broken", 4}, gamedata::ScriptDescription{"own", 5},
                        gamedata::ScriptDescription{"thrower", 6}, gamedata::ScriptDescription{"keeps", 7},
                        gamedata::ScriptDescription{"unset_local", 8},
                        gamedata::ScriptDescription{"returns_in_try", 9},
                        gamedata::ScriptDescription{"lists", 10}, gamedata::ScriptDescription{"relay", 11},
                        gamedata::ScriptDescription{"statics", 12}, gamedata::ScriptDescription{"tail", 13},
                        gamedata::ScriptDescription{"tail_deep", 14}, gamedata::ScriptDescription{"tail_ret", 15}};
        game.bytecode = {
            {"gml_Script_twice", Words(a0 + a0 + "add.v.v\nret.v\n"), 2, 1, {}},
            // deep(n): n = 0 ? the stack's size : deep(n - 1); 60 declared arguments each.
            {"gml_Script_deep",
             Words(a0 + "push.d 0\nset.d.v mode=3\nbf 0x28\ncall.i " + std::to_string(m_stackProbe) +
                   " imm=0\nret.v\n" + a0 + "push.d 1\nsub.d.v\ncall.i 100001 imm=1\nret.v\n"),
             2, 60, {}},
            {"gml_Script_past_end", Words("push.i 5\npopz.i\n"), 0, 0, {}},
            {"gml_Script_three",
             Words("push.v " + Ref(m_argument0 + 2) + " imm=-15\npush.v " + Ref(m_argument0 + 1) + " imm=-15\n" + a0 +
                   "call.i " + std::to_string(m_probe) + " imm=3\nret.v\n"),
             2, 0, {}},
            {"gml_Script_broken", Words("call.i " + std::to_string(m_breakGuard) + " imm=0\nret.v\n"), 0, 0, {}},
            {"gml_Script_own", Words("push.v " + Ref(3) + " imm=-1\nret.v\n"), 2, 0, {}},
            {"gml_Script_thrower", Words(a0 + "call.i " + std::to_string(m_throwValue) + " imm=1\nret.v\n"), 0, 1, {}},
            // keeps(n): local = n; return twice(local) + local.
            {"gml_Script_keeps",
             Words(a0 + "pop.v.v " + Ref(1) + " imm=-7\npush.v " + Ref(1) + " imm=-7\ncall.i 100000 imm=1\npush.v " +
                   Ref(1) + " imm=-7\nadd.v.v\nret.v\n"),
             2, 1, {}},
            {"gml_Script_unset_local", Words("push.v " + Ref(1) + " imm=-7\nret.v\n"), 2, 0, {}},
            // returns_in_try(): try { return 5; } (its handler would be at 4).
            {"gml_Script_returns_in_try",
             Words("push.i -1\nconv.i.v\npush.i 4\nconv.i.v\ncall.i " + std::to_string(tryHook) +
                   " imm=2\npopz.v\npush.d 5\nconv.d.v\nret.v\n"),
             2, 0, {}},
            // lists(n) hands n to the call stack's record; relay(n) calls lists(8).
            {"gml_Script_lists", Words(a0 + "call.i " + std::to_string(m_listing) + " imm=1\nret.v\n"), 2, 1, {}},
            {"gml_Script_relay", Words("push.d 8\nconv.d.v\ncall.i 100010 imm=1\nret.v\n"), 2, 1, {}},
            // statics(): marks its statics initialised and answers whether they are.
            {"gml_Script_statics", Words("setstatic\nisstaticok\nconv.i.v\nret.v\n"), 2, 0, {}},
            // Units whose last instruction is a call: tail() calls past_end(), tail_deep() calls
            // tail(), tail_ret() calls twice(4), which returns.
            {"gml_Script_tail", Words("call.i 100002 imm=0\n"), 2, 0, {}},
            {"gml_Script_tail_deep", Words("call.i 100013 imm=0\n"), 2, 0, {}},
            {"gml_Script_tail_ret", Words("push.d 4\nconv.d.v\ncall.i 100000 imm=1\n"), 2, 0, {}},
        };
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        ASSERT_EQ(Register("vm_test_probe", Probe), m_probe);
        ASSERT_EQ(Register("vm_test_stack", StackProbe), m_stackProbe);
        ASSERT_EQ(Register("vm_test_throw", ThrowValue), m_throwValue);
        ASSERT_EQ(Register("vm_test_error", ThrowError), m_throwError);
        ASSERT_EQ(Register("vm_test_break_guard", BreakGuard), m_breakGuard);
        ASSERT_EQ(Register("vm_test_leak_throw", LeakAndThrow), m_leakThrow);
        ASSERT_EQ(Register("vm_test_context_depth", ContextDepth), m_contextDepth);
        ASSERT_EQ(Register("vm_test_list_calls", ListCalls), m_listing);
        ASSERT_TRUE(Script_Prepare());
    }

    // Runs the unit and answers its result.
    RValue Run(const std::string& text)
    {
        TestUnit unit(text);
        RValue result = Real(-1);
        unit.Run(&result);
        return result;
    }
    std::string Call(int32_t index, int32_t n) const
    {
        return "call.i " + std::to_string(index) + " imm=" + std::to_string(n) + "\n";
    }

    int32_t m_argument0 = 0;
    int32_t m_probe = -1;
    int32_t m_stackProbe = -1;
    int32_t m_throwValue = -1;
    int32_t m_throwError = -1;
    int32_t m_breakGuard = -1;
    int32_t m_leakThrow = -1;
    int32_t m_contextDepth = -1;
    int32_t m_listing = -1;
};

TEST_F(Calls, BuiltinsAndScriptsReplaceTheirArgumentsByTheResult)
{
    RValue result = Run(Call(m_probe, 0) + "ret.v\n");
    EXPECT_EQ(result.real, 0.0) << "n = 0 pushes the result";
    result = Run("push.d 21\nconv.d.v\n" + Call(100000, 1) + "ret.v\n");
    EXPECT_EQ(result.real, 42.0);
    result = Run("push.d 1\nconv.d.v\n" + Call(100002, 0) + "add.v.v\nret.v\n");
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << "a unit that runs past its end returns real 0";
    EXPECT_EQ(result.real, 1.0);
    // 499999 takes the script's index from the top of the stack.
    result = Run("push.d 4\nconv.d.v\npush.d 100000\nconv.d.v\n" + Call(499999, 2) + "ret.v\n");
    EXPECT_EQ(result.real, 8.0);
}

// A call that is its caller's last instruction: the callee's frame goes, the
// caller runs past its own end and returns a real 0 to its caller in turn,
// whose code after the call still runs.
TEST_F(Calls, ACallAtTheEndOfItsCallerReturnsToTheCallersCaller)
{
    const std::string after = "popz.v\npush.d 7\nconv.d.v\nadd.v.v\nret.v\n";
    for (const int32_t script : {100013, 100014, 100015}) {
        RValue result = Run("push.d 1\nconv.d.v\n" + Call(script, 0) + after);
        EXPECT_EQ(Text(&result), "8") << script;
        result = Run(Call(script, 0) + "push.d 3\nconv.d.v\nadd.v.v\nret.v\n");
        ASSERT_EQ(RValue_Kind(&result), VALUE_REAL) << script;
        EXPECT_EQ(result.real, 3.0) << script << ": the caller's result is a real 0";
    }
    // At the run's own level the call's result is the run's.
    RValue result = Run("push.d 1\nconv.d.v\npopz.v\n" + Call(100015, 0));
    ASSERT_EQ(RValue_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, 0.0);
}

// A called script's locals are its own: they hold across the calls it makes,
// the caller finds its own after the call, and one read before it is set is
// an error in the callee too.
TEST_F(Calls, EachFrameKeepsItsOwnLocals)
{
    TestUnit unit("push.d 10\nconv.d.v\npop.v.v " + Ref(1) + " imm=-7\npush.d 3\nconv.d.v\n" + Call(100007, 1) +
                  "push.v " + Ref(1) + " imm=-7\nadd.v.v\nret.v\n");
    unit.buffer->m_localsCount = 2;
    RValue result = Real(-1);
    unit.Run(&result);
    EXPECT_EQ(Text(&result), "19");

    EXPECT_NE(ThrownMessage([&] { Run(Call(100008, 0) + "ret.v\n"); }).find("not set before reading it"),
              std::string::npos);
}

// A row's count may take in an optional argument: a call that leaves it out
// runs the handler, told the count it got; one that reads what its row
// declares finds undefined past the values, not what lies beneath them.
TEST_F(Calls, ABuiltinGivenFewerValuesThanItsRowDeclaresRunsWithThem)
{
    int32_t syncOnFrame = -1;
    ASSERT_TRUE(Builtin_Find("rollback_sync_on_frame", &syncOnFrame));
    RValue synced = Run(Call(syncOnFrame, 0) + "ret.v\n");
    EXPECT_EQ(RValue_Kind(&synced), VALUE_BOOL);
    EXPECT_EQ(synced.real, 0.0) << "no session";
    int32_t getInfo = -1;
    ASSERT_TRUE(Builtin_Find("rollback_get_info", &getInfo));
    const std::string message = ThrownMessage([&] { Run(Call(getInfo, 0) + "ret.v\n"); });
    EXPECT_NE(message.find("Do not read player info before the game has started. Call to rollback_get_info()."),
              std::string::npos)
        << message;

    Builtin_Register("vm_test_reads_three", ReadsThree, 3);
    const int32_t readsThree = Builtin_Count() - 1;
    RValue result = Run("push.d 5\nconv.d.v\npush.d 7\nconv.d.v\n" + Call(readsThree, 1) + "popz.v\nret.v\n");
    EXPECT_EQ(result.real, 5.0) << "the value beneath the call's is left";
    EXPECT_EQ(s_toldCount, 1);
    EXPECT_EQ(s_seen, (std::vector<std::string>{"7", "undefined", "undefined"}));
    Builtin_Register("vm_test_reads_twelve", ReadsTwelve, 12);
    Run("push.d 7\nconv.d.v\n" + Call(Builtin_Count() - 1, 1) + "ret.v\n");
    EXPECT_EQ(s_toldCount, 1);
    EXPECT_EQ(s_seen, (std::vector<std::string>{"7", "undefined"}));
    // More than it declares is no harm: the handler reads what it takes.
    int32_t distance = -1;
    ASSERT_TRUE(Builtin_Find("point_distance", &distance));
    result = Run("push.d 9\nconv.d.v\npush.d 4\nconv.d.v\npush.d 3\nconv.d.v\npush.d 0\nconv.d.v\n"
                 "push.d 0\nconv.d.v\n" +
                 Call(distance, 5) + "ret.v\n");
    EXPECT_EQ(result.real, 5.0);
}

// A handler that reads more than its call gave it (a row of "any" count that
// still needs its first arguments, or one declaring fewer than it reads)
// finds undefined there and meets its getter's error: never the values the
// stack holds beneath the call's, which a call that passes too few leaves
// where its own would be.
TEST_F(Calls, AHandlerNeverReadsTheValuesBeneathTheCallsOwn)
{
    const auto index = [](const char* name) {
        int32_t found = -1;
        EXPECT_TRUE(Builtin_Find(name, &found)) << name;
        return found;
    };
    const auto push = [](double value) { return "push.d " + std::to_string(value) + "\nconv.d.v\n"; };
    struct Case {
        std::string code;
        const char* error;
    };
    const Case cases[] = {
        {push(350) + push(10) + Call(index("angle_difference"), 1),
         "angle_difference argument 2 incorrect type (undefined) expecting a Number (OVGF)"},
        {push(1) + push(1) + Call(index("network_set_config"), 1),
         "network_set_config argument 2 incorrect type (undefined) expecting a Number (OVGR)"},
        {push(1) + Call(index("network_set_config"), 0),
         "network_set_config argument 1 incorrect type (undefined) expecting a Number (OVGI32)"},
        {Call(index("ds_list_create"), 0) + Call(index("ds_list_add"), 0),
         "ds_list_add argument 1 incorrect type (undefined) expecting a ds_list"},
        {Call(index("ds_stack_create"), 0) + Call(index("ds_stack_push"), 0),
         "ds_stack_push argument 1 incorrect type (undefined) expecting a ds_stack"},
        {Call(index("ds_queue_create"), 0) + Call(index("ds_queue_enqueue"), 0),
         "ds_queue_enqueue argument 1 incorrect type (undefined) expecting a ds_queue"},
        {Call(index("ds_map_create"), 0) + Call(index("ds_map_keys_to_array"), 0),
         "ds_map_keys_to_array argument 1 incorrect type (undefined) expecting a ds_map"},
        {Call(index("ds_map_create"), 0) + Call(index("ds_map_values_to_array"), 0),
         "ds_map_values_to_array argument 1 incorrect type (undefined) expecting a ds_map"},
    };
    for (const Case& c : cases) EXPECT_EQ(ThrownMessage([&] { Run(c.code + "popz.v\nret.v\n"); }), c.error) << c.code;
}

// A 4-byte item beneath a call's values leaves them off an 8-byte boundary:
// a built-in gets them aligned, and so does a script's frame; a count larger
// than the values the frame holds (a changed file) stops the run.
TEST_F(Calls, ArgumentsReachBuiltinsAlignedAndCountedAgainstTheFrame)
{
    s_aligned = false;
    RValue result = Run("push.i 1\npush.s \"x\"\nconv.s.v\n" + Call(m_probe, 1) + "ret.v\n");
    EXPECT_EQ(result.real, 1.0);
    EXPECT_TRUE(s_aligned);
    EXPECT_EQ(s_seen, (std::vector<std::string>{"x"}));
    s_aligned = false;
    result = Run("push.i 1\npush.d 3\nconv.d.v\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\n" + Call(100003, 3) +
                 "ret.v\n");
    EXPECT_EQ(result.real, 3.0);
    EXPECT_TRUE(s_aligned);
    EXPECT_EQ(s_seen, (std::vector<std::string>{"1", "2", "3"}));

    int32_t arrayLength = -1;
    ASSERT_TRUE(Builtin_Find("array_length", &arrayLength));
    const std::string message =
        ThrownMessage([&] { Run("push.i 1\npush.d 1\nconv.d.v\n" + Call(arrayLength, 2) + "ret.v\n"); });
    EXPECT_NE(message.find("Bytecode of gml_Script_test at 20 needs 32 bytes of a stack that holds 20"),
              std::string::npos)
        << message;
}

TEST_F(Calls, FortyDeepRecursionGrowsTheStackInSteps)
{
    const RValue result = Run("push.d 40\nconv.d.v\n" + Call(100001, 1) + "ret.v\n");
    EXPECT_GT(s_stackSize, 32768);
    EXPECT_EQ((s_stackSize - 32768) % 16384, 0);
    EXPECT_TRUE(s_framesIntact);
    EXPECT_EQ(result.real, s_stackSize);
}

TEST_F(Calls, AThrowInsideABytecodeTryResumesAtTheRecordedStackPosition)
{
    int32_t tryHook = -1;
    int32_t tryUnhook = -1;
    ASSERT_TRUE(Builtin_Find("@@try_hook@@", &tryHook));
    ASSERT_TRUE(Builtin_Find("@@try_unhook@@", &tryUnhook));
    struct Case {
        int32_t thrower;
        const char* caught;
    };
    for (const Case& c : {Case{m_throwValue, "boom"}, Case{m_throwError, "object"}}) {
        // The handler at 4 passes the thrown value and what lies beneath it
        // (the sentinel pushed before the try) to the probe.
        const std::string text = "b 0x1c\n" + Call(tryUnhook, 0) + "popz.v\n" + Call(m_probe, 2) + "ret.v\n" +
                                 "push.d 77\nconv.d.v\npush.i -1\nconv.i.v\npush.i 4\nconv.i.v\n" + Call(tryHook, 2) +
                                 "popz.v\npush.d 1\nconv.d.v\npush.s \"boom\"\nconv.s.v\n" + Call(c.thrower, 1) +
                                 "ret.v\n";
        g_ErrorsThrow = true;
        s_seen.clear();
        const RValue result = Run(text);
        g_ErrorsThrow = false;
        EXPECT_EQ(result.real, 2.0);
        ASSERT_EQ(s_seen.size(), 2u);
        EXPECT_EQ(s_seen[0], c.caught);
        EXPECT_EQ(s_seen[1], "77");
        EXPECT_FALSE(JS_ExceptionPending());
        JS_FinishCatch();
    }
}

// A script that returns from inside its try takes the try with its frame:
// the next call, whose frame lies where that one lay, starts with none, and
// what it throws reaches the caller's own handler.
TEST_F(Calls, ATryLeftByAReturnGoesWithItsFrame)
{
    int32_t tryHook = -1;
    int32_t tryUnhook = -1;
    ASSERT_TRUE(Builtin_Find("@@try_hook@@", &tryHook));
    ASSERT_TRUE(Builtin_Find("@@try_unhook@@", &tryUnhook));
    // The handler at 4 returns the thrown value.
    const std::string text = "b 0x14\n" + Call(tryUnhook, 0) + "popz.v\nret.v\n" +
                             "push.i -1\nconv.i.v\npush.i 4\nconv.i.v\n" + Call(tryHook, 2) + "popz.v\n" +
                             "push.s \"early\"\nconv.s.v\n" + Call(100009, 1) + "popz.v\npush.s \"late\"\nconv.s.v\n" +
                             Call(100006, 1) + "ret.v\n";
    g_ErrorsThrow = true;
    RValue result = Run(text);
    g_ErrorsThrow = false;
    EXPECT_EQ(Text(&result), "late");
    EXPECT_FALSE(JS_ExceptionPending());
    JS_FinishCatch();
    RValue_Release(&result);
}

// The debugger lists each caller of the running script from the frame
// records: its code, the place the call returns to, its own arguments.
TEST_F(Calls, TheDebuggersCallStackNamesEachCallerWithItsPlaceAndArguments)
{
    TestUnit unit("push.d 7\nconv.d.v\n" + Call(100011, 1) + "ret.v\n");
    RValue result = Real(-1);
    unit.Run(&result);
    struct Listed {
        uint64_t code;
        uint32_t position;
        std::vector<double> arguments;
        bool operator==(const Listed&) const = default;
    };
    DebugReader in(s_listing.data(), s_listing.data() + s_listing.size());
    const auto values = [&in] {
        std::vector<double> reals;
        for (uint32_t n = in.U32(); n > 0; --n) {
            EXPECT_EQ(in.U32(), static_cast<uint32_t>(VALUE_REAL));
            reals.push_back(in.F64());
        }
        return reals;
    };
    EXPECT_EQ(values(), std::vector<double>{8.0}) << "the running call's arguments";
    std::vector<Listed> calls(in.U32());
    for (Listed& call : calls) {
        call.code = in.U64();
        call.position = in.U32();
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(in.U32(), kDebugMissing);  // no self or other
            EXPECT_EQ(in.U32(), static_cast<uint32_t>(VALUE_UNDEFINED));
        }
        call.arguments = values();
        EXPECT_EQ(in.U32(), 0u) << "no locals set";
    }
    EXPECT_EQ(in.Left(), 0u);
    const auto codeOf = [](int32_t script) {
        return reinterpret_cast<uint64_t>(VM_CodeBuffer(Script_Get(script)->GetCode())->m_pCode);
    };
    // Each returns right after its call: push.d, conv and call.i take 24 bytes.
    const std::vector<Listed> expected = {{codeOf(11), 24, {7.0}},
                                          {reinterpret_cast<uint64_t>(unit.buffer->m_pCode), 24, {}}};
    EXPECT_EQ(calls, expected);
}

TEST_F(Calls, ACatchPutsTheCollectorsContextDepthBack)
{
    int32_t tryHook = -1;
    ASSERT_TRUE(Builtin_Find("@@try_hook@@", &tryHook));
    // The handler at 4 reads the depth; so does the try before the throw.
    const std::string text = "b 0x14\npopz.v\n" + Call(m_contextDepth, 0) + "ret.v\n" +
                             "push.i -1\nconv.i.v\npush.i 4\nconv.i.v\n" + Call(tryHook, 2) + "popz.v\n" +
                             Call(m_contextDepth, 0) + "popz.v\npush.s \"boom\"\nconv.s.v\n" +
                             Call(m_leakThrow, 1) + "ret.v\n";
    s_depths.clear();
    Run(text);
    ASSERT_EQ(s_depths.size(), 2u);
    EXPECT_EQ(s_depths[1], s_depths[0]);
    EXPECT_FALSE(JS_ExceptionPending());
    JS_FinishCatch();
}

TEST_F(Calls, MethodValuesTakeBoundArgumentsAndTheirLength)
{
    RValue method;
    Method_NewUnbound(&method, 100003, nullptr, nullptr);
    RValue holder;
    RValue_SetNewStruct(&holder);
    // Called through a real target with one argument, "length" 3 pads two.
    RValue* length = OVObjectBase_GetOrCreateMember(method.obj, "length");
    RValue_AssignReal(length, 3);
    RValue args[2];
    RValue_CopyConstruct(&args[0], &method);
    RValue_InitString(&args[1], "x");
    const std::string a0 = "push.v " + Ref(m_argument0) + " imm=-15\n";
    const std::string a1 = "push.v " + Ref(m_argument0 + 1) + " imm=-15\n";
    TestUnit call(a1 + "push.d 0\nconv.d.v\n" + a0 + "callv.v imm=1\nret.v\n");
    RValue result = Real(0);
    call.Run(&result, 2, args);
    EXPECT_EQ(s_seen, (std::vector<std::string>{"x", "undefined", "undefined"}));

    // Bound to a struct with two bound arguments: they come first.
    RValue_AssignReal(length, 0);
    auto* ref = static_cast<CScriptRef*>(method.obj);
    RValue_CopyConstruct(&ref->m_boundSelf, &holder);
    RValue bound;
    ArrayObject_Create(&bound, 2);
    const RValue one = Real(1);
    const RValue two = Real(2);
    ArrayObject_SetElement(ElementStore_Of(bound.obj), 0, &one);
    ArrayObject_SetElement(ElementStore_Of(bound.obj), 1, &two);
    RValue_Assign(OVObjectBase_GetOrCreateMember(method.obj, "[[BoundArgs]]"), &bound);
    call.Run(&result, 2, args);
    EXPECT_EQ(s_seen, (std::vector<std::string>{"1", "2", "x"}));

    RValue_Release(&bound);
    RValue_Release(&args[0]);
    RValue_Release(&args[1]);
    RValue_Release(&holder);
    RValue_Release(&method);
}

// The id of "length" is kept for a game only: the next game of the process
// gives the name an id of its own, and its methods still pad to their length.
TEST_F(Calls, AMethodsLengthIsFoundInTheNextGameToo)
{
    const auto seenThroughLengthThree = [&] {
        RValue method;
        Method_NewUnbound(&method, 100003, nullptr, nullptr);
        RValue_AssignReal(OVObjectBase_GetOrCreateMember(method.obj, "length"), 3);
        RValue args[1];
        RValue_CopyConstruct(&args[0], &method);
        TestUnit call("push.d 7\nconv.d.v\npush.d 0\nconv.d.v\npush.v " + Ref(m_argument0) +
                      " imm=-15\ncallv.v imm=1\nret.v\n");
        RValue result = Real(0);
        s_seen.clear();
        call.Run(&result, 1, args);
        RValue_Release(&args[0]);
        RValue_Release(&method);
        return s_seen;
    };
    const std::vector<std::string> padded{"7", "undefined", "undefined"};
    EXPECT_EQ(seenThroughLengthThree(), padded);
    const int32_t first = Variable_LookupInstanceId("length");

    TearDown();
    test_support::UnloadGame();
    LoadGame({"vm_test_first", "length"});
    ASSERT_EQ(Variable_LookupInstanceId("length"), 100001);
    ASSERT_NE(first, 100001);
    EXPECT_EQ(seenThroughLengthThree(), padded);
}

// -trace, and debug_event's two words, turn one switch on and off.
TEST_F(Calls, TheTraceSwitchNamesEachRunAndCall)
{
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    int32_t debugEvent = -1;
    ASSERT_TRUE(Builtin_Find("debug_event", &debugEvent));
    const auto word = [&](const char* text) {
        return std::string("push.s \"") + text + "\"\nconv.s.v\n" + Call(debugEvent, 1) + "popz.v\n";
    };
    const std::string twice = "push.d 1\nconv.d.v\n" + Call(100000, 1);

    Runner_ParseCommandLine("prog -trace");
    Run(twice + "popz.v\n" + word("VMTraceOff") + twice + "ret.v\n");
    EXPECT_EQ(console.text, "script = gml_Script_test\nscript call = gml_Script_twice\n");
    console.text.clear();
    Run(twice + "popz.v\n" + word("VMTraceOn") + twice + "ret.v\n");
    EXPECT_EQ(console.text, "script call = gml_Script_twice\n");
    g_DebugConsole = saved;
}

// A unit's run, the built-ins and scripts it calls nest in the profile, and
// a throw through a script closes every marker it opened.
TEST_F(Calls, TheProfileShowsBuiltinsAndScriptsOfABytecodeUnit)
{
    g_Profiler.Init(nullptr, 0);
    g_Profiler.SetEnabled(true);
    Profiler_BeginFrame();
    Profiler_BeginStep();
    TestUnit calls("push.d 21\nconv.d.v\n" + Call(100000, 1) + Call(m_probe, 1) + "ret.v\n");
    calls.code->m_codeIndex = 77;
    RValue result = Real(0);
    Code_Execute(nullptr, nullptr, calls.code.get(), &result, 0);
    EXPECT_EQ(result.real, 1.0);
    TestUnit throws("push.s \"boom\"\nconv.s.v\n" + Call(100006, 1) + "ret.v\n");
    throws.code->m_codeIndex = 78;
    const std::string message = ThrownMessage([&] { Code_Execute(nullptr, nullptr, throws.code.get(), &result, 0); });
    EXPECT_NE(message.find("boom"), std::string::npos) << message;
    { ProfileBlockScope after(PROFILE_BLOCK_DRAW_ROOM); }
    Profiler_EndStep();
    Profiler_EndFrame();

    const auto nodes = g_Profiler.Nodes();
    const std::function<std::string(int32_t)> tree = [&](int32_t node) {
        std::string text;
        for (int32_t child = nodes[node].firstChild; child >= 0; child = nodes[child].nextSibling) {
            text += std::to_string(nodes[child].key >> 28) + ":" + std::to_string(nodes[child].key & 0x0FFFFFFF);
            const std::string inner = tree(child);
            text += (inner.empty() ? "" : "[" + inner + "]") + " ";
        }
        return text;
    };
    const std::string probe = std::to_string(m_probe);
    const std::string thrower = std::to_string(m_throwValue);
    EXPECT_EQ(tree(0), "6:21[1:77[1:0 0:" + probe + " ] 1:78[1:6[0:" + thrower + " ] ] 6:12 ] ");
    g_Profiler.Free();
}

// A script reference holds a function id, as method_get_index makes one:
// below 100000 a built-in, 100000 + i script i.
TEST_F(Calls, AScriptReferenceCallsTheFunctionItsIdNames)
{
    const struct {
        int32_t id;
        std::vector<std::string> seen;
    } cases[] = {{m_probe, {"7"}}, {100003, {"7", "undefined", "undefined"}}};
    for (const auto& c : cases) {
        RValue args[1];
        RValue_InitRefTyped(&args[0], REFTYPE_SCRIPT, c.id);
        TestUnit call("push.d 7\nconv.d.v\npush.d 0\nconv.d.v\npush.v " + Ref(m_argument0) +
                      " imm=-15\ncallv.v imm=1\nret.v\n");
        RValue result = Real(0);
        s_seen.clear();
        call.Run(&result, 1, args);
        EXPECT_EQ(s_seen, c.seen) << c.id;
        RValue_Release(&args[0]);
    }
}

bool s_compiledRan = false;

RValue* CompiledOnly(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    s_compiledRan = true;
    return result;
}

// The bytecode call of a value runs bytecode and native routines only: a
// method whose code is a compiled routine is no target, and does not run.
TEST_F(Calls, AMethodWithOnlyACompiledRoutineIsNoCallTarget)
{
    RValue method;
    RValue_SetNewMethod(&method, CompiledOnly, nullptr);
    RValue args[1];
    RValue_CopyConstruct(&args[0], &method);
    TestUnit call("push.d 0\nconv.d.v\npush.v " + Ref(m_argument0) + " imm=-15\ncallv.v imm=0\nret.v\n");
    RValue result = Real(0);
    s_compiledRan = false;
    EXPECT_EQ(ThrownMessage([&] { call.Run(&result, 1, args); }), "Invalid callv target #1");
    EXPECT_FALSE(s_compiledRan);
    RValue_Release(&args[0]);
    RValue_Release(&method);
}

TEST_F(Calls, AScriptMethodWithoutASelfReportsItsSelfRead)
{
    RValue method;
    Method_NewUnbound(&method, 100005, nullptr, nullptr);
    RValue args[1];
    RValue_CopyConstruct(&args[0], &method);
    // An undefined target: the method runs with no self.
    TestUnit call("push.v " + Ref(m_argument0 + 5) + " imm=-15\npush.v " + Ref(m_argument0) + " imm=-15\ncallv.v imm=0\nret.v\n");
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { call.Run(&result, 1, args); });
    EXPECT_EQ(message.rfind("Push :: Execution Error - Variable Get -1.", 0), 0u) << message;
    RValue_Release(&args[0]);
    RValue_Release(&method);
}

// The statics the static-initialisation markers make are named for the unit
// and kept as its script's own, so the script's statics are that object.
TEST_F(Calls, TheStaticsMarkersMakeTheScriptsStatics)
{
    RValue result = Run(Call(100012, 0) + "ret.v\n");
    EXPECT_EQ(RValue_ToReal(&result), 1.0);
    CScript* script = Script_Get(12);
    ASSERT_NE(script, nullptr);
    OVObjectBase* statics = script->GetCode()->m_pStatics;
    ASSERT_NE(statics, nullptr);
    EXPECT_STREQ(statics->m_pClassName, "gml_Script_statics");
    EXPECT_NE(OVObjectBase_FindOwnVar(statics, 99999), nullptr);
    EXPECT_EQ(CScript_GetPrototype(script), statics);
    EXPECT_EQ(Script_GetStatics(100012), statics);
}

// static_get asked before the unit first runs makes the statics the unit's
// markers then use: one object, whichever comes first.
TEST_F(Calls, StaticGetBeforeTheStaticsMarkersAnswersTheObjectTheyMark)
{
    qwl::Value early = test_support::CallBuiltin("static_get", nullptr, {100012});
    ASSERT_EQ(RValue_Kind(early.get()), VALUE_OBJECT);
    OVObjectBase* statics = early.get()->obj;
    RValue result = Run(Call(100012, 0) + "ret.v\n");
    EXPECT_EQ(RValue_ToReal(&result), 1.0);
    CScript* script = Script_Get(12);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetCode()->m_pStatics, statics);
    EXPECT_EQ(CScript_GetPrototype(script), statics);
    EXPECT_NE(OVObjectBase_FindOwnVar(statics, 99999), nullptr);
    qwl::Value again = test_support::CallBuiltin("static_get", nullptr, {100012});
    EXPECT_EQ(again.get()->obj, statics);
}

// The answers of static_get go with the scripts they belong to.
TEST_F(Calls, AGameLoadedAgainAnswersItsOwnStatics)
{
    test_support::CallBuiltin("static_get", nullptr, {100012});
    Script_Free();
    GameData_Release();
    LoadGame({});
    qwl::Value statics = test_support::CallBuiltin("static_get", nullptr, {100012});
    ASSERT_EQ(RValue_Kind(statics.get()), VALUE_OBJECT);
    EXPECT_EQ(statics.get()->obj, CScript_GetPrototype(Script_Get(12)));
}

TEST_F(Calls, ACorruptedFrameGuardStopsNamingTheUnit)
{
    EXPECT_EQ(ThrownMessage([&] { Run(Call(100004, 0) + "ret.v\n"); }),
              "Bytecode stack of gml_Script_broken is corrupted: a frame record has lost its guard");
}

TEST_F(Calls, TheCallStackListsTheChainEndingInZero)
{
    int32_t callstack = -1;
    ASSERT_TRUE(Builtin_Find("debug_get_callstack", &callstack));
    RValue result = Run("push.i 0\nconv.i.v\n" + Call(callstack, 1) + "ret.v\n");
    ASSERT_EQ(RValue_Kind(&result), VALUE_ARRAY);
    ASSERT_EQ(RefArray_Length(result.arr), 1);
    EXPECT_EQ(RValue_Kind(RefArray_Element(result.arr, 0)), VALUE_REAL);
    EXPECT_EQ(RefArray_Element(result.arr, 0)->real, 0.0);
    RValue_Release(&result);

    result = Run(Call(callstack, 0) + "ret.v\n");
    ASSERT_EQ(RefArray_Length(result.arr), 2);
    EXPECT_STREQ(RValue_GetStringOrEmpty(RefArray_Element(result.arr, 0)), "debug_get_callstack");
    RValue_Release(&result);
}

}  // namespace vm_calls_test
