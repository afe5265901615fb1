// Debug references made with ref_create: their names, reading and writing
// through them, a destroyed instance, and a key that moves a reference.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/array/array_access.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/debug/debug_refs.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/lang/type_builtins.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace debug_refs_test {

// Exercises references that ref_create makes to a variable of a struct or instance, to an array
// element or to a struct member. The fixture loads a one-room, one-object game and keeps a struct
// whose members serve as targets. Tests make handles with Ref, and the helpers turn a handle back
// into its DbgRef to check its name or to read and write through it. Several tests then change the
// target behind the handle, because a reference resolves again at each access.
constexpr uint32_t kMemberFlags = 7;
// A list whose single entry is null, shared by both row lists of the link record.
OVCVarRow* g_noRows[] = {nullptr};

class DebugRefs : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        // The global points into the fixture itself, so m_record has to live as long as anything
        // that reads the link record.
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        game.header.roomOrder = {0};
        // Room 0 and obj_holder, object 0, are all the game holds; the instance test creates its
        // instances from that object index.
        game.rooms.resize(1, gamedata::RoomDescription{});
        gamedata::ObjectDescription holder;
        holder.name = "obj_holder";
        game.objects = {holder};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        m_room = std::make_unique<CRoom>();
        // m_room keeps ownership; the global only borrows the pointer.
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        RValue_SetNewStruct(m_struct.get());
    }

    void TearDown() override
    {
        // References go first, while the struct, the instances and the room they were made from
        // still exist.
        DbgRef_FreeAll();
        m_struct = qwl::Value();
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        Object_FreeEventLists();
        test_support::ReleaseGame();
    }

    qwl::Value Ref(std::vector<test_support::BuiltinArg> args) { return Call("ref_create", std::move(args)); }

    // The two checks report a wrong handle but don't stop the test, so the lookup still runs and
    // callers must be ready for null. The caller doesn't own the result.
    static const DbgRef* Of(const qwl::Value& handle)
    {
        EXPECT_EQ(RValue_Kind(handle.get()), VALUE_REF);
        EXPECT_EQ(RValue_RefType(handle.get()), REFTYPE_DBGREF);
        return DbgRef_Find(RValue_RefIndex(handle.get()));
    }

    static std::string NameOf(const qwl::Value& handle)
    {
        const DbgRef* ref = Of(handle);
        return ref != nullptr ? ref->name : "<none>";
    }

    // The value read through the reference; -1 when it does not resolve.
    static double Read(const qwl::Value& handle)
    {
        qwl::Value value;
        // Empties the holder before its raw slot is passed on to be filled.
        RValue_Release(value.get());
        if (!DbgRef_Get(Of(handle), value.get())) return -1.0;
        return RValue_ToReal(value.get());
    }

    // Returns whether the write resolved; false is an expected outcome in several tests, not an
    // error.
    static bool Write(const qwl::Value& handle, double number)
    {
        RValue value;
        RValue_InitReal(&value, number);
        return DbgRef_Set(Of(handle), &value);
    }

    void SetMember(OVObjectBase* object, const char* name, double number)
    {
        OVObjectBase_SetMemberReal(object, name, number, kMemberFlags);
    }

    OVObjectBase* Struct() { return m_struct->obj; }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
    qwl::Value m_struct;
};

TEST_F(DebugRefs, NamesJoinParentIndexAndKeyWithAnAtSign)
{
    SetMember(Struct(), "r", 1);
    SetMember(Struct(), "k", 0);
    const qwl::Value r = Ref({m_struct, qwl::Value("r")});
    const qwl::Value k = Ref({m_struct, qwl::Value("k")});
    // With a reference as parent, a third argument takes the place of the second as key: {r, 1, 3}
    // gives "r@3", and {r, 1, -1} gives plain "r" because -1 means no key. With a struct as
    // parent, the second argument names the variable and the third is the key. A key that is
    // itself a reference adds its name, not its current value, hence "r@k" although k holds 0.
    const struct {
        qwl::Value made;
        const char* name;
    } cases[] = {
        {r, "r"},
        {Ref({r, 2}), "r@2"},
        {Ref({r, k}), "r@k"},
        {Ref({r, 1, 3}), "r@3"},
        {Ref({r, 1, -1}), "r"},
        {Ref({r, qwl::Value("x"), 4}), "r@4"},
        {Ref({m_struct, qwl::Value("r"), 5}), "r@5"},
        {Ref({m_struct, qwl::Value("r"), k}), "r@k"},
    };
    for (const auto& each : cases) EXPECT_EQ(NameOf(each.made), each.name);
    EXPECT_TRUE(Ref_IsValid(REFTYPE_DBGREF, RValue_RefIndex(r.get())));
    // Valid indices stop below the count, so the count itself is the first one refused.
    EXPECT_FALSE(Ref_IsValid(REFTYPE_DBGREF, Debug_RefCount()));
}

TEST_F(DebugRefs, RefusesOtherHandlesAndMissingTargets)
{
    SetMember(Struct(), "r", 1);
    const qwl::Value r = Ref({m_struct, qwl::Value("r")});
    // A sprite handle is also a VALUE_REF, so only its reference type tells it apart from a debug
    // reference.
    RValue sprite;
    RValue_InitRefTyped(&sprite, REFTYPE_SPRITE, 0);
    EXPECT_EQ(ErrorOf("ref_create", {sprite, qwl::Value("r")}), "argument 0 invalid handle, expecting dbgref got sprite");
    EXPECT_EQ(ErrorOf("ref_create", {r, sprite}), "argument 1 invalid handle, expecting dbgref got sprite");
    // A target of -4 and a struct given without a variable name both end in the same general
    // error.
    EXPECT_EQ(ErrorOf("ref_create", {-4, qwl::Value("r")}), "Unable to create a ref");
    EXPECT_EQ(ErrorOf("ref_create", {m_struct}), "Unable to create a ref");
}

