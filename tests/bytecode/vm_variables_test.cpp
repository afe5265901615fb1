// Variable pushes and pops per instance code, locals, dup and popz.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/bytecode/vm_exec.h"
#include "runner/core/array/array_access.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/bytecode_hooks.h"
#include "runner/shell/game_data_load.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace vm_variables_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;
using vm_test_support::ThrownMessage;

// What the probe built-in saw of its arguments: kinds and reference counts.
std::vector<int32_t> s_counts;

void Probe(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    s_counts.clear();
    for (int32_t i = 0; i < argc; ++i) {
        const uint32_t kind = RValue_Kind(&args[i]);
        if (kind == VALUE_STRING) s_counts.push_back(args[i].str->m_refCount);
        else if (kind == VALUE_ARRAY) s_counts.push_back(args[i].arr->m_refCount);
        else s_counts.push_back(-static_cast<int32_t>(kind) - 1);
    }
    RValue_AssignReal(&result, argc);
}

// A built-in that hands back a value that was never set.
void Unset(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitUnset(&result); }

class Variables : public test_support::RunnerTest {
protected:
    Variables()
    {
        Runner_InstallBytecodeHooks();
        if (BuiltinVar_Find("argument_relative") < 0) {
            BuiltinVar_RegisterInstanceVariables();
            BuiltinVar_RegisterGlobalVariables();
        }
        if (!Builtin_Find("vm_test_probe", &m_probe)) {
            Builtin_Register("vm_test_probe", Probe, -1);
            Builtin_Find("vm_test_probe", &m_probe);
        }
        if (!Builtin_Find("vm_test_unset", &m_unset)) {
            Builtin_Register("vm_test_unset", Unset, 0);
            Builtin_Find("vm_test_unset", &m_unset);
        }
    }
    // A reference word: no index, the instance code in the immediate.
    static std::string Ref(int32_t id) { return std::to_string(0xA0000000u | static_cast<uint32_t>(id)); }
    static int32_t ArgumentId(int32_t n) { return BuiltinVar_Find("argument_relative") + 2 + n; }
    std::string CallProbe(int32_t n) const
    {
        return "call.i " + std::to_string(m_probe) + " imm=" + std::to_string(n) + "\n";
    }

    int32_t m_probe = -1;
    int32_t m_unset = -1;
};

TEST_F(Variables, APushThroughNooneFindsNoInstance)
{
    TestUnit unit("push.v " + Ref(3) + " imm=-4\nret.v\n");
    RValue result = Real(0);
    EXPECT_EQ(ThrownMessage([&] { unit.Run(&result); }).rfind("Unable to find any instance for object index '-4' name '",
                                                               0),
              0u);
}

TEST_F(Variables, AFailedReadOfSelfNamesSelfByItsInstanceId)
{
    const char* named = Variable_NameById(nullptr, 100007);
    const std::string name = named != nullptr ? named : "<unknown variable>";
    auto* instance = new CInstance(0, 0, 100123, -1, false);
    RValue structSelf;
    RValue_SetNewStruct(&structSelf);
    const struct {
        OVObjectBase* self;
        const char* shown;
    } cases[] = {{instance, "100123"}, {structSelf.obj, "-1"}, {nullptr, "-1"}};
    for (const auto& c : cases) {
        TestUnit unit("push.v " + Ref(100007) + " imm=-1\nret.v\n");
        RValue result = Real(0);
        EXPECT_EQ(ThrownMessage([&] { VM_ExecCode(unit.code.get(), c.self, c.self, &result, nullptr, 0, nullptr); }),
                  "Push :: Execution Error - Variable Get " + std::string(c.shown) + "." + name + "(100007, " +
                      std::to_string(ARRAY_INDEX_NO_INDEX) + ")");
        RValue_Release(&result);
    }
    RValue_Release(&structSelf);
    instance->PreFree();
    OVObjectBase_Free(instance, false);
}

