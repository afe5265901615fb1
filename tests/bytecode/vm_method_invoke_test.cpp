// Methods whose code is bytecode, called the way built-ins call their
// callbacks: the arguments extended to the method's "length", the Arguments
// object of code that uses `arguments`, and the locals a run lets go of.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/bytecode/vm_context.h"
#include "runner/core/array/arguments.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script.h"
#include "runner/shell/bytecode_hooks.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace vm_method_invoke_test {

using vm_test_support::Real;

// What the probe saw of the method's run.
struct Seen {
    std::string arguments;  // the frame's arguments, "u" for undefined
    std::unique_ptr<gc_test::Watch> locals;
    bool argumentsObject = false;
    double argumentsLength = -1;
    int32_t argumentsSlots = -1;
    OVObjectBase* callee = nullptr;
};
Seen s_seen;

void Probe(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    s_seen = Seen{};
    for (int32_t i = 0; i < g_CurrentArgumentCount; ++i) {
        const RValue* argument = &g_pCurrentArguments[i];
        s_seen.arguments += RValue_Kind(argument) == VALUE_UNDEFINED ? "u" : std::to_string(RValue_ToInt32(argument));
    }
    s_seen.locals = std::make_unique<gc_test::Watch>(g_VM.current->locals);
    g_pPermanentRoots->m_pSet->ForEach([](void* key, void*) {
        auto* object = static_cast<OVObjectBase*>(key);
        // Other roots' class names may be texts of a game gone: the hook tells.
        if (object->m_getHook != Arguments_GetHook) return;
        s_seen.argumentsObject = true;
        EXPECT_STREQ(object->m_pClassName, "Arguments");
        s_seen.argumentsLength = RValue_ToReal(OVObjectBase_FindMember(object, "length"));
        s_seen.argumentsSlots = ElementStore_Of(object)->m_slotCount;
        const RValue* callee = OVObjectBase_FindMember(object, "callee");
        s_seen.callee = callee != nullptr && RValue_Kind(callee) == VALUE_OBJECT ? callee->obj : nullptr;
    });
    RValue_AssignReal(&result, g_CurrentArgumentCount);
}

// The unit's flags sit above the 13 bits of its declared argument count.
constexpr uint16_t kUsesArguments = 1 << 13;
constexpr uint16_t kKeepsLocals = 2 << 13;

class MethodInvoke : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Runner_InstallBytecodeHooks();
        // The test's built-in follows the groups, at the index the units name.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        const int32_t probe = Builtin_Count();
        Builtin_FreeTable();

        AssembledUnit unit;
        std::string error;
        ASSERT_TRUE(VM_Assemble("call.i " + std::to_string(probe) + " imm=0\nret.v\n", &unit, &error)) << error;
        gamedata::GameDescription game;
        game.scripts = {gamedata::ScriptDescription{"plain", 0}, gamedata::ScriptDescription{"uses_arguments", 1},
                        gamedata::ScriptDescription{"keeps_locals", 2}};
        game.bytecode = {{"gml_Script_plain", unit.words, 1, 0, {}},
                         {"gml_Script_uses_arguments", unit.words, 1, kUsesArguments, {}},
                         {"gml_Script_keeps_locals", unit.words, 1, kKeepsLocals, {}}};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Builtin_Register("vm_test_invoke_probe", Probe, -1);
        int32_t found = -1;
        ASSERT_TRUE(Builtin_Find("vm_test_invoke_probe", &found));
        ASSERT_EQ(found, probe);
        ASSERT_TRUE(Script_Prepare());
    }
    void TearDown() override
    {
        s_seen = Seen{};
        Script_Free();
        GameData_Release();
        Builtin_FreeTable();
    }
};

TEST_F(MethodInvoke, ArgumentsReachTheLengthAndCodeThatUsesThemGetsItsObject)
{
    const struct {
        const char* what;
        int32_t script;
        double length;
        int32_t argc;
        const char* frame;
        bool argumentsObject;
        bool localsKept;
    } cases[] = {
        {"shorter than its length", 0, 3, 1, "1uu", false, false},
        {"longer than its length", 0, 1, 2, "12", false, false},
        {"uses arguments", 1, 3, 1, "1uu", true, true},
        {"keeps its locals", 2, 0, 2, "12", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RValue method;
        Method_NewUnbound(&method, 100000 + c.script, nullptr, nullptr);
        RValue_AssignReal(OVObjectBase_GetOrCreateMember(method.obj, "length"), c.length);
        RValue args[2] = {Real(1), Real(2)};
        RValue result = Real(-1);
        EXPECT_EQ(Method_CallValue(nullptr, &result, &method, c.argc, args), 0);
        EXPECT_EQ(s_seen.arguments, c.frame);
        EXPECT_EQ(result.real, static_cast<double>(std::strlen(c.frame)));
        EXPECT_EQ(s_seen.argumentsObject, c.argumentsObject);
        if (c.argumentsObject) {
            // The call's own count, a store as long as the method's length, the method itself.
            EXPECT_EQ(s_seen.argumentsLength, c.argc);
            EXPECT_EQ(s_seen.argumentsSlots, static_cast<int32_t>(c.length));
            EXPECT_EQ(s_seen.callee, method.obj);
        }
        ASSERT_NE(s_seen.locals, nullptr);
        EXPECT_EQ(s_seen.locals->Alive(), c.localsKept);
        EXPECT_EQ(args[0].real, 1.0) << "the caller's arguments stay";
        RValue_Release(&method);
    }
}

}  // namespace vm_method_invoke_test
