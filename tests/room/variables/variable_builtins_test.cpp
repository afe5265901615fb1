// The variable and struct built-ins, called through the built-in table in a
// small loaded game with a room of instances.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace variable_builtins_test {

using qwl::Value;
using test_support::BuiltinArg;

// Wraps a bare object pointer as a built-in argument. The flags are set to 0 by hand, so the copy
// made into Value does not depend on what the initialiser leaves in that field.
Value Object(OVObjectBase* object)
{
    RValue raw;
    RValue_InitObject(&raw, object);
    raw.flags = 0;
    return Value(raw);
}

Value Text(const char* text) { return Value(text); }

// Counts its calls; when armed, removes a member of the struct it walks.
int g_calls = 0;
// The struct Visit should strip of members, or null when Visit should only count and record. It
// works once per arming: Visit clears it on the first call that finds it set.
OVObjectBase* g_removeFrom = nullptr;
std::vector<std::string> g_seen;
// The native routine behind every method made by NewMethod. struct_foreach hands it a member name
// and value, which it records as text, so member "a" holding 1.0 becomes "a=1". The removal branch
// reads the last recorded entry, so it must only be armed for callers that pass two arguments.
void Visit(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ++g_calls;
    if (argc == 2)
        g_seen.push_back(std::string(RValue_GetStringOrEmpty(&args[0])) + "=" +
                         std::to_string(static_cast<int>(RValue_ToReal(&args[1]))));
    if (g_removeFrom == nullptr) return;
    // Disarmed before the built-in calls, so the removal happens during one visit only and later
    // visits just record.
    OVObjectBase* target = g_removeFrom;
    g_removeFrom = nullptr;
    // Keeps the member being visited and removes the other two. The last entry starts with its
    // name, so after "b=2" the calls remove "a" and "c". The prefix test works because no two of
    // these names share a first letter.
    for (const char* name : {"a", "b", "c"})
        if (g_seen.back().rfind(name, 0) != 0)
            test_support::CallBuiltin("struct_remove", nullptr, {Object(target), Text(name)});
}

// Each test gets a loaded game with one object type, an empty room and clean callback records.
// Structs are handled as bare pointers and wrapped with Object again for each call.
class VariableBuiltins : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Builtin_FreeTable();
        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_thing";
        // The only object, so its index is 0. Create passes that index, and the tests use
        // Value(0.0) as a target to mean "an instance of this object".
        game.objects.push_back(object);
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // "x" and the other instance built-ins must be rows.
        BuiltinVar_Clear();
        BuiltinVar_RegisterInstanceVariables();
        m_room = std::make_unique<CRoom>();
        // The global holds a plain pointer while m_room owns the room, so TearDown has to clear it
        // once the room is freed.
        g_RunRoom = m_room.get();
        // These records are globals of the test file and outlive the fixture, so counts from an
        // earlier test would leak in without the reset.
        g_calls = 0;
        g_seen.clear();
    }

    void TearDown() override
    {
        // The room and its instances go first, while the variable tables and game data they were
        // created with are still loaded.
        test_support::FreeRoomAndInstances(m_room);
        g_RunRoom = nullptr;
        BuiltinVar_Clear();
        Variable_FreeTables();
        GameData_Release();
        Builtin_FreeTable();
    }

    // The last argument is the object index. The pointer is borrowed: the instance is freed along
    // with the room in TearDown.
    CInstance* Create() { return m_room->CreateInstanceAtDepth(0, 0, 0, 0); }

    static OVObjectBase* NewStruct()
    {
        RValue value;
        RValue_SetNewStruct(&value);
        return value.obj;
    }

    // A method running Visit, bound to the object when one is given.
    static Value NewMethod(OVObjectBase* boundTo = nullptr)
    {
        RValue raw;
        RValue_SetNewScriptRef(&raw);
        auto* method = static_cast<CScriptRef*>(raw.obj);
        // With a native routine set, calling the method runs the C++ callback above, so no
        // compiled script is needed in the game.
        method->m_pNativeRoutine = Visit;
        if (boundTo != nullptr) RValue_InitObject(&method->m_boundSelf, boundTo);
        return Value(raw);
    }

    // Writes through the struct_set built-in and not straight into the object, so its name checks
    // apply to test data too.
    void Set(OVObjectBase* object, const char* name, Value value)
    {
        Call("struct_set", {Object(object), Text(name), value});
    }
    Value Get(OVObjectBase* object, const char* name) { return Call("struct_get", {Object(object), Text(name)}); }
    // Gives null for a value of another kind, so a wrong result shows up as a failed comparison
    // and the object pointer is never read out of a number.
    OVObjectBase* ObjectOf(const Value& value) const
    {
        return RValue_Kind(value.get()) == VALUE_OBJECT ? value.get()->obj : nullptr;
    }

    std::unique_ptr<CRoom> m_room;
};

