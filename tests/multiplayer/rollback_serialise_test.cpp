// The instance section of rollback states, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/random.h"
#include "runner/core/variable_names.h"
#include "runner/multiplayer/rollback_bytes.h"
#include "runner/multiplayer/rollback_serialise.h"
#include "tests/multiplayer/rollback_state_fixture.h"

namespace rollback_state_test {
namespace {

// Compares saved instance data with expected bytes that the tests build by hand with
// RollbackBytes. Variables writes one instance's variables through a fresh write context, so the
// numbering of shared structs starts at 0 in each call, while other tests write whole instance
// records or save a complete state with Save. The order and width of the fields are part of what
// is tested, so a change to the format has to be made in these expectations as well.
class RollbackSerialise : public RollbackStateTest {
protected:
    // The variable section of the instance, written with the instance as the only one listed.
    static std::vector<uint8_t> Variables(CInstance* instance)
    {
        RollbackWriteContext context({instance});
        RollbackBytes out;
        int32_t count = 0;
        EXPECT_TRUE(RollbackState_WriteVariables(&context, &out, instance, instance, &count));
        return out.Bytes();
    }
    static int32_t Id(const char* name) { return Variable_ResolveName(name); }
};

// Covers three shapes that would be duplicated or never end if written out in full: a shared
// struct, a struct holding itself and an instance holding itself.
TEST_F(RollbackSerialise, SharedAndSelfReferringDataIsWrittenOnceThenByNumber)
{
    // One struct in two variables: a first occurrence, then a back-reference to the same number.
    CInstance* holder = Make();
    const RValue shared = NewStruct();
    Set(holder, "first", shared);
    Set(holder, "second", shared);
    // Variables are written in the order of their ids, not in the order they were set. The ids
    // depend on which names were resolved earlier, so the expected order is worked out here.
    const bool firstIsLower = Id("first") < Id("second");
    RollbackBytes expected;
    for (const char* name : firstIsLower ? std::vector{"first", "second"} : std::vector{"second", "first"}) {
        expected.Text(name);
        expected.U32(VALUE_OBJECT);
        expected.S32(0);  // not null
        expected.S32(OBJECT_KIND_STRUCT);
        // The name written first carries the number 0 and the struct's contents; the other one
        // carries the number alone.
        if (std::string(name) == (firstIsLower ? "first" : "second")) {
            expected.U8(ROLLBACK_REF_FIRST);
            expected.S32(0);
            expected.S32(0);  // no variables of its own
        } else {
            expected.U8(ROLLBACK_REF_AGAIN);
            expected.S32(0);
        }
    }
    EXPECT_EQ(Variables(holder), expected.Bytes());

    // A struct that holds itself ends in a back-reference.
    CInstance* cyclic = Make();
    const RValue loop = NewStruct();
    Set(loop.obj, "me", loop);
    Set(cyclic, "loop", loop);
    RollbackBytes cycle;
    cycle.Text("loop");
    cycle.U32(VALUE_OBJECT);
    cycle.S32(0);
    cycle.S32(OBJECT_KIND_STRUCT);
    cycle.U8(ROLLBACK_REF_FIRST);
    cycle.S32(0);
    cycle.S32(1);
    cycle.Text("me");
    cycle.U32(VALUE_OBJECT);
    cycle.S32(0);
    cycle.S32(OBJECT_KIND_STRUCT);
    // The inner occurrence repeats the number 0, which ends the recursion.
    cycle.U8(ROLLBACK_REF_AGAIN);
    cycle.S32(0);
    EXPECT_EQ(Variables(cyclic), cycle.Bytes());

    // An instance holding itself: object kind 1, id -1, its object index.
    CInstance* self = Make();
    Set(self, "me", Object(self));
    RollbackBytes itself;
    itself.Text("me");
    itself.U32(VALUE_OBJECT);
    itself.S32(0);
    itself.S32(OBJECT_KIND_INSTANCE);
    itself.S32(-1);
    itself.S32(OBJ_MANAGED);
    EXPECT_EQ(Variables(self), itself.Bytes());
}

// Equal contents must give equal bytes whatever the order of setting, or two matching states would
// seem to differ.
TEST_F(RollbackSerialise, VariablesSetInAnotherOrderGiveTheSameRecord)
{
    CInstance* forwards = Make();
    CInstance* backwards = Make();
    const std::vector<std::string> names = {"v_a", "v_b", "v_c", "v_d", "v_e", "v_f", "v_g", "v_h", "v_i", "v_j"};
    for (size_t i = 0; i < names.size(); ++i) {
        Set(forwards, names[i].c_str(), Real(static_cast<double>(i)));
        // Runs from the other end: with i = 0, forwards gets v_a = 0 while backwards gets v_j = 9.
        const size_t j = names.size() - 1 - i;
        Set(backwards, names[j].c_str(), Real(static_cast<double>(j)));
    }
    RollbackWriteContext context({forwards, backwards});
    RollbackBytes a;
    RollbackBytes b;
    ASSERT_TRUE(RollbackState_WriteInstance(&context, &a, forwards));
    ASSERT_TRUE(RollbackState_WriteInstance(&context, &b, backwards));
    // These are two instances with ids of their own, so equal records also show that the id is not
    // part of the record.
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

// First the bytes of a state without managed instances, then what becomes of a reference to an
// instance that is about to be destroyed.
TEST_F(RollbackSerialise, OnlyLiveManagedInstancesAreListedAndReferencesToOthersBecomeUndefined)
{
    // No managed instance: frame, room, s32 0, no input bytes, the random state; the list is u32 0.
    Make(OBJ_PLAIN);
    g_RollbackGame.currentFrame = 7;
    g_CurrentRoomIndex = 3;
    Random_Seed(1234);
    Saved empty = Save();
    RollbackBytes expected;
    expected.U64(7);
    expected.S32(3);
    expected.S32(0);
    RandomSnapshot random;
    // Taken after the save, so the comparison also shows that saving does not advance the random
    // stream.
    Random_GetState(&random);
    expected.Raw(&random, sizeof random);
    EXPECT_EQ(empty.state, expected.Bytes());
    EXPECT_EQ(empty.ids, std::vector<uint32_t>{0});

    // A reference to an instance waiting for its rollback destroy is not kept.
    CInstance* holder = Make();
    CInstance* leaving = Make();
    // Set by hand, so the instance still exists in the room and can be found, yet must be treated
    // as gone.
    leaving->m_Instflags |= INSTANCE_DESTRUCTION_PENDING;
    RValue reference;
    RValue_InitRefTyped(&reference, REFTYPE_INSTANCE, leaving->i_id);
    Set(holder, "target", reference);
    RollbackBytes undefinedTarget;
    undefinedTarget.Text("target");
    // An undefined value is its kind alone, with nothing after it.
    undefinedTarget.S32(VALUE_UNDEFINED);
    RollbackWriteContext context({holder});
    RollbackBytes written;
    int32_t count = 0;
    ASSERT_TRUE(RollbackState_WriteVariables(&context, &written, holder, holder, &count));
    EXPECT_EQ(written.Bytes(), undefinedTarget.Bytes());
    Saved one = Save();
    // The list starts with its count: one instance, then the id of holder. The leaving instance is
    // left out.
    EXPECT_EQ(one.ids, (std::vector<uint32_t>{1, static_cast<uint32_t>(holder->i_id)}));
}

// The same failure is seen in both error modes: as an exception with its message, then as a false
// result.
TEST_F(RollbackSerialise, AValueThatCannotBeWrittenFailsTheSave)
{
    CInstance* holder = Make();
    RValue iterator{};
    iterator.kind = VALUE_ITERATOR;
    Set(holder, "it", iterator);
    EXPECT_EQ(ErrorOf([] {
                  std::vector<uint8_t> state;
                  std::vector<uint32_t> ids;
                  int32_t bytes = 0, count = 0;
                  RollbackGame_SaveState(&state, &ids, &bytes, &count);
              }),
              "Can't serialize RValue with kind=14 (iterator).");
    // From here to the end of the test the error does not throw, so the return value can be
    // checked.
    ErrorSuppressScope suppressed;
    std::vector<uint8_t> state;
    std::vector<uint32_t> ids;
    int32_t bytes = 0, count = 0;
    EXPECT_FALSE(RollbackGame_SaveState(&state, &ids, &bytes, &count));
}

}  // namespace
}  // namespace rollback_state_test
