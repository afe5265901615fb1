// The machine and the collector: a locals object a run frees leaves the
// remembered sets before it goes back to the pool; a row pushac makes in an
// older array is remembered.
#include <gtest/gtest.h>

#include <string>

#include "runner/bytecode/vm_context.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/bytecode_hooks.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/core/gc/gc_test_world.h"

namespace vm_collector_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;

OVObjectBase* s_locals = nullptr;

// Ages the running frame's locals object to generation 2, then stores a
// young struct in it through the barrier: generation 1 now remembers it.
void AgeLocals(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    s_locals = g_VM.current->locals;
    GCContext_Push(s_locals);
    GC_Collect(3);
    GC_Collect(3);
    GCContext_Pop(1);
    gc_test::Link(s_locals, "young", gc_test::NewStruct());
    RValue_AssignReal(&result, s_locals->m_generation);
}

class MachineCollector : public gc_test::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        if (!Builtin_Find("vm_test_age_locals", &m_ageLocals)) {
            Builtin_Register("vm_test_age_locals", AgeLocals, 0);
            Builtin_Find("vm_test_age_locals", &m_ageLocals);
        }
    }

    int32_t m_ageLocals = -1;
};

TEST_F(MachineCollector, TheNextUserOfAFreedLocalsObjectIsCollected)
{
    TestUnit unit("call.i " + std::to_string(m_ageLocals) + " imm=0\nret.v\n");
    RValue result = Real(0);
    unit.Run(&result);
    ASSERT_EQ(result.real, 2.0);

    // The pool hands the freed object out again; nothing holds its new user.
    OVObjectBase* reused = gc_test::NewStruct();
    ASSERT_EQ(reused, s_locals);
    gc_test::Watch watch(reused);
    GC_Collect(1);
    EXPECT_FALSE(watch.Alive());
}

// a[0][0] = ... on an array that has lived through collections: pushac makes
// the row a[0], younger than the array that now holds it.
TEST_F(MachineCollector, ARowMadeInAnOlderArrayOutlivesAYoungCollection)
{
    Runner_InstallBytecodeHooks();
    if (BuiltinVar_Find("argument_relative") < 0) {
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
    }
    const uint32_t argument0 = 0xA0000000u | static_cast<uint32_t>(BuiltinVar_Find("argument_relative") + 2);

    RValue outer;
    RValue_InitUndefined(&outer);
    Array_ElementForWrite(&outer, 0);
    OVObjectBase_SetMemberValue(g_pGlobalObject, "vm_test_rows", &outer, 0);
    GC_Collect(3);
    GC_Collect(3);
    ASSERT_EQ(outer.arr->m_pOwner->m_generation, 2);

    TestUnit unit("push.v " + std::to_string(argument0) + " imm=-15\npush.i 0\npushac\npopz.v\nexit.i\n");
    unit.Run(nullptr, 1, &outer);
    RValue* row = RefArray_Element(outer.arr, 0);
    ASSERT_EQ(RValue_Kind(row), VALUE_ARRAY);
    gc_test::Watch watch(row->arr->m_pOwner);
    GC_Collect(0);
    EXPECT_TRUE(watch.Alive());

    gc_test::Unlink(g_pGlobalObject, "vm_test_rows");
    RValue_Release(&outer);
}

}  // namespace vm_collector_test