// One table of targets is run through both counting built-ins, which must agree. A target that
// names nothing counts as -1, which keeps it apart from a struct that exists but has no members
// and counts as 0.
TEST_F(VariableBuiltins, CountsNamesAndReadsFollowTheTarget)
{
    CInstance* instance = Create();
    OVObjectBase* empty = NewStruct();
    OVObjectBase* full = NewStruct();
    Set(full, "a", Value(1.0));
    Set(full, "b", Value(2.0));
    // The id is an integer field, but script numbers are reals, hence the cast. "hp" is the one
    // variable set on this instance, which gives the count of 1 expected below.
    Call("variable_instance_set", {Value(static_cast<double>(instance->i_id)), Text("hp"), Value(7.0)});

    struct Case {
        const char* what;
        Value target;
        double count;
    } cases[] = {
        {"a number naming no instance", Value(123456.0), -1},
        {"noone", Value(-4.0), -1},
        {"a new empty struct", Object(empty), 0},
        {"a struct with two members", Object(full), 2},
        {"an instance by id", Value(static_cast<double>(instance->i_id)), 1},
        {"an object index names its first instance", Value(0.0), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Num("struct_names_count", {c.target}), c.count);
        EXPECT_EQ(Num("variable_instance_names_count", {c.target}), c.count);
    }
    // The variable was written by instance id and is read back by object index, so both targets
    // must lead to the same instance.
    EXPECT_EQ(Num("variable_instance_get", {Value(0.0), Text("hp")}), 7.0);
    // An instance's built-ins read through their rows and are not listed.
    EXPECT_EQ(RValue_Kind(
                  Call("variable_instance_get", {Object(reinterpret_cast<OVObjectBase*>(instance)), Text("x")}).get()),
              VALUE_REAL);
    Value names = Call("variable_instance_get_names", {Value(static_cast<double>(instance->i_id))});
    ASSERT_EQ(RValue_Kind(names.get()), VALUE_ARRAY);
    // Asserted, not just expected, because the next check reads element 0.
    ASSERT_EQ(names->arr->m_length, 1);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&names->arr->m_pItems[0]), "hp");
    // Reading from a number that names nothing yields undefined and raises no error.
    EXPECT_EQ(RValue_Kind(Call("struct_get", {Value(123456.0), Text("hp")}).get()), VALUE_UNDEFINED);
}

TEST_F(VariableBuiltins, ExistenceSkipsDestroyedInstancesAndFollowsPrototypes)
{
    CInstance* first = Create();
    CInstance* second = Create();
    // Only the first instance gets "hp"; the second never has it, which the check after the flag
    // is set depends on.
    Call("variable_instance_set", {Value(static_cast<double>(first->i_id)), Text("hp"), Value(1.0)});
    EXPECT_EQ(Num("variable_instance_exists", {Value(0.0), Text("hp")}), 1.0);
    // Only the flag changes: the instance is still in the room and still holds "hp". The answer
    // drops to 0 because a destroyed instance no longer counts.
    first->m_Instflags |= INSTANCE_DESTROYED;
    EXPECT_EQ(Num("variable_instance_exists", {Value(0.0), Text("hp")}), 0.0);
    EXPECT_EQ(Num("variable_instance_exists", {Value(static_cast<double>(second->i_id)), Text("never_named")}), 0.0);

    OVObjectBase* statics = NewStruct();
    OVObjectBase* child = NewStruct();
    Set(statics, "shared", Value(3.0));
    // Makes statics the prototype of child. The child has no member "shared" of its own, so the
    // existence check and the read of 3 below can only succeed through the prototype.
    Call("static_set", {Object(child), Object(statics)});
    EXPECT_EQ(Num("struct_exists", {Object(child), Text("shared")}), 1.0);
    EXPECT_EQ(Num("struct_get", {Object(child), Text("shared")}), 3.0);
    EXPECT_EQ(ObjectOf(Call("static_get", {Object(child)})), statics);
}