TEST_F(Variables, ArgumentsBeyondTheFrameReadUndefinedAndRefuseStores)
{
    const std::string argument3 = Ref(ArgumentId(3));
    TestUnit read("push.v " + argument3 + " imm=-15\nret.v\n");
    RValue args[2] = {Real(1), Real(2)};
    RValue result = Real(7);
    read.Run(&result, 2, args);
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED);

    TestUnit write("push.d 5\nconv.d.v\npop.v.v " + argument3 + " imm=-15\nexit.i\n");
    EXPECT_EQ(ThrownMessage([&] { write.Run(&result, 2, args); })
                  .rfind("Pop :: Execution Error - Variable set failed", 0),
              0u);

    // argument1 is within the frame: the store reaches the caller's array.
    TestUnit inside("push.d 5\nconv.d.v\npop.v.v " + Ref(ArgumentId(1)) + " imm=-15\nexit.i\n");
    inside.Run(&result, 2, args);
    EXPECT_EQ(args[1].real, 5.0);
}

TEST_F(Variables, ALocalPoppedAsNotSetIsFatalToRead)
{
    TestUnit unit("pop.v.u " + Ref(2) + " imm=-7\npush.l.v " + Ref(2) + "\nret.v\n");
    unit.buffer->m_localsCount = 4;
    RValue result = Real(0);
    EXPECT_EQ(ThrownMessage([&] { unit.Run(&result); }), "local variable " + std::string(Variable_NameById(nullptr, 2)) +
                                                             "(2) not set before reading it.");
}

TEST_F(Variables, StoresAndReadsByInstanceCode)
{
    RValue holder;
    RValue_SetNewStruct(&holder);
    // Each row stores 4.5 through a code and reads it back through the same one.
    struct Row {
        const char* what;
        std::string store;
        std::string read;
    };
    const std::string ref = Ref(100005);
    const std::vector<Row> rows = {
        {"local", "pop.v.v " + ref + " imm=-7\n", "push.v " + ref + " imm=-7\n"},
        {"local, prepared", "pop.v.v " + ref + " imm=-7\n", "push.l.v " + ref + "\n"},
        {"self", "pop.v.v " + ref + " imm=-1\n", "push.v " + ref + " imm=-1\n"},
        {"statics", "pop.v.v " + ref + " imm=-16\n", "push.v " + ref + " imm=-16\n"},
        {"struct on the stack", "push.v " + Ref(ArgumentId(0)) + " imm=-15\npop.v.v " + ref + " imm=-9\n",
         "push.v " + Ref(ArgumentId(0)) + " imm=-15\npush.v " + ref + " imm=-9\n"},
    };
    for (const Row& row : rows) {
        TestUnit unit("push.d 4.5\nconv.d.v\n" + row.store + row.read + "ret.v\n");
        unit.buffer->m_localsCount = 4;
        RValue result = Real(0);
        RValue self;
        RValue_SetNewStruct(&self);
        RValue args[1];
        RValue_CopyConstruct(&args[0], &holder);
        VM_ExecCode(unit.code.get(), self.obj, self.obj, &result, nullptr, 1, args);
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << row.what;
        EXPECT_EQ(result.real, 4.5) << row.what;
        RValue_Release(&args[0]);
        RValue_Release(&self);
    }
    RValue_Release(&holder);
}