TEST_F(DebugRefs, RootStopsResolvingOnceItsInstanceIsDestroyed)
{
    CInstance* first = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    SetMember(first, "hp", 5);
    // The root is given by instance id, not by object pointer.
    const qwl::Value hp = Ref({static_cast<double>(first->i_id), qwl::Value("hp")});
    EXPECT_EQ(NameOf(hp), "hp");
    EXPECT_EQ(Read(hp), 5.0);
    EXPECT_TRUE(Write(hp, 7));
    EXPECT_EQ(OVObjectBase_FindMember(first, "hp")->real, 7.0);

    test_support::CallBuiltin("instance_destroy", first, {});
    // The reference is dead as soon as the instance is destroyed, before the room removes it.
    EXPECT_EQ(Read(hp), -1.0);
    EXPECT_FALSE(Write(hp, 9));
    m_room->RemoveDeadInstances();
    // A new instance of the same object with a variable of the same name must not be picked up by
    // the old reference: its 11 has to survive the write of 9.
    CInstance* second = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    SetMember(second, "hp", 11);
    EXPECT_EQ(Read(hp), -1.0);
    EXPECT_FALSE(Write(hp, 9));
    EXPECT_EQ(OVObjectBase_FindMember(second, "hp")->real, 11.0);
}

TEST_F(DebugRefs, KeyedReferenceFollowsItsKeyIntoTheLiveArray)
{
    qwl::Value array = Call("array_create", {3, 0});
    // Fills the array with 10, 20 and 30.
    for (int32_t i = 0; i < 3; ++i) {
        RValue element;
        RValue_InitReal(&element, 10.0 * (i + 1));
        Array_SetElement(array->arr, &element, nullptr, i);
    }
    OVObjectBase_SetMemberValue(Struct(), "arr", array.get(), kMemberFlags);
    SetMember(Struct(), "i", 0);
    const qwl::Value arr = Ref({m_struct, qwl::Value("arr")});
    const qwl::Value i = Ref({m_struct, qwl::Value("i")});
    // Three ways to reach an element: an array reference keyed by i, a root that carries i as its
    // own key, and a fixed index of 1.
    const qwl::Value element = Ref({arr, i});
    const qwl::Value rootKeyed = Ref({m_struct, qwl::Value("arr"), i});
    const qwl::Value second = Ref({arr, 1});
    EXPECT_EQ(Read(element), 10.0);
    EXPECT_EQ(Read(rootKeyed), 10.0);
    EXPECT_EQ(Read(second), 20.0);

    // Only i changes, yet both keyed references move from element 0 to element 2, because the key
    // is read at each access.
    SetMember(Struct(), "i", 2);
    EXPECT_EQ(Read(element), 30.0);
    EXPECT_EQ(Read(rootKeyed), 30.0);
    EXPECT_TRUE(Write(element, 99));
    // Looks at the array the struct holds now, which shows the write didn't land in a copy.
    EXPECT_EQ(RValue_ToReal(&OVObjectBase_FindMember(Struct(), "arr")->arr->m_pItems[2]), 99.0);

    // A key past the end and a parent that is no array do not resolve.
    SetMember(Struct(), "i", 7);
    EXPECT_EQ(Read(element), -1.0);
    SetMember(Struct(), "arr", 4);
    EXPECT_EQ(Read(second), -1.0);
    EXPECT_FALSE(Write(second, 1));

    // A root whose key does not resolve reads its variable whole, and writes
    // nothing rather than replace the whole variable.
    SetMember(Struct(), "n", 5);
    // The key is the reference to arr[1], and arr now holds 4, so the key can't resolve. The name
    // is still built in full, since it joins names and not values.
    const qwl::Value unresolved = Ref({m_struct, qwl::Value("n"), second});
    EXPECT_EQ(NameOf(unresolved), "n@arr@1");
    EXPECT_EQ(Read(unresolved), 5.0);
    EXPECT_FALSE(Write(unresolved, 6));
    EXPECT_EQ(OVObjectBase_FindMember(Struct(), "n")->real, 5.0);
}

TEST_F(DebugRefs, MemberOfAStructHeldInAVariable)
{
    qwl::Value inner;
    RValue_SetNewStruct(inner.get());
    SetMember(inner->obj, "x", 3);
    OVObjectBase_SetMemberValue(Struct(), "inner", inner.get(), kMemberFlags);
    // The outer reference has a parent and a member name instead of an index. That member name
    // doesn't show in the reference's name, which stays "inner", but reads and writes do reach x.
    const qwl::Value x = Ref({Ref({m_struct, qwl::Value("inner")}), qwl::Value("x")});
    EXPECT_EQ(NameOf(x), "inner");
    EXPECT_EQ(Read(x), 3.0);
    EXPECT_TRUE(Write(x, 4));
    EXPECT_EQ(OVObjectBase_FindMember(inner->obj, "x")->real, 4.0);
}

}  // namespace debug_refs_test