TEST_F(VariableBuiltins, GlobalsByName)
{
    // "x" is registered as an instance built-in, so it must not read as a global even though the
    // name is known. The next line covers a name with no global behind it.
    EXPECT_EQ(RValue_Kind(Call("variable_global_get", {Text("x")}).get()), VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(Call("variable_global_get", {Text("never_named")}).get()), VALUE_UNDEFINED);
    EXPECT_EQ(Num("variable_global_exists", {Text("score_total")}), 0.0);
    Call("variable_global_set", {Text("score_total"), Value(12.0)});
    Call("variable_global_set", {Text("x"), Value(5.0)});  // an instance built-in: ignored
    EXPECT_EQ(Num("variable_global_exists", {Text("score_total")}), 1.0);
    EXPECT_EQ(Num("variable_global_get", {Text("score_total")}), 12.0);
    // Target -5 stands for the global scope, so the instance getter must see the same 12 that
    // variable_global_set stored.
    EXPECT_EQ(Num("variable_instance_get", {Value(-5.0), Text("score_total")}), 12.0);
    // Shows that the ignored write left nothing behind: the name still reads as undefined, not 5.
    EXPECT_EQ(RValue_Kind(Call("variable_global_get", {Text("x")}).get()), VALUE_UNDEFINED);
}

TEST_F(VariableBuiltins, WritesReportTheirValuesAndRefuseBadNames)
{
    OVObjectBase* s = NewStruct();
    // The post form returns what the member held before the write: undefined for a new member,
    // then 4 when 5 is written over it. The pre form returns the new value, 6. Both do store the
    // value.
    Value before = Call("variable_struct_set_post", {Object(s), Text("fresh"), Value(4.0)});
    EXPECT_EQ(RValue_Kind(before.get()), VALUE_UNDEFINED);
    EXPECT_EQ(Num("struct_get", {Object(s), Text("fresh")}), 4.0);
    EXPECT_EQ(Num("variable_struct_set_post", {Object(s), Text("fresh"), Value(5.0)}), 4.0);
    EXPECT_EQ(Num("variable_struct_set_pre", {Object(s), Text("fresh"), Value(6.0)}), 6.0);

    // The wording depends on the built-in: this one puts its own name in front of the message,
    // while the pre form does not.
    EXPECT_EQ(ErrorOf("variable_struct_set", {Object(s), Text(""), Value(1.0)}),
              "variable_struct_set: illegal to use empty names");
    EXPECT_EQ(ErrorOf("variable_struct_set_pre", {Object(s), Text(""), Value(1.0)}), "illegal to use empty names");
    EXPECT_EQ(ErrorOf("struct_set", {Object(s), Text("@@secret"), Value(1.0)}),
              "illegal to use internal names (names that start with @@)");

    // A reserved internal name gets -1 in place of a usable hash.
    EXPECT_EQ(Num("variable_get_hash", {Text("@@Dispose@@")}), -1.0);
    // Hash and name must reach the same member. The read by hash finds the 6 stored last by name,
    // and the 8 written by hash is then read back by name.
    const double hash = Num("variable_get_hash", {Text("fresh")});
    EXPECT_EQ(Num("struct_get_from_hash", {Object(s), Value(hash)}), 6.0);
    Call("struct_set_from_hash", {Object(s), Value(hash), Value(8.0)});
    EXPECT_EQ(Num("struct_get", {Object(s), Text("fresh")}), 8.0);
}

// A hash of -1 or 2147483647 would store a member under the map's free-slot
// mark, losing it and corrupting the map's probing.
TEST_F(VariableBuiltins, HashesNoMapCanHoldAreRefused)
{
    OVObjectBase* s = NewStruct();
    // One ordinary member, so the final count of 1 and its unchanged value prove that the refused
    // writes neither added nor damaged anything.
    Set(s, "kept", Value(1.0));
    // Script numbers are doubles, and INT32_MAX converts to one exactly, so the built-in receives
    // precisely that hash.
    for (double hash : {-1.0, static_cast<double>(INT32_MAX)}) {
        Call("struct_set_from_hash", {Object(s), Value(hash), Value(9.0)});
        EXPECT_EQ(RValue_Kind(Call("struct_get_from_hash", {Object(s), Value(hash)}).get()), VALUE_UNDEFINED);
    }
    EXPECT_EQ(Num("struct_names_count", {Object(s)}), 1.0);
    EXPECT_EQ(Num("struct_get", {Object(s), Text("kept")}), 1.0);
}