// A script's body reads a struct's members through its argument as a game's
// does: own members come with a count of their own, an inherited one through
// the prototype, a join of two members leaves the struct's texts as they were,
// a store goes into the member's own cell, and a member never set is an error.
TEST_F(Variables, StructMembersReadThroughAnArgument)
{
    RValue prototype;
    RValue_SetNewStruct(&prototype);
    RValue_InitReal(VariableCell_GetOrCreate(prototype.obj, 100005), 9.0);
    RValue holder;
    RValue_SetNewStruct(&holder);
    holder.obj->m_pPrototype = prototype.obj;
    RValue_InitString(VariableCell_GetOrCreate(holder.obj, 100001), "box");
    RValue_InitString(VariableCell_GetOrCreate(holder.obj, 100002), "-7");
    RValue_InitReal(VariableCell_GetOrCreate(holder.obj, 100003), 2.5);
    RValue* list = VariableCell_GetOrCreate(holder.obj, 100004);
    RValue_InitUndefined(list);
    Array_ElementForWrite(list, 1);

    const auto member = [](int32_t id) {
        return "push.v " + Ref(ArgumentId(0)) + " imm=-15\npush.v " + Ref(id) + " imm=-9\n";
    };
    const struct {
        const char* what;
        std::string code;
        const char* expected;
    } cases[] = {
        {"two texts joined", member(100001) + member(100002) + "add.v.v\n", "text box-7"},
        {"a text and an empty one joined", member(100002) + "push.s \"\"\nconv.s.v\nadd.v.v\n", "text -7"},
        {"a number", member(100003), "number 2.5"},
        {"a number counted up in place",
         member(100003) + "push.d 1\nadd.d.v\npush.v " + Ref(ArgumentId(0)) + " imm=-15\npop.v.v " + Ref(100003) +
             " imm=-9\n" + member(100003),
         "number 3.5"},
        {"an array", member(100004), "array of 2"},
        {"an inherited member", member(100005), "number 9"},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code + "ret.v\n", 1);
        RValue args[1];
        RValue_CopyConstruct(&args[0], &holder);
        RValue result = Real(0);
        unit.Run(&result, 1, args);
        std::string shown = "kind " + std::to_string(RValue_Kind(&result));
        if (RValue_Kind(&result) == VALUE_STRING) shown = std::string("text ") + RValue_GetStringOrEmpty(&result);
        if (RValue_Kind(&result) == VALUE_ARRAY) shown = "array of " + std::to_string(result.arr->m_length);
        if (RValue_Kind(&result) == VALUE_REAL) {
            char number[32];
            std::snprintf(number, sizeof number, "number %g", result.real);
            shown = number;
        }
        EXPECT_EQ(shown, c.expected) << c.what;
        RValue_Release(&result);
        RValue_Release(&args[0]);
    }
    // Only the struct's cells hold its texts and its array now.
    EXPECT_EQ(VariableCell_Find(holder.obj, 100001)->str->m_refCount, 1);
    EXPECT_EQ(VariableCell_Find(holder.obj, 100002)->str->m_refCount, 1);
    EXPECT_EQ(list->arr->m_refCount, 1);

    TestUnit missing(member(100006) + "ret.v\n", 1);
    RValue args[1];
    RValue_CopyConstruct(&args[0], &holder);
    RValue result = Real(0);
    EXPECT_EQ(
        ThrownMessage([&] { missing.Run(&result, 1, args); }).rfind("Push :: Execution Error - Variable Get -9.", 0),
        0u);
    RValue_Release(&result);
    RValue_Release(&args[0]);
    RValue_Release(&holder);
    RValue_Release(&prototype);
}

