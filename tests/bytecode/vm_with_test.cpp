// Branches and the message pump, with-environments over gathered instances,
// and the extended instructions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_target_hooks.h"
#include "runner/core/array/array_access.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/timing.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/bytecode_hooks.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace vm_with_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;
using vm_test_support::ThrownMessage;

int32_t s_pumps = 0;
std::vector<OVObjectBase*> s_selves;
std::vector<OVObjectBase*> s_others;
std::vector<OVObjectBase*> s_instances;

void Pump() { ++s_pumps; }

void RecordSelf(RValue& result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    s_selves.push_back(reinterpret_cast<OVObjectBase*>(self));
    s_others.push_back(reinterpret_cast<OVObjectBase*>(other));
    RValue_AssignReal(&result, 0);
}

// Object index 7 has the test's instances; every other target none.
int32_t Gather(int32_t target, OVObjectBase* const** list)
{
    *list = s_instances.data();
    return target == 7 ? static_cast<int32_t>(s_instances.size()) : 0;
}

std::string Ref(int32_t id) { return std::to_string(0xA0000000u | static_cast<uint32_t>(id)); }

class WithAndBranches : public test_support::RunnerTest {
protected:
    WithAndBranches()
    {
        Runner_InstallBytecodeHooks();
        g_VMTargetHooks.gather = Gather;
        if (BuiltinVar_Find("argument_relative") < 0) {
            BuiltinVar_RegisterInstanceVariables();
            BuiltinVar_RegisterGlobalVariables();
        }
        m_argument0 = BuiltinVar_Find("argument_relative") + 2;
        if (!Builtin_Find("vm_test_record_self", &m_record)) {
            Builtin_Register("vm_test_record_self", RecordSelf, 0);
            Builtin_Find("vm_test_record_self", &m_record);
        }
        for (int32_t i = 0; i < 3; ++i) {
            RValue made;
            RValue_SetNewStruct(&made);
            m_structs[i] = made;
        }
        s_selves.clear();
        s_others.clear();
        s_pumps = 0;
        g_ProcessMessagesHook = Pump;
        g_VM.branchCount = 0;
    }
    ~WithAndBranches() override
    {
        g_ProcessMessagesHook = nullptr;
        s_instances.clear();
        for (RValue& made : m_structs) RValue_Release(&made);
    }

    // with (7) { record self }: pushenv leads to its popenv at 20, which
    // branches back to the block at 8.
    std::string WithBlock() const
    {
        return "push.i 7\npushenv 0x14\ncall.i " + std::to_string(m_record) + " imm=0\npopz.v\npopenv 0x08\nexit.i\n";
    }
    OVObjectBase* Struct(int32_t i) const { return m_structs[i].obj; }

    int32_t m_argument0 = 0;
    int32_t m_record = -1;
    RValue m_structs[3];
};

TEST_F(WithAndBranches, EveryFourThousandNinetySixthBranchPumps)
{
    // A countdown of n turns runs n bt instructions.
    const std::string local = Ref(100001);
    for (const auto& [turns, pumps] : {std::pair{4095, 0}, std::pair{4096, 1}, std::pair{10000, 2}}) {
        TestUnit unit("push.d " + std::to_string(turns) + "\nconv.d.v\npop.v.v " + local + " imm=-7\npush.v " +
                      local + " imm=-7\npush.d 1\nsub.d.v\ndup.v imm=0\npop.v.v " + local +
                      " imm=-7\npush.d 0\nset.d.v mode=6\nbt 0x18\nexit.i\n");
        unit.buffer->m_localsCount = 4;
        s_pumps = 0;
        g_VM.branchCount = 0;
        unit.Run(nullptr);
        EXPECT_EQ(s_pumps, pumps) << turns;
    }
}

TEST_F(WithAndBranches, ALoopOfPlainStackWorkCountsItsBranchesToo)
{
    // A countdown of doubles on the stack, which the loop runs in place: n
    // turns take 2n + 1 branches, so 2047 turns stay short of the pump and
    // 2048 reach it; either way the count ends at 0.
    for (const auto& [turns, pumps] : {std::pair{2047, 0}, std::pair{2048, 1}}) {
        TestUnit unit("push.d " + std::to_string(turns) +
                      "\ndup.d imm=0\npush.d 0\nset.d.d mode=6\nbf 0x38\npush.d 1\nsub.d.d\nb 0x0c\nconv.d.v\nret.v\n");
        s_pumps = 0;
        g_VM.branchCount = 0;
        RValue result = Real(-1);
        unit.Run(&result);
        EXPECT_EQ(s_pumps, pumps) << turns;
        EXPECT_EQ(g_VM.branchCount, static_cast<uint32_t>(2 * turns + 1)) << turns;
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << turns;
        EXPECT_EQ(result.real, 0.0) << turns;
    }
}