TEST_F(VariableBuiltins, RemovalKeepsTheOtherMembersFindable)
{
    OVObjectBase* s = NewStruct();
    const char* names[] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"};
    for (int i = 0; i < 10; ++i) Set(s, names[i], Value(static_cast<double>(i)));
    // Removes m0, m2, m4, m6 and m8, leaving the five odd names. Each removal must leave the
    // remaining entries reachable, which the loop below checks by name.
    for (int i = 0; i < 10; i += 2) Call("variable_struct_remove", {Object(s), Text(names[i])});
    // Removing a name that is absent does nothing, so the count stays at 5.
    Call("struct_remove", {Object(s), Text("not_a_member")});
    EXPECT_EQ(Num("struct_names_count", {Object(s)}), 5.0);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Num("struct_exists", {Object(s), Text(names[i])}), i % 2 == 1 ? 1.0 : 0.0);
        if (i % 2 == 1) {
            // Each member was stored with its own index, so an entry mixed up with a neighbour
            // during removal would show a wrong number here.
            EXPECT_EQ(Num("struct_get", {Object(s), Text(names[i])}), i);
        }
    }
}

TEST_F(VariableBuiltins, ForeachVisitsEachMemberAndSurvivesRemovalsByTheCallback)
{
    OVObjectBase* s = NewStruct();
    Set(s, "a", Value(1.0));
    Set(s, "b", Value(2.0));
    Set(s, "c", Value(3.0));
    // Nothing is armed yet, so this pass only records. The checks look at totals and not at the
    // order of visits.
    Call("struct_foreach", {Object(s), NewMethod()});
    EXPECT_EQ(g_calls, 3);
    EXPECT_EQ(g_seen.size(), 3u);

    // The first call removes the two members not yet visited: they are not
    // visited, and no freed cell is read.
    g_calls = 0;
    g_seen.clear();
    // Whichever member comes first survives. If that is "b", then "a" and "c" are gone before the
    // walk gets to them, leaving one call and one member.
    g_removeFrom = s;
    Call("struct_foreach", {Object(s), NewMethod()});
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(Num("struct_names_count", {Object(s)}), 1.0);

    // A plain number is rejected with an error here, unlike in struct_get, which answers undefined
    // for a number naming nothing.
    EXPECT_EQ(ErrorOf("struct_foreach", {Value(3.0), NewMethod()}),
              "struct_foreach :: argument 0 should be of type struct");
}

TEST_F(VariableBuiltins, StaticSetRefusesALoop)
{
    OVObjectBase* base = NewStruct();
    OVObjectBase* derived = NewStruct();
    Call("static_set", {Object(derived), Object(base)});
    // Remembers whatever prototype a new struct starts with, so the refused calls can be shown to
    // leave it alone.
    OVObjectBase* before = base->m_pPrototype;
    // Derived already leads to base. Linking base back to derived would make a prototype chain
    // with no end, and a lookup of a missing member would circle in it.
    EXPECT_EQ(ErrorOf("static_set", {Object(base), Object(derived)}),
              "static_set :: infinite loop detected, unable to set");
    // The shortest loop, a struct that is its own prototype, is refused as well.
    EXPECT_EQ(ErrorOf("static_set", {Object(base), Object(base)}),
              "static_set :: infinite loop detected, unable to set");
    EXPECT_EQ(base->m_pPrototype, before);
    EXPECT_EQ(derived->m_pPrototype, base);
    EXPECT_EQ(RValue_Kind(Call("static_get", {Value(-1.0)}).get()), VALUE_UNDEFINED);
}