TEST_F(Variables, ContainerAndKeyFromTheStack)
{
    // a[1] := "x", then s.key := 2 and both read back through -10.
    RValue array;
    RValue_InitUndefined(&array);
    Array_ElementForWrite(&array, 2);
    RValue object;
    RValue_SetNewStruct(&object);
    RValue args[2];
    RValue_CopyConstruct(&args[0], &array);
    RValue_CopyConstruct(&args[1], &object);
    const std::string a0 = "push.v " + Ref(ArgumentId(0)) + " imm=-15\n";
    const std::string a1 = "push.v " + Ref(ArgumentId(1)) + " imm=-15\n";
    // The container lies on top of its key.
    TestUnit unit("push.s \"x\"\nconv.s.v\npush.d 1\nconv.d.v\n" + a0 + "pop.v.v " + Ref(0) + " imm=-10\n" +
                  "push.d 2\nconv.d.v\npush.s \"key\"\nconv.s.v\n" + a1 + "pop.v.v " + Ref(0) + " imm=-10\n" +
                  "push.s \"key\"\nconv.s.v\n" + a1 + "push.v " + Ref(0) + " imm=-10\n" + "push.d 1\nconv.d.v\n" + a0 +
                  "push.v " + Ref(0) + " imm=-10\n" + CallProbe(2) + "ret.v\n");
    RValue result = Real(0);
    unit.Run(&result, 2, args);
    ASSERT_EQ(s_counts.size(), 2u);
    EXPECT_EQ(s_counts[0], 2) << "\"x\" is held by the array and the probe's argument";
    EXPECT_EQ(s_counts[1], -static_cast<int32_t>(VALUE_REAL) - 1);
    EXPECT_STREQ(RValue_GetStringOrEmpty(RefArray_Element(array.arr, 1)), "x");
    const RValue* member = OVObjectBase_FindMember(object.obj, "key");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(RValue_Kind(member), VALUE_REAL);
    RValue_Release(&args[0]);
    RValue_Release(&args[1]);
    RValue_Release(&array);
    RValue_Release(&object);
}

// The key of an array container is its real truncated as the processor
// converts it: past the int range, or no number, it is the lowest int,
// which names no element, so a store there changes nothing.
TEST_F(Variables, ArrayKeysPastTheIntRangeStoreNothing)
{
    const struct {
        double key;
        int32_t stored;  // the element that holds "x"; -1 for none
    } cases[] = {{1.9, 1}, {-0.5, 0}, {1.0e10, -1}, {-1.0e10, -1}, {NAN, -1}, {INFINITY, -1}};
    for (const auto& c : cases) {
        RValue array;
        RValue_InitUndefined(&array);
        Array_ElementForWrite(&array, 2);
        RValue args[2];
        RValue_CopyConstruct(&args[0], &array);
        RValue_InitReal(&args[1], c.key);
        TestUnit unit("push.s \"x\"\nconv.s.v\npush.v " + Ref(ArgumentId(1)) + " imm=-15\npush.v " +
                      Ref(ArgumentId(0)) + " imm=-15\npop.v.v " + Ref(0) + " imm=-10\npush.d 0\nconv.d.v\nret.v\n");
        RValue result = Real(0);
        unit.Run(&result, 2, args);
        for (int32_t i = 0; i < RefArray_Length(array.arr); ++i)
            EXPECT_EQ(RValue_Kind(RefArray_Element(array.arr, i)) == VALUE_STRING, i == c.stored) << c.key << " " << i;
        EXPECT_EQ(RefArray_Length(array.arr), 3) << c.key;
        RValue_Release(&result);
        RValue_Release(&args[0]);
        RValue_Release(&args[1]);
        RValue_Release(&array);
    }
}

TEST_F(Variables, DupCopiesCountedValuesAndPopzReleasesStrings)
{
    RValue array;
    RValue_InitUndefined(&array);
    Array_ElementForWrite(&array, 0);
    RValue text;
    RValue_InitString(&text, "held");
    RValue args[2];
    RValue_CopyConstruct(&args[0], &array);
    RValue_CopyConstruct(&args[1], &text);
    TestUnit unit("push.v " + Ref(ArgumentId(1)) + " imm=-15\npush.v " + Ref(ArgumentId(0)) +
                  " imm=-15\ndup.v imm=1\n" + CallProbe(4) + "popz.v\npush.s \"gone\"\npush.s \"also\"\ndup.s imm=0\n"
                  "popz.s\npopz.s\npopz.s\nexit.i\n");
    RValue result = Real(0);
    unit.Run(&result, 2, args);
    // The test's two values, the frame's argument, the push and the copy.
    EXPECT_EQ(s_counts, (std::vector<int32_t>{5, 5, 5, 5}));
    RValue_Release(&args[0]);
    RValue_Release(&args[1]);
    EXPECT_EQ(array.arr->m_refCount, 1);
    EXPECT_EQ(text.str->m_refCount, 1);
    RValue_Release(&array);
    RValue_Release(&text);
}