TEST_F(WithAndBranches, WithVisitsGatheredInstancesInItsOrder)
{
    struct Case {
        std::vector<int32_t> gathered;
        std::vector<int32_t> visited;
    };
    const std::vector<Case> cases = {{{}, {}}, {{0}, {0}}, {{0, 1}, {0, 1}}, {{0, 1, 2}, {2, 1, 0}}};
    for (const Case& c : cases) {
        s_instances.clear();
        for (int32_t i : c.gathered) s_instances.push_back(Struct(i));
        s_selves.clear();
        TestUnit unit(WithBlock());
        unit.Run(nullptr);
        std::vector<OVObjectBase*> expected;
        for (int32_t i : c.visited) expected.push_back(Struct(i));
        EXPECT_EQ(s_selves, expected) << c.gathered.size() << " gathered";
    }
}

// After the block, other is the old self for all instances and an object
// index, whose pushenv makes self the other before it saves the two; self,
// other and an instance id leave the caller's other, found or not.
TEST_F(WithAndBranches, AfterAWithOverGatheredInstancesOtherIsTheOldSelf)
{
    OVObjectBase* self = Struct(0);
    OVObjectBase* other = Struct(1);
    s_instances = {Struct(2)};
    const struct {
        int32_t target;
        size_t gathered;
        OVObjectBase* otherAfter;
    } cases[] = {{7, 0, self}, {7, 1, self}, {7, 3, self}, {-3, 0, self}, {-1, 1, other}, {100123, 0, other}};
    for (const auto& c : cases) {
        s_instances.assign(c.gathered, Struct(2));
        s_selves.clear();
        s_others.clear();
        TestUnit unit("push.i " + std::to_string(c.target) + "\npushenv 0x14\ncall.i " + std::to_string(m_record) +
                      " imm=0\npopz.v\npopenv 0x08\ncall.i " + std::to_string(m_record) + " imm=0\npopz.v\nexit.i\n");
        VM_ExecCode(unit.code.get(), self, other, nullptr, nullptr, 0, nullptr);
        ASSERT_FALSE(s_selves.empty()) << c.target;
        EXPECT_EQ(s_selves.back(), self) << c.target << " " << c.gathered;
        EXPECT_EQ(s_others.back(), c.otherAfter) << c.target << " " << c.gathered;
    }
}

// The runner's gather for an object index: the instances whose object is
// exactly that object, then the pending ones of it or of a descendant (here
// one changed to the child object this step); a child's own instances are
// not visited.
TEST_F(WithAndBranches, WithOverAnObjectVisitsItsOwnInstancesAndItsPendingDescendants)
{
    enum TestObject : int32_t { PARENT, CHILD, OTHER };
    gamedata::GameDescription game;
    for (const auto& [name, parent] : {std::pair{"obj_parent", -1}, std::pair{"obj_child", 0}, std::pair{"obj_other", -1}}) {
        gamedata::ObjectDescription object;
        object.name = name;
        object.parent = parent;
        game.objects.push_back(object);
    }
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    auto room = std::make_unique<CRoom>();
    g_RunRoom = room.get();
    Runner_InstallBytecodeHooks();
    CInstance* parent = room->CreateInstanceAtDepth(0, 0, 0, PARENT);
    room->CreateInstanceAtDepth(0, 0, 0, CHILD);
    CInstance* changed = room->CreateInstanceAtDepth(0, 0, 0, OTHER);
    Instance_ChangeObject(changed, CHILD);
    CInstance* caller = room->CreateInstanceAtDepth(0, 0, 0, OTHER);

    s_selves.clear();
    TestUnit unit("push.i " + std::to_string(PARENT) + "\npushenv 0x14\ncall.i " + std::to_string(m_record) +
                  " imm=0\npopz.v\npopenv 0x08\nexit.i\n");
    VM_ExecCode(unit.code.get(), reinterpret_cast<OVObjectBase*>(caller), nullptr, nullptr, nullptr, 0, nullptr);
    // Two gathered: the first runs first.
    EXPECT_EQ(s_selves, (std::vector<OVObjectBase*>{reinterpret_cast<OVObjectBase*>(parent),
                                                    reinterpret_cast<OVObjectBase*>(changed)}));

    g_RunRoom = nullptr;
    test_support::FreeRoomAndInstances(room);
    GameData_Release();
}

TEST_F(WithAndBranches, BreakingOutOfAWithOverThreeFreesItsArray)
{
    s_instances = {Struct(0), Struct(1), Struct(2)};
    // The block breaks out at once: popenv with type byte 0xF0, then b to the end.
    TestUnit unit("push.i 7\npushenv 0x1c\ncall.i " + std::to_string(m_record) +
                  " imm=0\npopz.v\npopenv 0x08\nb 0x20\npopenv 0x08\nexit.i\n");
    unit.assembled.words[5] = 0xBBF00000u;
    int64_t before = 0;
    int64_t after = 0;
    int64_t unused = 0;
    unit.Run(nullptr);
    MemoryManager::GetTotals(&before, &unused, &unused);
    s_selves.clear();
    unit.Run(nullptr);
    MemoryManager::GetTotals(&after, &unused, &unused);
    EXPECT_EQ(s_selves, std::vector<OVObjectBase*>{Struct(2)});
    EXPECT_EQ(after, before);
}

