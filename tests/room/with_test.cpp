/*
 * Checks which instances a with statement visits for each kind of target, and that self and other
 * are put back afterwards. Most tests go through the fixture's Visit, which drives a WithLoop as
 * compiled code would and returns the selves seen by the body. The last test works on the
 * underlying WithIterator directly. The tests share a small family of objects and a fresh room,
 * and instances are hidden from loops by setting their flags by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/room/with.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace with_test {

// The values double as object indexes in the loaded game, because SetUp stores each description at
// its own position.
enum TestObject : int32_t { PARENT, CHILD, GRANDCHILD, OTHER, OBJECT_COUNT };

class With : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        game.objects.resize(OBJECT_COUNT);
        const char* names[] = {"obj_parent", "obj_child", "obj_grandchild", "obj_other"};
        // -1 means no parent. GRANDCHILD descends from CHILD and CHILD from PARENT, while OTHER
        // stands outside the family.
        const int32_t parents[] = {-1, PARENT, CHILD, -1};
        for (int32_t i = 0; i < OBJECT_COUNT; ++i) {
            gamedata::ObjectDescription object;
            object.name = names[i];
            object.parent = parents[i];
            game.objects[static_cast<size_t>(i)] = object;
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    void TearDown() override
    {
        // The room is freed before the game data its instances were created from.
        test_support::FreeRoomAndInstances(m_room);
        GameData_Release();
    }

    CInstance* Create(int32_t object) { return m_room->CreateInstanceAtDepth(0, 0, 0, object); }

    // Runs a with statement the way compiled code does and lists the selves the body saw.
    std::vector<CInstance*> Visit(const RValue& target, CInstance* self, CInstance* other,
                                  std::vector<CInstance*>* others = nullptr)
    {
        // self and other are this function's own copies, and the loop overwrites them on each
        // step. The body therefore reads the current instance straight from these variables.
        std::vector<CInstance*> seen;
        CInstance* const startSelf = self;
        CInstance* const startOther = other;
        {
            // The inner block ends the loop object's life before the checks below, since its
            // destructor is what restores self and other.
            qwl::WithLoop with(self, other, target);
            // A do loop runs its body before testing, so an empty target has to be caught by Runs
            // first. Next then moves self on and reports whether another instance is left.
            if (with.Runs()) do {
                    seen.push_back(self);
                    if (others != nullptr) others->push_back(other);
                } while (with.Next());
        }
        EXPECT_EQ(self, startSelf);
        EXPECT_EQ(other, startOther);
        return seen;
    }

    std::unique_ptr<CRoom> m_room;
};

RValue Number(double n)
{
    RValue value;
    RValue_InitReal(&value, n);
    return value;
}

TEST_F(With, AnObjectIndexVisitsItsInstancesAndItsDescendantsOnce)
{
    CInstance* parent = Create(PARENT);
    CInstance* child = Create(CHILD);
    CInstance* grandchild = Create(GRANDCHILD);
    CInstance* other = Create(OTHER);
    CInstance* dead = Create(CHILD);
    // Only flagged, so it is still among the CHILD instances when the loop collects them and has
    // to be passed over.
    dead->m_Instflags |= INSTANCE_DESTROYED;

    auto seen = Visit(Number(PARENT), other, nullptr);
    // Parent, child and grandchild. Asking for PARENT takes in the whole family, but not OTHER or
    // the destroyed child.
    EXPECT_EQ(seen.size(), 3u);
    for (CInstance* instance : {parent, child, grandchild})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), instance), 1) << instance->i_id;

    EXPECT_EQ(Visit(Number(GRANDCHILD), parent, nullptr), std::vector<CInstance*>{grandchild});

    // Changed to the parent object this step, before the list update moved it.
    Instance_ChangeObject(other, CHILD);
    seen = Visit(Number(PARENT), parent, nullptr);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), other), 1);
    // The three from before plus the changed instance, which is now a CHILD and so is reached
    // through PARENT.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(With, EveryTargetForm)
{
    CInstance* a = Create(PARENT);
    CInstance* b = Create(OTHER);
    CInstance* c = Create(OTHER);
    std::vector<CInstance*> others;

    // -1 is self and -2 is other. In both cases the body runs once and sees the old self as its
    // other.
    EXPECT_EQ(Visit(Number(-1), a, b, &others), std::vector<CInstance*>{a});
    EXPECT_EQ(others, std::vector<CInstance*>{a});  // other becomes the old self
    others.clear();
    EXPECT_EQ(Visit(Number(-2), a, b, &others), std::vector<CInstance*>{b});
    EXPECT_EQ(others, std::vector<CInstance*>{a});

    // All: the room's active list, last instance first.
    EXPECT_EQ(Visit(Number(-3), a, b), (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(Visit(Number(c->i_id), a, b), std::vector<CInstance*>{c});

    RValue undefinedValue;
    RValue_InitUndefined(&undefinedValue);
    // None of these may run the body: undefined, several negative numbers with no instances to
    // offer, and a positive number that matches no id.
    for (const RValue& nothing :
         {undefinedValue, Number(-4), Number(-5), Number(-7), Number(-8), Number(-9), Number(-100), Number(555555)})
        EXPECT_TRUE(Visit(nothing, a, b).empty()) << RValue_Kind(&nothing) << " " << nothing.real;

    qwl::Value digits(static_cast<const char*>("3"));  // a string holding a number is that number
    // The text "3" becomes object index 3, which is OTHER, so both of its instances are visited,
    // the later one first.
    EXPECT_EQ(Visit(*digits, a, b), (std::vector<CInstance*>{c, b}));

    RValue structValue;
    RValue_SetNewStruct(&structValue);
    const auto seen = Visit(structValue, a, b);
    ASSERT_EQ(seen.size(), 1u);
    // A struct target runs the body once with the struct itself in the place of self, hence the
    // cast before comparing.
    EXPECT_EQ(reinterpret_cast<OVObjectBase*>(seen[0]), structValue.obj);
    OVObjectBase_Free(structValue.obj, false);

    c->m_Instflags |= INSTANCE_DESTROYED;
    EXPECT_TRUE(Visit(Number(c->i_id), a, b).empty());
    // With c already destroyed, deactivating a and b leaves nobody for "all" to visit.
    a->m_Instflags |= INSTANCE_DEACTIVATED;
    b->m_Instflags |= INSTANCE_DEACTIVATED;
    EXPECT_TRUE(Visit(Number(-3), a, b).empty());
}

TEST_F(With, SelfAndOtherComeBackWhenTheBodyThrows)
{
    CInstance* a = Create(PARENT);
    CInstance* b = Create(OTHER);
    CInstance* self = a;
    CInstance* other = nullptr;
    // Makes Error_Show throw a C++ exception, which lets the test leave the body halfway through.
    g_ErrorsThrow = true;
    try {
        // Declared inside the try block, so unwinding destroys it, and self and other are restored
        // before the handler is entered.
        qwl::WithLoop with(self, other, Number(OTHER));
        ASSERT_TRUE(with.Runs());
        EXPECT_EQ(self, b);
        Error_Show("thrown from the body");
    } catch (OVQWLException& exception) {
        // The exception carries a value, and whoever catches it has to release that value.
        RValue_Release(&exception.value);
    }
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, nullptr);

    // Something that names no instance is reported, and the body does not run.
    RValue pointer{};
    pointer.kind = VALUE_PTR;
    try {
        qwl::WithLoop with(self, other, pointer);
        // Reached only if the constructor accepted the bad target without throwing.
        ADD_FAILURE() << "no report";
    } catch (OVQWLException& exception) {
        EXPECT_STREQ(OVQWLException_GetMessage(exception), "invalid with reference");
        RValue_Release(&exception.value);
    }
    // The flag is global, so it is switched off again. With errors suppressed instead, the same
    // target must simply give a loop that does not run.
    g_ErrorsThrow = false;
    ErrorSuppressScope suppressed;
    EXPECT_TRUE(Visit(pointer, a, nullptr).empty());
}

TEST_F(With, FreeingTheIteratorDropsItsListAndLeavesSelfAsItIs)
{
    Create(OTHER);
    Create(OTHER);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    WithIterator iterator;
    const RValue target = Number(OTHER);
    // The return value is the number of instances to visit. Self is already set to the first of
    // them when the call returns.
    ASSERT_EQ(With_Begin(&iterator, &self, &other, &target), 2);
    ASSERT_NE(iterator.list, nullptr);
    CInstance* const running = self;
    // Freeing drops the list and cursor but does not restore anything, so self still points at the
    // instance being run. With_End below is what puts back the null it had at the start.
    WithIterator_Free(&iterator);
    EXPECT_EQ(iterator.list, nullptr);
    EXPECT_EQ(iterator.cursor, nullptr);
    EXPECT_EQ(self, running);
    With_End(&iterator, &self, &other);  // a freed iterator can still end its loop
    EXPECT_EQ(self, nullptr);
}

}  // namespace with_test