TEST_F(Variables, ScopeChainsThatEndEarlyAreFatal)
{
    TestUnit unit("push.v " + Ref(0x0203) + " imm=-13\nret.v\n");
    RValue result = Real(0);
    EXPECT_EQ(ThrownMessage([&] { unit.Run(&result); }), "Unable to find any instance for argument scope '3 / 2'");
}


// A value that was never set raises a reference error where the machine
// discards or compares it; the strict forms share one text for both operators.
TEST_F(Variables, NotSetValuesRaiseReferenceErrors)
{
    const std::string unset = "call.i " + std::to_string(m_unset) + " imm=0\n";
    const std::string one = "push.d 1\nconv.d.v\n";
    const struct {
        std::string code;
        const char* message;
    } cases[] = {
        {unset + "popz.v\n", "DoPopNull : Could not find variable"},
        {unset + one + "set.v.v mode=14\npopz.b\n", "could not find variable before '==='/'!=='"},
        {one + unset + "set.v.v mode=15\npopz.b\n", "could not find variable after '==='/'!=='"},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code + "exit.i\n");
        RValue result = Real(0);
        EXPECT_NE(ThrownMessage([&] { unit.Run(&result); }).find(std::string("\"") + c.message + "\""),
                  std::string::npos)
            << c.code;
    }
}

// Each common read and store of a whole value moves a text as the general
// forms do: stored into the variable, read back, then replaced by a number,
// the variable's cell gives its reference up and the read's copy holds one
// of its own (the probe sees the test's text, the caller's argument, the
// frame's copy of it and the read's copy); an argument that holds no struct
// is the general read's error.
TEST_F(Variables, ReadsAndStoresByEachCodeKeepTheCountsOfWhatTheyMove)
{
    RValue holder;
    RValue_SetNewStruct(&holder);
    RValue self;
    RValue_SetNewStruct(&self);
    RValue_CopyConstruct(VariableCell_GetOrCreate(self.obj, 100006), &holder);
    OVObjectBase* global = OVObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    g_pGlobalObject = global;
    RValue text;
    RValue_InitString(&text, "kept");

    const std::string x = Ref(100005);
    const auto argument = [](int32_t n) { return "push.v " + Ref(ArgumentId(n)) + " imm=-15\n"; };
    // self's struct member: the same struct, on the stack but not from an argument.
    const std::string inner = "push.v " + Ref(100006) + " imm=-1\n";
    struct Row {
        const char* what;
        std::string store;
        std::string read;
    };
    const std::vector<Row> rows = {
        {"member of an argument's struct", argument(0) + "pop.v.v " + x + " imm=-9\n",
         argument(0) + "push.v " + x + " imm=-9\n"},
        {"member of a struct on the stack", inner + "pop.v.v " + x + " imm=-9\n", inner + "push.v " + x + " imm=-9\n"},
        {"self", "pop.v.v " + x + " imm=-1\n", "push.v " + x + " imm=-1\n"},
        {"other", "pop.v.v " + x + " imm=-2\n", "push.v " + x + " imm=-2\n"},
        {"local", "pop.v.v " + x + " imm=-7\n", "push.v " + x + " imm=-7\n"},
        {"local, prepared", "pop.v.v " + x + " imm=-7\n", "push.l.v " + x + "\n"},
        {"global", "pop.v.v " + x + " imm=-5\n", "push.v " + x + " imm=-5\n"},
        {"global, prepared", "pop.v.v " + x + " imm=-5\n", "push.g.v " + x + "\n"},
    };
    for (const Row& row : rows) {
        TestUnit unit(argument(1) + row.store + row.read + argument(2) + row.store + row.read + CallProbe(2) +
                      "popz.v\nexit.i\n");
        unit.buffer->m_localsCount = 4;
        RValue args[3];
        RValue_CopyConstruct(&args[0], &holder);
        RValue_CopyConstruct(&args[1], &text);
        args[2] = Real(4.5);
        RValue result = Real(0);
        s_counts.clear();
        VM_ExecCode(unit.code.get(), self.obj, self.obj, &result, nullptr, 3, args);
        EXPECT_EQ(s_counts, (std::vector<int32_t>{-static_cast<int32_t>(VALUE_REAL) - 1, 4})) << row.what;
        for (RValue& arg : args) RValue_Release(&arg);
        EXPECT_EQ(text.str->m_refCount, 1) << row.what;
    }

    TestUnit notStruct(argument(0) + "push.v " + x + " imm=-9\nret.v\n");
    RValue args[1] = {Real(4.5)};
    RValue result = Real(0);
    EXPECT_EQ(ThrownMessage([&] { notStruct.Run(&result, 1, args); }), "Unable to find instance for object index 4");
    RValue_Release(&result);

    // Two members joined straight from their cells: a text with itself takes
    // no count on it, a text with a number (4.5 now) is the typed add's error.
    RValue_CopyConstruct(VariableCell_GetOrCreate(holder.obj, 100007), &text);
    const std::string kept = argument(0) + "push.v " + Ref(100007) + " imm=-9\n";
    TestUnit twice(kept + kept + "add.v.v\nret.v\n");
    TestUnit mixed(kept + argument(0) + "push.v " + x + " imm=-9\nadd.v.v\nret.v\n");
    RValue_CopyConstruct(&args[0], &holder);
    twice.Run(&result, 1, args);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&result), "keptkept");
    RValue_Release(&result);
    EXPECT_EQ(text.str->m_refCount, 2);
    result = Real(0);
    EXPECT_EQ(ThrownMessage([&] { mixed.Run(&result, 1, args); }), "DoAdd :: Execution Error");
    RValue_Release(&result);
    RValue_Release(&args[0]);

    g_pGlobalObject = nullptr;
    OVObjectBase_Free(global, false);
    RValue_Release(&text);
    RValue_Release(&self);
    RValue_Release(&holder);
}