TEST_F(WithAndBranches, AnInvalidWithTargetWhileSuppressedSkipsTheBlock)
{
    s_instances = {Struct(0)};
    RValue array;
    RValue_InitUndefined(&array);
    Array_ElementForWrite(&array, 0);
    // -9: the target is the value beneath it, here an array.
    TestUnit unit("push.v " + Ref(m_argument0) + " imm=-15\npush.i -9\npushenv 0x1c\ncall.i " +
                  std::to_string(m_record) + " imm=0\npopz.v\npopenv 0x10\nexit.i\n");
    {
        ErrorSuppressScope suppress;
        unit.Run(nullptr, 1, &array);
    }
    EXPECT_TRUE(s_selves.empty());
    RValue_Release(&array);
}

TEST_F(WithAndBranches, ExtendedInstructions)
{
    TestUnit passes("push.i 31999\nchkindex\npopz.i\nexit.i\n");
    passes.Run(nullptr);
    TestUnit fails("push.i 32000\nchkindex\npopz.i\nexit.i\n");
    EXPECT_EQ(ThrownMessage([&] { fails.Run(nullptr); }), "Array index must be < 32000");

    // pushac 5 on an array of length 2.
    RValue array;
    RValue_InitUndefined(&array);
    Array_ElementForWrite(&array, 1);
    TestUnit grow("push.v " + Ref(m_argument0) + " imm=-15\npush.i 5\npushac\npopz.v\nexit.i\n");
    grow.Run(nullptr, 1, &array);
    ASSERT_EQ(RefArray_Length(array.arr), 6);
    for (int32_t i = 2; i < 5; ++i) {
        EXPECT_EQ(RValue_Kind(RefArray_Element(array.arr, i)), VALUE_REAL);
        EXPECT_EQ(RefArray_Element(array.arr, i)->real, 0.0);
    }
    ASSERT_EQ(RValue_Kind(RefArray_Element(array.arr, 5)), VALUE_ARRAY);
    EXPECT_EQ(RefArray_Length(RefArray_Element(array.arr, 5)->arr), 0);
    RValue_Release(&array);

    // isnullish of a null pointer, of undefined and of real 0.
    RValue null;
    RValue_InitUndefined(&null);
    null.ptr = nullptr;
    null.kind = VALUE_PTR;
    RValue undefined;
    RValue_InitUndefined(&undefined);
    TestUnit nullish("push.v " + Ref(m_argument0) + " imm=-15\nisnullish\nconv.i.v\nret.v\n");
    for (const auto& [value, expected] : {std::pair{null, 1.0}, std::pair{undefined, 1.0}, std::pair{Real(0), 0.0}}) {
        RValue result = Real(-1);
        RValue argument = value;
        nullish.Run(&result, 1, &argument);
        EXPECT_EQ(result.real, expected);
    }
}

// A multi-dimensional write moves the array-access register, not the frame's
// owner token: a later element write to an array the frame shares still
// writes in place, and the caller holding it sees the write.
TEST_F(WithAndBranches, AMultiDimensionalWriteLeavesTheFramesOwnerToken)
{
    OVObjectBase* self = Struct(0);
    g_CurrentArrayOwner = reinterpret_cast<uint64_t>(self);
    RValue shared;
    RValue_InitUndefined(&shared);
    Array_ElementForWrite(&shared, 0);
    RValue grid;
    RValue_InitUndefined(&grid);
    Array_ElementForWrite(&grid, 0);
    g_CurrentArrayOwner = 0;
    RValue args[2] = {shared, grid};
    const std::string indexedArgument0 = std::to_string(0x20000000u | static_cast<uint32_t>(m_argument0));
    for (const char* between : {"", "savearef\nrestorearef\n"}) {
        SCOPED_TRACE(between);
        RValue_AssignReal(RefArray_Element(shared.arr, 0), 0);
        // grid[0][0] = 1 as compiled code writes it, then shared[0] = 5.
        TestUnit unit(std::string("push.d 1\nconv.d.v\npush.v ") + Ref(m_argument0 + 1) +
                      " imm=-15\npush.i 0\npushac\npush.i 0\npopaf\n" + between + "push.d 5\nconv.d.v\npush.i 0\npop.v.v " +
                      indexedArgument0 + " imm=-15\nexit.i\n");
        VM_ExecCode(unit.code.get(), self, self, nullptr, nullptr, 2, args);
        EXPECT_EQ(RefArray_Element(shared.arr, 0)->real, 5.0);
        ASSERT_EQ(RValue_Kind(RefArray_Element(grid.arr, 0)), VALUE_ARRAY);
        EXPECT_EQ(RefArray_Element(RefArray_Element(grid.arr, 0)->arr, 0)->real, 1.0);
    }
    RValue_Release(&shared);
    RValue_Release(&grid);
}

}  // namespace vm_with_test
