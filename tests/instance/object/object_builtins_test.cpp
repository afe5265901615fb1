/*
 * Drives the object built-ins by name through the built-in table, the route compiled code takes,
 * against a small game that is written and loaded afresh for each test. The fixture sets up the
 * link record, loads five object slots, registers the built-ins and then makes a room, and it
 * takes the room, table and game down in that order. Call passes arguments and returns the raw
 * result, Real also insists on a real number, and ErrorOf turns a reported error into text that
 * can be compared. The last test leaves the table aside and checks the prototype that plain
 * structs share.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_builtins.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace object_builtins_test {

using qwl::Value;

// GRAND <- PARENT <- CHILD by parent; slot 3 is a hole in the object chunk.
enum TestObject : int32_t { GRAND, PARENT, CHILD, HOLE, UNNAMED };
// What the getters answer for an absent sprite, mask or parent. It equals the -1 that an object
// without a parent stores.
constexpr double kNone = -1.0;

// Holds a single null entry. SetUp uses it for both varNames and builtinRefs, so the two pointers
// are not null and yet lead to no row.
OVCVarRow* g_noRows[] = {nullptr};

class ObjectBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        // The global points into the fixture object, so the record has to outlive the calls a test
        // makes.
        g_pLinkRecord = &m_record;

        // Each object sets only a few fields, which lets the getter test tell written values from
        // defaults and from values a parent holds. The std::nullopt entry is what makes slot 3 a
        // hole while still taking up an index.
        gamedata::GameDescription game;
        gamedata::ObjectDescription grand;
        grand.name = "obj_grand";
        grand.solid = true;
        grand.persistent = true;
        grand.sprite = 2;
        gamedata::ObjectDescription parent;
        parent.name = "obj_parent";
        parent.parent = GRAND;
        parent.mask = 3;
        gamedata::ObjectDescription child;
        child.name = "obj_child";
        child.parent = PARENT;
        child.visible = false;
        child.physics.enabled = true;
        gamedata::ObjectDescription unnamed;
        unnamed.name = "";
        game.objects = {grand, parent, child, std::nullopt, unnamed};

        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The old table is dropped before the groups register, so names are looked up in a table
        // filled by this SetUp alone.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    void TearDown() override
    {
        // The room and its instances go first, while the object definitions they were created from
        // are still loaded.
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        test_support::ReleaseGame();
    }

    // Calls the built-in through the table, as compiled code does.
    static Value Call(const char* name, std::vector<Value> arguments)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        // The pointers borrow from the arguments vector, which is a by-value parameter and so
        // lives until the call has returned.
        std::vector<RValue*> pointers;
        for (Value& argument : arguments) pointers.push_back(argument.get());
        Value result;
        Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(pointers.size()), id, pointers.data());
        return result;
    }

    // Checks the kind before reading the number, so a built-in that answers undefined or a bool
    // fails here even if its number would match.
    static double Real(const char* name, std::vector<Value> arguments)
    {
        const Value result = Call(name, std::move(arguments));
        EXPECT_EQ(RValue_Kind(result.get()), VALUE_REAL) << name;
        return result.get()->real;
    }

    static Value N(double number) { return Value(number); }

    // Makes a typed object reference instead of a plain number. Tests mix the two forms because
    // the built-ins have to accept either as an object argument.
    static Value ObjectRef(int32_t index)
    {
        RValue value;
        RValue_InitRefTyped(&value, REFTYPE_OBJECT, index);
        value.flags = 0;
        return Value(value);
    }

    // The message of the error the call reports, or "" when it reports none.
    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        // Errors are thrown only while the call runs. The flag is cleared again on both the normal
        // and the caught path, so later calls in the same test report in the usual way.
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            // The text goes into a string of its own before the exception's value is released, so
            // the returned message does not depend on that value.
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

TEST_F(ObjectBuiltins, ExistsAndGetNameTakeAnyNumberWithoutReporting)
{
    // The last row is one past the end: five described slots plus the internal object give a count
    // of 6, so index 6 is the first one outside. The count is read here, after SetUp has loaded
    // the game.
    const struct {
        double index;
        bool exists;
        const char* name;
    } cases[] = {
        {GRAND, true, "obj_grand"},
        {CHILD, true, "obj_child"},
        {HOLE, false, "<undefined>"},
        {UNNAMED, true, ""},
        {-1, false, "<undefined>"},
        {1000, false, "<undefined>"},
        {static_cast<double>(g_ObjectCount), false, "<undefined>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ErrorOf([&] {
                      const Value exists = Call("object_exists", {N(c.index)});
                      // The answer must be of kind bool, though its truth is read from the real
                      // field, where a bool keeps its number.
                      EXPECT_EQ(RValue_Kind(exists.get()), VALUE_BOOL);
                      EXPECT_EQ(exists.get()->real != 0.0, c.exists);
                      const Value name = Call("object_get_name", {N(c.index)});
                      EXPECT_STREQ(RValue_GetStringOrEmpty(name.get()), c.name);
                  }),
                  "");
    }
    EXPECT_TRUE(Call("object_exists", {N(g_InternalObjectIndex)}).get()->real != 0.0) << "the internal object";
    EXPECT_TRUE(Call("object_exists", {ObjectRef(PARENT)}).get()->real != 0.0);
}

TEST_F(ObjectBuiltins, GettersReadTheDefinitionAndAnswerAbsentValuesForAHole)
{
    // The values are not looked up through parents: PARENT has no sprite although GRAND has 2, and
    // CHILD has no mask although PARENT has 3. GRAND and PARENT are visible by default, as neither
    // sets the field.
    const struct {
        int32_t object;
        double sprite, mask, parent, solid, visible, persistent, physics;
    } cases[] = {
        {GRAND, 2, kNone, kNone, 1, 1, 1, 0},
        {PARENT, kNone, 3, GRAND, 0, 1, 0, 0},
        {CHILD, kNone, kNone, PARENT, 0, 0, 0, 1},
        {HOLE, kNone, kNone, kNone, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(Real("object_get_sprite", {N(c.object)}), c.sprite);
        EXPECT_EQ(Real("object_get_mask", {N(c.object)}), c.mask);
        EXPECT_EQ(Real("object_get_parent", {ObjectRef(c.object)}), c.parent);
        EXPECT_EQ(Real("object_get_solid", {N(c.object)}), c.solid);
        EXPECT_EQ(Real("object_get_visible", {N(c.object)}), c.visible);
        EXPECT_EQ(Real("object_get_persistent", {N(c.object)}), c.persistent);
        EXPECT_EQ(Real("object_get_physics", {N(c.object)}), c.physics);
    }
}

TEST_F(ObjectBuiltins, AnObjectOutsideTheTableIsReportedByTheRangeCheckedRows)
{
    // The maximum in the message is the object count, 6 here, and not the last valid index, 5.
    const std::string max = " max is " + std::to_string(g_ObjectCount);
    EXPECT_THAT(ErrorOf([] { Call("object_get_sprite", {N(-1)}); }),
                testing::StartsWith("object_get_sprite argument 1 invalid reference to (object) - requested -1" + max));
    EXPECT_THAT(ErrorOf([] {
                    Call("object_set_solid", {N(g_ObjectCount), N(1)});
                }),
                testing::HasSubstr("object_set_solid argument 1 invalid reference to (object)"));
    // The first argument is valid, so the check goes on to the second and the message has to
    // number it 2.
    EXPECT_THAT(ErrorOf([] {
                    Call("object_is_ancestor", {N(CHILD), N(-1)});
                }),
                testing::HasSubstr("object_is_ancestor argument 2 invalid reference to (object) - requested -1"));
}

TEST_F(ObjectBuiltins, IsAncestorFollowsTheParentChainButNeverAnswersForItself)
{
    // CHILD reaches GRAND in two steps, through PARENT. A hole has no parent to follow and answers
    // 0 without an error, since its index lies inside the table.
    const struct {
        int32_t object, ancestor;
        double expected;
    } cases[] = {
        {CHILD, PARENT, 1}, {CHILD, GRAND, 1}, {PARENT, GRAND, 1}, {PARENT, CHILD, 0},
        {CHILD, CHILD, 0},  {GRAND, GRAND, 0}, {HOLE, GRAND, 0},   {CHILD, UNNAMED, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Real("object_is_ancestor", {N(c.object), N(c.ancestor)}), c.expected)
            << c.object << " of " << c.ancestor;

    // A cycle of parents ends.
    Object_Get(GRAND)->m_parentIndex = CHILD;
    // The chain now runs CHILD, PARENT, GRAND and back to CHILD without meeting UNNAMED, so the
    // search must stop by itself. The parent is changed after loading because a load refuses such
    // a loop.
    EXPECT_EQ(Real("object_is_ancestor", {N(CHILD), N(UNNAMED)}), 0.0);
}

TEST_F(ObjectBuiltins, SettersChangeTheDefaultsOfLaterInstancesOnly)
{
    // Created while PARENT is still visible and not solid. An instance takes its flags from the
    // definition at creation, so the setters below must not reach it.
    CInstance* before = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, PARENT);
    Value result = Call("object_set_solid", {N(PARENT), N(1)});
    EXPECT_EQ(RValue_Kind(result.get()), VALUE_UNDEFINED);
    Call("object_set_visible", {N(PARENT), N(0)});
    Call("object_set_persistent", {ObjectRef(PARENT), Value(true)});
    Call("object_set_sprite", {N(PARENT), N(4)});
    // Setting -1 removes the mask 3 that PARENT was loaded with, and the getter then answers
    // kNone.
    Call("object_set_mask", {N(PARENT), N(-1)});
    EXPECT_EQ(Real("object_get_solid", {N(PARENT)}), 1.0);
    EXPECT_EQ(Real("object_get_visible", {N(PARENT)}), 0.0);
    EXPECT_EQ(Real("object_get_persistent", {N(PARENT)}), 1.0);
    EXPECT_EQ(Real("object_get_sprite", {N(PARENT)}), 4.0);
    EXPECT_EQ(Real("object_get_mask", {N(PARENT)}), kNone);
    EXPECT_EQ(before->m_Instflags & INSTANCE_SOLID, 0u);
    EXPECT_NE(before->m_Instflags & INSTANCE_VISIBLE, 0u);

    CInstance* after = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, PARENT);
    EXPECT_NE(after->m_Instflags & INSTANCE_SOLID, 0u);
    EXPECT_EQ(after->m_Instflags & INSTANCE_VISIBLE, 0u);

    Call("object_set_solid", {N(GRAND), N(0)});
    EXPECT_EQ(Real("object_get_solid", {N(GRAND)}), 0.0);
    EXPECT_EQ(Real("object_get_solid", {N(CHILD)}), 0.0) << "a child has its own flags";

    // A hole in the table takes no defaults.
    Call("object_set_solid", {N(HOLE), N(1)});
    // The index is in range, so nothing is reported, but the value is dropped and no object comes
    // into being in the slot.
    EXPECT_EQ(Real("object_get_solid", {N(HOLE)}), 0.0);
    EXPECT_FALSE(Call("object_exists", {N(HOLE)}).get()->real != 0.0);
}

TEST_F(ObjectBuiltins, PlainStructsShareOneRootlessPrototype)
{
    Value first;
    Value second;
    for (Value* value : {&first, &second}) {
        // The struct has to exist before Struct_InitObject can give it its class name and
        // prototype.
        RValue_SetNewStruct(value->get());
        Struct_InitObject(value->get());
    }
    OVObjectBase* prototype = first->obj->m_pPrototype;
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(second->obj->m_pPrototype, prototype);
    EXPECT_STREQ(first->obj->m_pClassName, "Object");
    EXPECT_STREQ(prototype->m_pClassName, "___struct___");
    // The prototype has none of its own, so a lookup that starts at a plain struct ends after one
    // step.
    EXPECT_EQ(prototype->m_pPrototype, nullptr);
}

}  // namespace object_builtins_test