// A number under -9 names its target through the instance iterator, negative
// numbers too: self, other, and for anything the iterator yields nothing
// for (or only a destroyed instance) the read reports the missing instance.
TEST_F(Variables, AnInstanceCodeOfMinusNineTakesEveryNumberThroughTheIterator)
{
    RValue self;
    RValue_SetNewStruct(&self);
    RValue_InitReal(VariableCell_GetOrCreate(self.obj, 100005), 4.5);
    RValue other;
    RValue_SetNewStruct(&other);
    RValue_InitReal(VariableCell_GetOrCreate(other.obj, 100005), 6.5);
    auto* destroyed = new CInstance(0, 0, 100321, -1, false);
    RValue_InitReal(VariableCell_GetOrCreate(destroyed, 100005), 8.5);
    destroyed->m_Instflags |= 0x1;
    const struct {
        double target;
        bool destroyedSelf;
        double read;
        const char* message;
    } cases[] = {
        {-1, false, 4.5, nullptr},
        {-2, false, 6.5, nullptr},
        {-4, false, 0, "Unable to find instance for object index -4"},
        {-7, false, 0, "Unable to find instance for object index -7"},
        {-1, true, 0, "Unable to find instance for object index -1"},
        {100321, false, 0, "Unable to find instance for object index 100321"},
    };
    for (const auto& c : cases) {
        TestUnit unit("push.d " + std::to_string(c.target) + "\nconv.d.v\npush.v " + Ref(100005) +
                      " imm=-9\nret.v\n");
        OVObjectBase* const runSelf = c.destroyedSelf ? destroyed : self.obj;
        RValue result = Real(0);
        const std::string message = ThrownMessage(
            [&] { VM_ExecCode(unit.code.get(), runSelf, other.obj, &result, nullptr, 0, nullptr); });
        if (c.message == nullptr) {
            EXPECT_EQ(message, "") << c.target;
            EXPECT_EQ(result.real, c.read) << c.target;
        } else {
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.target << ": " << message;
        }
        RValue_Release(&result);
    }
    destroyed->PreFree();
    OVObjectBase_Free(destroyed, false);
    RValue_Release(&other);
    RValue_Release(&self);
}