TEST_F(VariableBuiltins, CloneKeepsCyclesAndSharing)
{
    OVObjectBase* source = NewStruct();
    // A struct that contains itself. The clone must point "me" at the copy: pointing at source
    // would tie the two together, and copying again at each meeting would never finish.
    Set(source, "me", Object(source));
    Set(source, "n", Value(1.0));
    Value clone = Call("variable_clone", {Object(source)});
    OVObjectBase* copy = ObjectOf(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(ObjectOf(Get(copy, "me")), copy);
    EXPECT_EQ(Num("struct_get", {Object(copy), Text("n")}), 1.0);

    OVObjectBase* item = NewStruct();
    Set(item, "v", Value(2.0));
    Value array;
    // The same struct sits in two slots. It must be copied once and used twice, so both slots of
    // the clone hold one new struct.
    qwl::StoreElement(array.get(), 0, Object(item));
    qwl::StoreElement(array.get(), 1, Object(item));
    Value arrayClone = Call("variable_clone", {array});
    ASSERT_EQ(RValue_Kind(arrayClone.get()), VALUE_ARRAY);
    ASSERT_NE(arrayClone->arr, array->arr);
    ASSERT_EQ(arrayClone->arr->m_length, 2);
    OVObjectBase* first = arrayClone->arr->m_pItems[0].obj;
    EXPECT_NE(first, item);
    EXPECT_EQ(arrayClone->arr->m_pItems[1].obj, first);
    EXPECT_EQ(Num("struct_get", {Object(first), Text("v")}), 2.0);
}

TEST_F(VariableBuiltins, CloneDepthDecidesWhatIsShared)
{
    OVObjectBase* inner = NewStruct();
    OVObjectBase* outer = NewStruct();
    Set(outer, "inner", Object(inner));

    // With no depth given, nested structs are copied too. Depth 1 copies only the outer struct and
    // shares the inner one, and depth 0 or below returns the outer struct itself.
    OVObjectBase* deep = ObjectOf(Call("variable_clone", {Object(outer)}));
    EXPECT_NE(ObjectOf(Get(deep, "inner")), inner);
    OVObjectBase* shallow = ObjectOf(Call("variable_clone", {Object(outer), Value(1.0)}));
    EXPECT_NE(shallow, outer);
    EXPECT_EQ(ObjectOf(Get(shallow, "inner")), inner);
    EXPECT_EQ(ObjectOf(Call("variable_clone", {Object(outer), Value(0.0)})), outer);
    EXPECT_EQ(ObjectOf(Call("variable_clone", {Object(outer), Value(-3.0)})), outer);
}

TEST_F(VariableBuiltins, CloneRebindsMethodsToTheClone)
{
    OVObjectBase* source = NewStruct();
    // This method is bound to the very struct that will hold it, while the second one has no bound
    // object.
    Value bound = NewMethod(source);
    Value unbound = NewMethod();
    Set(source, "act", bound);
    Set(source, "free", unbound);
    OVObjectBase* copy = ObjectOf(Call("variable_clone", {Object(source)}));
    ASSERT_NE(copy, nullptr);
    auto* method = static_cast<CScriptRef*>(ObjectOf(Get(copy, "act")));
    ASSERT_NE(method, nullptr);
    EXPECT_NE(method, static_cast<CScriptRef*>(bound->obj));
    // The copied method must act on the clone. Left bound to source, calling it on the copy would
    // change the original.
    EXPECT_EQ(method->m_boundSelf.obj, copy);
    EXPECT_EQ(static_cast<CScriptRef*>(bound->obj)->m_boundSelf.obj, source);
    // With no bound object there is nothing to rebind, so the clone shares the same method object.
    EXPECT_EQ(ObjectOf(Get(copy, "free")), unbound->obj);

    // A method cloned on its own stays a method that runs.
    Value methodClone = Call("variable_clone", {bound});
    ASSERT_NE(ObjectOf(methodClone), nullptr);
    EXPECT_TRUE(Object_IsMethod(ObjectOf(methodClone)));
    // At depth 0 or below it is the same method, bound or not.
    for (const double depth : {0.0, -2.0}) {
        EXPECT_EQ(ObjectOf(Call("variable_clone", {bound, Value(depth)})), bound->obj) << depth;
        EXPECT_EQ(ObjectOf(Call("variable_clone", {unbound, Value(depth)})), unbound->obj) << depth;
    }
}

TEST_F(VariableBuiltins, CloneSharesWhatItCannotCopy)
{
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    // The console is a local object, so the global pointer is restored straight after the call,
    // before any check runs.
    g_DebugConsole = &console;
    CInstance* instance = Create();
    Value clone = Call("variable_clone", {Object(reinterpret_cast<OVObjectBase*>(instance))});
    g_DebugConsole = saved;
    // An instance is not duplicated: the same pointer comes back and a message goes to the
    // console.
    EXPECT_EQ(ObjectOf(clone), reinterpret_cast<OVObjectBase*>(instance));
    EXPECT_NE(console.text.find("object will only be shallow copied"), std::string::npos);
    // Numbers and strings simply come back with an equal value.
    EXPECT_EQ(Num("variable_clone", {Value(2.5)}), 2.5);
    EXPECT_EQ(RValue_GetStringOrEmpty(Call("variable_clone", {Text("abc")}).get()), std::string("abc"));
}

}  // namespace variable_builtins_test
