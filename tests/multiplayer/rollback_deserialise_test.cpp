// Rollback states read back into the live game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/multiplayer/rollback_bytes.h"
#include "runner/multiplayer/rollback_deserialise.h"
#include "runner/multiplayer/rollback_serialise.h"
#include "tests/multiplayer/rollback_state_fixture.h"

namespace rollback_state_test {
namespace {

using RollbackDeserialise = RollbackStateTest;

RValue NewArray(std::initializer_list<double> items)
{
    RValue value;
    value.arr = Array_Create();
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    int32_t i = 0;
    for (const double item : items) {
        Array_GrowToInclude(value.arr, i);
        RValue_InitReal(&value.arr->m_pItems[i++], item);
    }
    return value;
}

TEST_F(RollbackDeserialise, LoadingRestoresTheSavedInstancesInPlaceWithTheirSharingAndReferenceTypes)
{
    CInstance* a = Make();
    CInstance* b = Make();
    a->i_x = 12.5f;
    const RValue shared = NewStruct();
    Set(shared.obj, "hp", Real(3));
    Set(a, "s1", shared);
    Set(a, "s2", shared);
    RValue list = NewArray({1, 2, 3});
    Set(a, "l1", list);
    Set(a, "l2", list);
    RValue_Release(&list);
    RValue text;
    RValue_InitString(&text, "text");
    Set(a, "name", text);
    RValue_Release(&text);
    RValue sprite;
    RValue_InitRefTyped(&sprite, REFTYPE_SPRITE, 3);
    Set(a, "spr", sprite);
    RValue other;
    RValue_InitRefTyped(&other, REFTYPE_INSTANCE, b->i_id);
    Set(a, "other", other);
    Set(a, "me", Object(a));
    Set(b, "hp", Real(5));
    const int32_t idA = a->i_id;
    const int32_t idB = b->i_id;
    const Saved saved = Save();

    // What happens after the saved frame.
    a->i_x = 99.0f;
    Set(a, "s1", NewStruct());
    Set(b, "hp", Real(9));
    RValue changed;
    RValue_InitString(&changed, "changed");
    Set(a, "name", changed);
    RValue_Release(&changed);

    ASSERT_TRUE(Load(saved));
    // The same objects and ids, their saved fields and variables.
    ASSERT_EQ(Instance_FindById(idA), a);
    ASSERT_EQ(Instance_FindById(idB), b);
    EXPECT_EQ(a->i_x, 12.5f);
    EXPECT_EQ(Get(b, "hp")->real, 5.0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(Get(a, "name")), "text");
    // One struct and one array again, each shared by its two variables.
    ASSERT_EQ(RValue_Kind(Get(a, "s1")), VALUE_OBJECT);
    EXPECT_EQ(Get(a, "s1")->obj, Get(a, "s2")->obj);
    EXPECT_EQ(Get(Get(a, "s1")->obj, "hp")->real, 3.0);
    ASSERT_EQ(RValue_Kind(Get(a, "l1")), VALUE_ARRAY);
    EXPECT_EQ(Get(a, "l1")->arr, Get(a, "l2")->arr);
    EXPECT_EQ(Get(a, "l1")->arr->m_length, 3);
    // A sprite reference stays a sprite reference; an instance one keeps its instance.
    EXPECT_EQ(RValue_RefType(Get(a, "spr")), static_cast<uint32_t>(REFTYPE_SPRITE));
    EXPECT_EQ(RValue_RefIndex(Get(a, "spr")), 3);
    EXPECT_EQ(RValue_RefType(Get(a, "other")), static_cast<uint32_t>(REFTYPE_INSTANCE));
    EXPECT_EQ(RValue_RefIndex(Get(a, "other")), idB);
    EXPECT_EQ(Get(a, "me")->obj, a);

    EXPECT_EQ(Save().state, saved.state);
}

TEST_F(RollbackDeserialise, InstancesMadeLaterGoThoseRollbackDestroyedReturnAndVanishedOnesAreMadeAgain)
{
    Make(OBJ_PLAIN);  // keeps the layer alive
    CInstance* vanished = Make();
    CInstance* revived = Make();
    Set(revived, "friend", Object(vanished));
    const int32_t vanishedId = vanished->i_id;
    g_RollbackGame.currentFrame = 4;
    const Saved saved = Save();

    CInstance* later = Make();
    // Destroyed while the session runs: kept, marked, and (here) off its layer.
    g_RollbackActive = true;
    Run_SetCurrentFrame(5);
    Instance_Destroy(revived, revived, revived->i_id, true, false);
    g_RollbackActive = false;
    ASSERT_NE(revived->m_Instflags & INSTANCE_DESTRUCTION_PENDING, 0u);
    const int32_t layerId = revived->m_layerId;
    Layer_RemoveInstance(m_room.get(), revived);
    revived->m_layerId = layerId;  // its element is gone; the instance still names its layer
    ASSERT_EQ(revived->m_Instflags & INSTANCE_ON_LAYER, 0u);
    // Gone from the game altogether.
    m_room->RemoveInstance(vanished, true, true, false);
    GC_ForgetObject(vanished);
    vanished->PreFree();
    OVObjectBase_Free(vanished, false);
    g_cleanUps = 0;

    const std::string message = ErrorOf([&] { Load(saved); });
    EXPECT_EQ(message, "Couldn't find instance " + std::to_string(vanishedId) +
                           " of object 1 (obj_managed) referenced in rollback data.");
    // Made after the saved frame: destroyed with its Clean Up event.
    EXPECT_NE(later->m_Instflags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(g_cleanUps, 1);
    // Back, unmarked and on its layer again.
    EXPECT_EQ(revived->m_Instflags & INSTANCE_DEAD_MASK, 0u);
    EXPECT_NE(revived->m_Instflags & INSTANCE_ON_LAYER, 0u);
    EXPECT_EQ(revived->m_layerId, layerId);
    // The vanished one is made again under a new id, of its saved object.
    std::vector<CInstance*> managed;
    RollbackState_CollectManaged(&managed);
    ASSERT_EQ(managed.size(), 2u);
    CInstance* remade = managed[0] == revived ? managed[1] : managed[0];
    EXPECT_NE(remade->i_id, vanishedId);
    EXPECT_EQ(remade->i_objectindex, OBJ_MANAGED);
}

TEST_F(RollbackDeserialise, ContentsOfAnObjectKindThatCannotBeMadeAreSkipped)
{
    // A struct whose first variable holds an object of a kind the reader cannot make.
    RollbackBytes bytes;
    bytes.U32(VALUE_OBJECT);
    bytes.S32(0);
    bytes.S32(OBJECT_KIND_STRUCT);
    bytes.U8(ROLLBACK_REF_FIRST);
    bytes.S32(0);
    bytes.S32(2);
    bytes.Text("odd");
    bytes.U32(VALUE_OBJECT);
    bytes.S32(0);
    bytes.S32(OBJECT_KIND_NINESLICE);
    bytes.U8(ROLLBACK_REF_FIRST);
    bytes.S32(1);
    bytes.S32(1);
    bytes.Text("inside");
    bytes.U32(VALUE_REAL);
    bytes.F64(1.0);
    bytes.Text("after");
    bytes.U32(VALUE_REAL);
    bytes.F64(2.0);

    EXPECT_EQ(ErrorOf([&] {
                  RollbackReader in(bytes.Bytes().data(), bytes.Size());
                  RollbackReadContext context({});
                  RValue value;
                  RollbackState_ReadValue(&context, &in, nullptr, nullptr, &value);
              }),
              "No idea how to create OBJECT_KIND=20.");

    ErrorSuppressScope suppressed;
    RollbackReader in(bytes.Bytes().data(), bytes.Size());
    RollbackReadContext context({});
    RValue value;
    ASSERT_TRUE(RollbackState_ReadValue(&context, &in, nullptr, nullptr, &value));
    EXPECT_TRUE(g_ErrorPending);
    EXPECT_EQ(in.Left(), 0u);
    ASSERT_EQ(RValue_Kind(&value), VALUE_OBJECT);
    EXPECT_EQ(RValue_Kind(Get(value.obj, "odd")), VALUE_UNDEFINED);
    EXPECT_EQ(Get(value.obj, "after")->real, 2.0);
}

TEST_F(RollbackDeserialise, AReferenceToAnObjectNeverReadIsReported)
{
    // A struct whose variable refers again to RefID 7, which nothing recorded.
    RollbackBytes bytes;
    bytes.U32(VALUE_OBJECT);
    bytes.S32(0);
    bytes.S32(OBJECT_KIND_STRUCT);
    bytes.U8(ROLLBACK_REF_FIRST);
    bytes.S32(0);
    bytes.S32(2);
    bytes.Text("again");
    bytes.U32(VALUE_OBJECT);
    bytes.S32(0);
    bytes.S32(OBJECT_KIND_STRUCT);
    bytes.U8(ROLLBACK_REF_AGAIN);
    bytes.S32(7);
    bytes.Text("after");
    bytes.U32(VALUE_REAL);
    bytes.F64(2.0);

    EXPECT_EQ(ErrorOf([&] {
                  RollbackReader in(bytes.Bytes().data(), bytes.Size());
                  RollbackReadContext context({});
                  RValue value;
                  RollbackState_ReadValue(&context, &in, nullptr, nullptr, &value);
              }),
              "RefID 7 has no object (malformed input?).");

    // With errors suppressed the read goes on; the reference stays empty.
    ErrorSuppressScope suppressed;
    RollbackReader in(bytes.Bytes().data(), bytes.Size());
    RollbackReadContext context({});
    RValue value;
    ASSERT_TRUE(RollbackState_ReadValue(&context, &in, nullptr, nullptr, &value));
    EXPECT_TRUE(g_ErrorPending);
    EXPECT_EQ(in.Left(), 0u);
    EXPECT_EQ(RValue_Kind(Get(value.obj, "again")), VALUE_UNDEFINED);
    EXPECT_EQ(Get(value.obj, "after")->real, 2.0);
}

// A back-reference read as an object to a number first read for an array
// (and the other way round) takes what was recorded, as it is: an array
// record is never handed on as an object, nor an object as an array.
TEST_F(RollbackDeserialise, ABackReferenceOfTheOtherKindKeepsTheRecordedKind)
{
    const auto again = [](uint32_t kind, int32_t number) {
        RollbackBytes bytes;
        bytes.U32(kind);
        if (kind == VALUE_OBJECT) {
            bytes.S32(0);
            bytes.S32(OBJECT_KIND_STRUCT);
        }
        bytes.U8(ROLLBACK_REF_AGAIN);
        bytes.S32(number);
        return bytes.Bytes();
    };
    const struct {
        bool arrayFirst;
        uint32_t recorded;
    } cases[] = {{true, VALUE_ARRAY}, {false, VALUE_OBJECT}};
    for (const auto& c : cases) {
        CInstance* a = Make();
        RValue held = c.arrayFirst ? NewArray({4, 5}) : NewStruct();
        // "a1" comes first in the state and records the number; "a2" refers to it again.
        Set(a, "a1", held);
        Set(a, "a2", held);
        RValue_Release(&held);
        Saved saved = Save();
        const uint32_t written = c.arrayFirst ? VALUE_ARRAY : VALUE_OBJECT;
        const std::vector<uint8_t> from = again(written, 0);
        const std::vector<uint8_t> to = again(written == VALUE_ARRAY ? VALUE_OBJECT : VALUE_ARRAY, 0);
        const auto at = std::search(saved.state.begin(), saved.state.end(), from.begin(), from.end());
        ASSERT_NE(at, saved.state.end());
        const auto offset = at - saved.state.begin();
        saved.state.erase(saved.state.begin() + offset, saved.state.begin() + offset + std::ssize(from));
        saved.state.insert(saved.state.begin() + offset, to.begin(), to.end());

        ASSERT_TRUE(Load(saved)) << c.arrayFirst;
        const RValue* first = Get(a, "a1");
        const RValue* second = Get(a, "a2");
        ASSERT_EQ(RValue_Kind(first), c.recorded);
        EXPECT_EQ(RValue_Kind(second), c.recorded) << c.arrayFirst;
        EXPECT_EQ(second->v64, first->v64);
        // The collector walks what the load left.
        GC_CollectAll();
        Instance_Destroy(a, a, a->i_id, false, true);
    }
}

// An object record whose kind names an array makes an array, which has no
// members for the record's variables: they are read into nothing and the
// value is the array, never an array record taken for an object.
TEST_F(RollbackDeserialise, AnObjectRecordOfTheArrayKindGivesAnArrayAndDropsItsVariables)
{
    const auto header = [](int32_t objectKind) {
        RollbackBytes bytes;
        bytes.U32(VALUE_OBJECT);
        bytes.S32(0);
        bytes.S32(objectKind);
        bytes.U8(ROLLBACK_REF_FIRST);
        return bytes.Bytes();
    };
    for (const bool shared : {false, true}) {
        CInstance* a = Make();
        RValue held = NewStruct();
        Set(held.obj, "hp", Real(3));
        Set(held.obj, "mp", Real(4));
        Set(a, "s1", held);
        if (shared) Set(a, "s2", held);
        Set(a, "after", Real(2));
        RValue_Release(&held);
        Saved saved = Save();
        const std::vector<uint8_t> from = header(OBJECT_KIND_STRUCT);
        const std::vector<uint8_t> to = header(OBJECT_KIND_ARRAY);
        const auto at = std::search(saved.state.begin(), saved.state.end(), from.begin(), from.end());
        ASSERT_NE(at, saved.state.end());
        std::copy(to.begin(), to.end(), at);

        ASSERT_TRUE(Load(saved)) << shared;
        ASSERT_EQ(RValue_Kind(Get(a, "s1")), VALUE_ARRAY) << shared;
        EXPECT_EQ(Get(a, "s1")->arr->m_length, 0) << shared;
        if (shared) {
            ASSERT_EQ(RValue_Kind(Get(a, "s2")), VALUE_ARRAY);
            EXPECT_EQ(Get(a, "s2")->arr, Get(a, "s1")->arr);
        }
        EXPECT_EQ(Get(a, "after")->real, 2.0) << shared;
        GC_CollectAll();
        Instance_Destroy(a, a, a->i_id, false, true);
    }
}

TEST_F(RollbackDeserialise, TruncatedOrOutOfRangeInputIsRefused)
{
    CInstance* a = Make();
    Set(a, "list", NewArray({1, 2}));
    const Saved saved = Save();
    // Cut anywhere inside the instance section, the load fails and reads nothing outside the bytes.
    for (const size_t cut : {size_t{13}, size_t{20}, saved.state.size() - 80, saved.state.size() - 1}) {
        ErrorSuppressScope suppressed;
        EXPECT_FALSE(RollbackGame_LoadState(saved.state.data(), cut, saved.ids.data(),
                                            static_cast<int32_t>(saved.ids.size())))
            << cut;
    }
    // An instance reference whose list position is outside the saved list.
    RollbackBytes bytes;
    bytes.U32(VALUE_REF);
    bytes.S32(-1);
    bytes.U32(REFTYPE_INSTANCE);
    RollbackReader in(bytes.Bytes().data(), bytes.Size());
    RollbackReadContext context({123456});
    RValue value;
    EXPECT_EQ(ErrorOf([&] { RollbackState_ReadValue(&context, &in, nullptr, nullptr, &value); }),
              "Instance mapping is enabled but we tried to deserialise an out of range index. -1 is not in [0, 1].");
}

}  // namespace
}  // namespace rollback_state_test