// A store under -9 names its target as the read does: the first that the
// iterator yields for the number, also for an object with two instances,
// and a number that yields nothing reports the missing instance.
TEST_F(Variables, AStoreUnderMinusNineGoesWhereTheReadLooks)
{
    gamedata::GameDescription game;
    gamedata::ObjectDescription object;
    object.name = "obj_stored";
    game.objects.push_back(object);
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    auto room = std::make_unique<CRoom>();
    g_RunRoom = room.get();
    Runner_InstallBytecodeHooks();
    CInstance* first = room->CreateInstanceAtDepth(0, 0, 0, 0);
    CInstance* second = room->CreateInstanceAtDepth(0, 0, 0, 0);
    RValue self;
    RValue_SetNewStruct(&self);
    const std::string x = Ref(100005);
    const struct {
        int32_t target;
        const char* message;
    } cases[] = {{0, nullptr}, {-1, nullptr}, {-4, "Unable to find instance for object index -4"},
                 {-7, "Unable to find instance for object index -7"}};
    for (const auto& c : cases) {
        const std::string holder = "push.d " + std::to_string(c.target) + "\nconv.d.v\n";
        TestUnit unit("push.d 7\nconv.d.v\n" + holder + "pop.v.v " + x + " imm=-9\n" + holder + "push.v " + x +
                      " imm=-9\nret.v\n");
        RValue result = Real(0);
        const std::string message = ThrownMessage(
            [&] { VM_ExecCode(unit.code.get(), self.obj, self.obj, &result, nullptr, 0, nullptr); });
        if (c.message != nullptr) {
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.target << ": " << message;
            continue;
        }
        EXPECT_EQ(message, "") << c.target;
        EXPECT_EQ(result.real, 7.0) << c.target;
    }
    // Of the object's two instances only the one the read finds took the value.
    const RValue* atFirst = VariableCell_Find(first, 100005);
    const RValue* atSecond = VariableCell_Find(second, 100005);
    const int32_t stored = (atFirst != nullptr && RValue_Kind(atFirst) == VALUE_REAL ? 1 : 0) +
                           (atSecond != nullptr && RValue_Kind(atSecond) == VALUE_REAL ? 1 : 0);
    EXPECT_EQ(stored, 1);
    RValue_Release(&self);
    g_RunRoom = nullptr;
    test_support::FreeRoomAndInstances(room);
    GameData_Release();
}

// `argument` takes its index as the argument's number: one outside the
// frame, negative or missing, reads undefined and is no place to store.
TEST_F(Variables, TheArgumentArrayOutsideTheFrameReadsUndefined)
{
    const int32_t argument = BuiltinVar_Find("argument_relative") + 1;
    const std::string indexed = std::to_string(0x20000000u | static_cast<uint32_t>(argument));
    const struct {
        std::string read;
        uint32_t kind;
        double real;
    } cases[] = {
        {"push.i 1\npush.v " + indexed + " imm=-15\n", VALUE_REAL, 20},
        {"push.i -1\npush.v " + indexed + " imm=-15\n", VALUE_UNDEFINED, 0},
        {"push.i 2\npush.v " + indexed + " imm=-15\n", VALUE_UNDEFINED, 0},
        {"push.v " + Ref(argument) + " imm=-15\n", VALUE_UNDEFINED, 0},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.read + "ret.v\n");
        RValue args[2] = {Real(10), Real(20)};
        RValue result = Real(7);
        EXPECT_EQ(ThrownMessage([&] { unit.Run(&result, 2, args); }), "") << c.read;
        EXPECT_EQ(RValue_Kind(&result), c.kind) << c.read;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.real) << c.read;
        }
    }
    for (const std::string& place : {"push.i -1\npop.v.v " + indexed + " imm=-15\n",
                                     "pop.v.v " + Ref(argument) + " imm=-15\n"}) {
        TestUnit unit("push.d 5\nconv.d.v\n" + place + "exit.i\n");
        RValue args[2] = {Real(10), Real(20)};
        RValue result = Real(7);
        EXPECT_EQ(ThrownMessage([&] { unit.Run(&result, 2, args); })
                      .rfind("Pop :: Execution Error - Variable set failed", 0),
                  0u)
            << place;
        EXPECT_EQ(args[0].real, 10.0) << place;
    }
}

// The reference error of an unresolved holder keeps a long variable name whole.
TEST_F(Variables, AReferenceErrorKeepsALongVariableName)
{
    const std::string name(600, 'v');
    const int32_t id = VARIABLE_ID_NAMED_BASE + 50;
    Variable_InitGlobalNames(64);
    Variable_RecordNamedVariable(name.c_str(), id);
    TestUnit unit("call.i " + std::to_string(m_unset) + " imm=0\npush.v " + Ref(id) + " imm=-9\nret.v\n");
    RValue result = Real(0);
    const std::string expected =
        "Variable <unset>." + name + "(" + std::to_string(id) + ", " + std::to_string(ARRAY_INDEX_NO_INDEX) +
        ") cannot be resolved.";
    const std::string message = ThrownMessage([&] { unit.Run(&result); });
    EXPECT_NE(message.find(expected), std::string::npos) << message;
}

// A string-table entry whose offset is 0 has no text: its push is a null
// item, which the handlers read as the empty text; only an index past the
// table stops the run.
class StringConstants : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Runner_InstallBytecodeHooks();
        gamedata::GameDescription game;
        game.strings = {"first", "second"};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The second entry loses its text, as in a file whose offset for it is 0.
        const uint32_t zero = 0;
        std::memcpy(g_GameData.data + g_StringTable.tableOffset + 4, &zero, 4);
    }
    void TearDown() override { GameData_Release(); }

    // The unit runs over the game's string table: each push.s names the
    // game's entry of its text.
    static std::string RunOverTheTable(TestUnit& unit, RValue* result)
    {
        std::vector<uint32_t>& words = unit.assembled.words;
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            if (words[i] != 0xC0060000u || words[i + 1] >= unit.assembled.strings.size()) continue;
            words[i + 1] = unit.assembled.strings[words[i + 1]] == "first" ? 0 : 1;
            ++i;
        }
        g_VM.stringAt = nullptr;
        return ThrownMessage([&] { unit.Run(result); });
    }
};

TEST_F(StringConstants, AnEntryWithoutTextPushesANullItemReadAsTheEmptyText)
{
    const std::string none = "push.s \"first\"\npush.s \"second\"\npopz.s\npopz.s\n";
    const std::string null = none + "push.s \"second\"\n";
    const struct {
        std::string code;
        const char* text;
    } cases[] = {
        {null + "ret.s\n", ""},
        {null + "conv.s.v\nret.v\n", ""},
        {none + "push.s \"first\"\nconv.s.v\npush.s \"second\"\nconv.s.v\nadd.v.v mode=1\nret.v\n", "first"},
        {null + "dup.s imm=0\nconv.s.v\nret.v\n", ""},
        {null + "popz.s\npush.s \"first\"\nret.s\n", "first"},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code);
        RValue result = Real(0);
        EXPECT_EQ(RunOverTheTable(unit, &result), "") << c.code;
        EXPECT_EQ(RValue_Kind(&result), VALUE_STRING) << c.code;
        EXPECT_STREQ(RValue_GetStringOrEmpty(&result), c.text) << c.code;
        RValue_Release(&result);
    }
    TestUnit past("push.s \"first\"\nret.s\n");
    past.assembled.words[1] = g_StringTable.count;
    RValue result = Real(0);
    EXPECT_NE(RunOverTheTable(past, &result).find("Push :: no string constant " + std::to_string(g_StringTable.count)),
              std::string::npos);
}

}  // namespace vm_variables_test
