// Reads and writes of variables on every kind of target, with the reports
// of the ones that find nothing.
#include <gtest/gtest.h>

#include "runner/core/value/conversions.h"
#include "runner/core/value/value_stream.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/bytecode/vm_context.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value_stream.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/room.h"
#include "runner/room/variables/variable_access.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/variable_globals.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace variables_test {

// The values double as object indices: SetUp fills game.objects in this order. The expected
// messages rely on it, as in object index '2' for OTHER and '4' for NAMELESS, so a new entry
// belongs just before OBJECT_COUNT.
enum TestObject : int32_t { PARENT, CHILD, OTHER, MANAGED, NAMELESS, OBJECT_COUNT };
constexpr int32_t NO_INDEX = ARRAY_INDEX_NO_INDEX;

// Built-in rows: 0 and 1 per instance, 2 of the game as a whole.
enum BuiltinRow : int32_t { ROW_X, ROW_FIXED, ROW_GAME };
// Holds the index last handed to GetX or SetX, so a test can see that the access layer passes it
// on unchanged, including NO_INDEX when the access has none.
int32_t s_lastIndex = 0;

bool GetX(CInstance* self, int32_t index, RValue* out)
{
    s_lastIndex = index;
    RValue_AssignReal(out, self->i_x);
    return true;
}

// Reads value->real without looking at the kind, so a test that writes this row must pass a real.
bool SetX(CInstance* self, int32_t index, RValue* value)
{
    s_lastIndex = index;
    self->i_x = static_cast<float>(value->real);
    return true;
}

// Serves both test_fixed and test_game. Neither row is given a setter, which is what makes a write
// to test_fixed on an instance fail.
bool GetFixed(CInstance*, int32_t, RValue* out)
{
    RValue_AssignReal(out, 7.0);
    return true;
}

// Each test gets a freshly loaded game, an empty room, a global object and three built-in rows.
// Reports are raised as exceptions, so a test wraps a call that should fail in ReportOf and makes
// a call that should stay quiet directly. Instances belong to the room until TearDown takes them
// over; structs are tracked in m_structs.
class Variables : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        game.objects.resize(OBJECT_COUNT);
        // The null entry leaves NAMELESS with the description's default name. Reports then print
        // its name as '(null)', and Variable_TargetTypeName falls back to its placeholder.
        const char* names[] = {"obj_parent", "obj_child", "obj_other", "obj_managed", nullptr};
        for (int32_t i = 0; i < OBJECT_COUNT; ++i) {
            gamedata::ObjectDescription object;
            if (names[i] != nullptr) object.name = names[i];
            // CHILD alone has a parent, so PARENT as a target covers instances of two objects
            // while OTHER covers just its own.
            object.parent = i == CHILD ? PARENT : -1;
            object.managed = i == MANAGED;
            game.objects[static_cast<size_t>(i)] = object;
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();

        RValue global;
        RValue_SetNewStruct(&global);
        g_pGlobalObject = global.obj;
        // Enters the global object in the last collector generation. TearDown has to take it out
        // again with GC_ForgetObject before freeing it, or the collector would keep a pointer to
        // freed memory.
        GCGeneration_Remember(&g_GCGenerations[GC_NUM_GENERATIONS - 1], g_pGlobalObject);

        // The order of these three calls must match BuiltinRow, because the tests pass ROW_X,
        // ROW_FIXED and ROW_GAME directly as variable ids.
        BuiltinVar_Add("test_x", GetX, SetX);
        BuiltinVar_Add("test_fixed", GetFixed, nullptr);
        BuiltinVar_Add("test_game", GetFixed, nullptr);
        // Rows below this count belong to instances. With 2, ROW_X (0) and ROW_FIXED (1) go
        // through their routines, while ROW_GAME (2) falls outside and is stored on an instance as
        // a plain member.
        g_BuiltinInstanceVariableCount = 2;
        // Makes a report arrive as an OVQWLException, which ReportOf catches. One raised outside
        // ReportOf fails the test as an uncaught exception.
        g_ErrorsThrow = true;
    }

    void TearDown() override
    {
        // The instances are gathered before the room goes, since its two lists are the way to
        // reach them, and freed after it. Collecting first also means that no m_pNext is read from
        // a freed instance.
        std::vector<CInstance*> instances;
        for (RoomInstanceList* list : {&m_room->m_Active, &m_room->m_Deactive})
            for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
                instances.push_back(instance);
        m_room.reset();
        g_RunRoom = nullptr;
        for (CInstance* instance : instances) {
            instance->PreFree();
            OVObjectBase_Free(instance, false);
        }
        for (OVObjectBase* object : m_structs) OVObjectBase_Free(object, false);
        // Tests such as the one that calls Instance_ChangeObject can leave pending entries behind.
        // Both lists are emptied so that none of them carries a freed instance into the next test.
        g_ActivationChangeList.Clear();
        g_RelinkList.Clear();
        GC_ForgetObject(g_pGlobalObject);
        OVObjectBase_Free(g_pGlobalObject, false);
        g_pGlobalObject = nullptr;
        BuiltinVar_Clear();
        Variable_FreeTables();
        GameData_Release();
    }

    CInstance* Create(int32_t object, float x = 0) { return m_room->CreateInstanceAtDepth(x, 0, 0, object); }

    // The struct is recorded in m_structs and freed by TearDown, so a test must not free it
    // itself.
    OVObjectBase* NewStruct()
    {
        RValue value;
        RValue_SetNewStruct(&value);
        m_structs.push_back(value.obj);
        return value.obj;
    }

    static int32_t Id(const char* name) { return Variable_InstanceIdByName(nullptr, name); }

    // Goes through Variable_SetOnObject instead of storing into a cell, so a property on the
    // direct prototype intercepts it. AWriteReachesAPropertyOfTheDirectPrototypeOnly depends on
    // that.
    static void Put(OVObjectBase* object, const char* name, double real)
    {
        qwl::Value value(real);
        Variable_SetOnObject(object, Id(name), NO_INDEX, value.get());
    }

    // The member's own cell as a number; NaN when it has none or holds no number.
    static double Own(OVObjectBase* object, const char* name)
    {
        // The lookup stops at the object itself, so an inherited member gives NaN. As NaN equals
        // nothing, not even itself, a missing cell cannot pass an EXPECT_EQ by accident; absence
        // has to be tested with std::isnan.
        const RValue* cell = OVObjectBase_FindOwnVar(object, Id(name));
        return cell != nullptr && RValue_Kind(cell) == VALUE_REAL ? cell->real : NAN;
    }

    // Runs the action and returns the text of the report it raised, or an empty string when it
    // raised none. Comparing with "" is therefore how a test states that a call stays quiet.
    template <typename Action>
    static std::string ReportOf(Action&& action)
    {
        try {
            action();
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            // The message has already been copied into a std::string, so the exception's value can
            // be released here.
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }

    // Owns the room; g_RunRoom just points at it. TearDown reaches the instances through this
    // member, so it works even after a test has set g_RunRoom to null.
    std::unique_ptr<CRoom> m_room;
    // Everything TearDown must free besides instances and the global object: the structs, and also
    // the property and method objects that tests add by hand.
    std::vector<OVObjectBase*> m_structs;
};

qwl::Value Number(double real) { return qwl::Value(real); }

qwl::Value ObjectValue(OVObjectBase* object)
{
    qwl::Value value;
    RValue_InitObject(value.get(), object);
    return value;
}

// The last two arguments of Variable_GetOnObject separate a plain read from a fetch made in order
// to write. The same missing member is tried both ways: the read leaves no trace, the fetch
// creates it.
TEST_F(Variables, TheObjectFormReadsOwnThenInheritedCellsAndCreatesOnlyForWrite)
{
    OVObjectBase* object = NewStruct();
    OVObjectBase* prototype = NewStruct();
    object->m_pPrototype = prototype;
    Put(object, "hp", 5);
    Put(prototype, "inherited", 3);

    qwl::Value out;
    EXPECT_TRUE(Variable_GetOnObject(object, Id("hp"), NO_INDEX, out.get(), false, false));
    EXPECT_EQ(out->real, 5);
    EXPECT_TRUE(Variable_GetOnObject(object, Id("inherited"), NO_INDEX, out.get(), false, false));
    EXPECT_EQ(out->real, 3);
    EXPECT_EQ(OVObjectBase_FindOwnVar(object, Id("inherited")), nullptr) << "a read copies nothing down";

    EXPECT_FALSE(Variable_GetOnObject(object, Id("list"), NO_INDEX, out.get(), false, false));
    EXPECT_EQ(RValue_Kind(out.get()), VALUE_UNSET);
    EXPECT_EQ(OVObjectBase_FindOwnVar(object, Id("list")), nullptr);

    // For a write the missing member becomes an array and the element is handed back to store into.
    ASSERT_TRUE(Variable_GetOnObject(object, Id("list"), 2, out.get(), true, true));
    const RValue* list = OVObjectBase_FindOwnVar(object, Id("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(RValue_Kind(list), VALUE_ARRAY);
    // Asking for element 2 of a member that did not exist makes an array of 2 + 1 = 3 elements.
    EXPECT_EQ(list->arr->m_length, 3);
    EXPECT_EQ(RValue_Kind(out.get()), VALUE_PTR);
    // The result points into the array's own storage, so a store through it changes the member
    // itself. It must not be kept across anything that could resize the array.
    EXPECT_EQ(out->ptr, &list->arr->m_pItems[2]);

    // Cleared first, so that the check below proves this very read set it.
    g_IndexOutOfRange.flag = false;
    // The object form does not raise for a bad index. It returns false, yields a real 0 and leaves
    // index 7 and length 3 in g_IndexOutOfRange for the caller. The form that takes a target value
    // turns the same situation into a report.
    EXPECT_FALSE(Variable_GetOnObject(object, Id("list"), 7, out.get(), false, false));
    EXPECT_TRUE(g_IndexOutOfRange.flag);
    EXPECT_EQ(g_IndexOutOfRange.index, 7);
    EXPECT_EQ(g_IndexOutOfRange.length, 3);
    EXPECT_EQ(RValue_Kind(out.get()), VALUE_REAL);
    EXPECT_EQ(out->real, 0);
}

int32_t s_propertyWrites = 0;
OVObjectBase* s_propertySelf = nullptr;
// Stands in for compiled code's setter. The receiver may be a struct passed as CInstance*, so it
// is cast back before it is recorded. The test that uses it writes 9 through it, hence the fixed
// expectation.
void PropertySetter(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    ++s_propertyWrites;
    s_propertySelf = reinterpret_cast<OVObjectBase*>(self);
    EXPECT_EQ(args[0].real, 9);
}

TEST_F(Variables, AWriteReachesAPropertyOfTheDirectPrototypeOnly)
{
    OVObjectBase* object = NewStruct();
    OVObjectBase* prototype = NewStruct();
    OVObjectBase* grandPrototype = NewStruct();
    object->m_pPrototype = prototype;
    prototype->m_pPrototype = grandPrototype;
    OVObjectBase* property = Property_Create(nullptr, nullptr, PropertySetter);
    m_structs.push_back(property);
    // One property object sits in both cells: as "near" on the prototype and as "far" one level
    // higher. The two writes below thus differ only in how far up the chain the property lies.
    for (OVObjectBase* holder : {prototype, grandPrototype}) {
        RValue* cell = OVObjectBase_GetOrCreateVar(holder, holder == prototype ? Id("near") : Id("far"));
        RValue_InitObject(cell, property);
    }
    s_propertyWrites = 0;

    Put(object, "near", 9);
    EXPECT_EQ(s_propertyWrites, 1);
    // The setter receives the object that was written to, not the prototype that holds the
    // property.
    EXPECT_EQ(s_propertySelf, object);
    EXPECT_EQ(OVObjectBase_FindOwnVar(object, Id("near")), nullptr);

    // The property is two levels up, so the write does not find it: the counter stays at 1 and the
    // object gets a cell of its own holding 9.
    Put(object, "far", 9);
    EXPECT_EQ(s_propertyWrites, 1);
    EXPECT_EQ(Own(object, "far"), 9);
}

// A built-in row's number is also a valid member id. What an access does with it depends on the
// kind of object, on whether the row counts as per instance, and on which write form is used.
TEST_F(Variables, BuiltinRowsServeInstancesOnly)
{
    CInstance* instance = Create(OTHER, 12);
    OVObjectBase* object = NewStruct();
    qwl::Value out;

    EXPECT_TRUE(Variable_GetOnObject(instance, ROW_X, 4, out.get(), false, false));
    EXPECT_EQ(out->real, 12);
    // The index goes to the getter as given. GetX ignores it, so 4 is not checked against any
    // length here.
    EXPECT_EQ(s_lastIndex, 4);
    qwl::Value twenty(20.0);
    EXPECT_TRUE(Variable_SetOnObject(instance, ROW_X, NO_INDEX, twenty.get()));
    EXPECT_EQ(instance->i_x, 20);
    EXPECT_EQ(s_lastIndex, NO_INDEX);
    // The row exists but has no setter, so the write is reported, not stored as a plain member.
    EXPECT_EQ(ReportOf([&] { Variable_SetOnObject(instance, ROW_FIXED, NO_INDEX, twenty.get()); }),
              "unable to set built in variable test_fixed\n");

    // A struct, and a row of the game as a whole, have a plain member under the id.
    EXPECT_FALSE(Variable_GetOnObject(object, ROW_X, NO_INDEX, out.get(), false, false));
    Variable_SetOnObject(object, ROW_X, NO_INDEX, twenty.get());
    EXPECT_EQ(OVObjectBase_FindOwnVar(object, ROW_X)->real, 20);
    Variable_SetOnObject(instance, ROW_GAME, NO_INDEX, twenty.get());
    EXPECT_EQ(OVObjectBase_FindOwnVar(instance, ROW_GAME)->real, 20);

    // Compiled code's direct write skips the setter.
    qwl::Value target(static_cast<double>(instance->i_id));
    qwl::Value thirty(30.0);
    // Afterwards two values exist under the same id: i_x is still 20 from the setter call above,
    // and the instance has a separate cell with 30.
    Variable_SetOnValue(target.get(), ROW_X, NO_INDEX, thirty.get());
    EXPECT_EQ(instance->i_x, 20);
    EXPECT_EQ(OVObjectBase_FindOwnVar(instance, ROW_X)->real, 30);
}

TEST_F(Variables, ReadsByTargetValue)
{
    // The order of creation matters. The destroyed and the deactivated instance come before the
    // live ones, so "all" and the parent object yield child's 3 only if both are passed over.
    CInstance* dead = Create(OTHER);
    CInstance* sleeping = Create(CHILD);
    CInstance* child = Create(CHILD);
    CInstance* other = Create(OTHER);
    Put(dead, "hp", 1);
    Put(sleeping, "hp", 2);
    Put(child, "hp", 3);
    Put(other, "hp", 4);
    Put(g_pGlobalObject, "hp", 5);
    // The flags are set directly and after the writes, so both instances still hold a value that a
    // wrong lookup would reveal, 1 or 2.
    dead->m_Instflags |= INSTANCE_DESTROYED;
    sleeping->m_Instflags |= INSTANCE_DEACTIVATED;

    struct Case {
        const char* what;
        double target;
        bool result;
        double value;  // NaN: out left as it was
    };
    // An object index picks the first live instance of that object or a descendant, whereas an id
    // also reaches a deactivated one. For truncation, CHILD + 0.9 is 1.9, which becomes 1, again
    // CHILD.
    const Case cases[] = {
        {"instance id", static_cast<double>(other->i_id), true, 4},
        {"destroyed instance: nothing, no report", static_cast<double>(dead->i_id), true, NAN},
        {"deactivated instance by id", static_cast<double>(sleeping->i_id), true, 2},
        {"parent object: first live descendant", PARENT, true, 3},
        {"object index, truncated toward zero", static_cast<double>(CHILD) + 0.9, true, 3},
        {"all: first live instance of the room", -3, true, 3},
        {"global", -5, true, 5},
        {"object without instances", NAMELESS, true, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -100, which no instance holds, tells an untouched out apart from one that
        // was written. The return value cannot do that, as it is true in both situations.
        qwl::Value out(-100.0);
        qwl::Value target = Number(c.target);
        EXPECT_EQ(Variable_GetOnValue(target.get(), Id("hp"), NO_INDEX, out.get(), false, false), c.result);
        EXPECT_EQ(out->real, std::isnan(c.value) ? -100 : c.value);
    }

    qwl::Value out(1.0);
    // Target -4 does write to out: it becomes undefined. An object without instances, by contrast,
    // leaves out as it was.
    qwl::Value noone = Number(-4);
    EXPECT_TRUE(Variable_GetOnValue(noone.get(), Id("hp"), NO_INDEX, out.get(), false, false));
    EXPECT_EQ(RValue_Kind(out.get()), VALUE_UNDEFINED);

    qwl::Value byStruct = ObjectValue(g_pGlobalObject);
    EXPECT_TRUE(Variable_GetOnValue(byStruct.get(), Id("hp"), NO_INDEX, out.get(), false, false));
    EXPECT_EQ(out->real, 5);
}

TEST_F(Variables, FailedReadsByTargetValueReportWhatWentWrong)
{
    CInstance* instance = Create(OTHER);
    OVObjectBase* object = NewStruct();
    qwl::Value three(3.0);
    // Storing at index 1 creates an array of two elements, the [2] in the range messages below.
    Variable_SetOnObject(instance, Id("list"), 1, three.get());
    const int32_t list = Id("list");
    const int32_t missing = Id("missing");
    qwl::Value out;

    // The target is copied because Variable_GetOnValue takes a non-const pointer, and out is
    // shared since these cases look at the report alone.
    auto read = [&](const RValue& target, int32_t id, int32_t index) {
        qwl::Value copy(target);
        return ReportOf([&] { Variable_GetOnValue(copy.get(), id, index, out.get(), false, false); });
    };
    char expected[128];
    std::snprintf(expected, sizeof expected, "Unable to get variable missing from object %p\n",
                  static_cast<void*>(object));
    EXPECT_EQ(read(*ObjectValue(object), missing, NO_INDEX), expected);
    // Reached as an object value, the instance is named in the report by its object index; reached
    // by number, as in the next case, by its instance id.
    std::snprintf(expected, sizeof expected, "Variable Index [5] out of range [2] - %d.%d(%d,5)", OTHER, list, list);
    EXPECT_EQ(read(*ObjectValue(instance), list, 5), expected);
    std::snprintf(expected, sizeof expected, "Variable Index [5] out of range [2] - %d.%d(%d,5)", instance->i_id, list,
                  list);
    EXPECT_EQ(read(*Number(instance->i_id), list, 5), expected);
    // The -2147483648 in the expected text is how NO_INDEX prints. With no bytecode running, self
    // has no instance to stand for and stays -1.
    std::snprintf(expected, sizeof expected, "Variable Get -1 (%d, -2147483648)", list);
    EXPECT_EQ(read(*Number(-1), list, NO_INDEX), expected);
    // While bytecode runs, self is named by the running self's id.
    VMContext running;
    running.self = instance;
    g_VM.current = &running;
    std::snprintf(expected, sizeof expected, "Variable Get %d (%d, -2147483648)", instance->i_id, list);
    EXPECT_EQ(read(*Number(-1), list, NO_INDEX), expected);
    // The context is a local of this test, so the global pointer must be cleared before it goes
    // out of scope.
    g_VM.current = nullptr;

    // This is the room's sole instance, so with it deactivated "all" has nothing left to find.
    instance->m_Instflags |= INSTANCE_DEACTIVATED;
    EXPECT_EQ(read(*Number(-3), list, NO_INDEX),
              "Unable to find any instance for object index '-3' name '<undefined>'");
    // With no room to look in, "all" fails quietly.
    g_RunRoom = nullptr;
    {
        qwl::Value all = Number(-3);
        EXPECT_FALSE(Variable_GetOnValue(all.get(), list, NO_INDEX, out.get(), false, false));
    }
    g_RunRoom = m_room.get();
}

// Three read forms are compared on the same targets. Variable_GetOnTarget returns false and sets
// g_VariableNoInstance, Variable_GetOnTargetId returns true and leaves out alone, and
// Variable_GetOnTargetChecked raises a report.
TEST_F(Variables, TheBytecodeFormsFailWhereTheSilentOnesReadNothing)
{
    CInstance* dead = Create(OTHER);
    dead->m_Instflags |= INSTANCE_DESTROYED;
    const int32_t hp = Id("hp");
    qwl::Value out(-100.0);

    struct Case {
        int32_t target;
        const char* report;
    };
    const Case cases[] = {
        {dead->i_id, nullptr},  // the message names the id, checked below
        {100999, "Unable to find any instance for object index '100999' name '<undefined>'"},
        {OTHER, "Unable to find any instance for object index '2' name 'obj_other'"},
        {NAMELESS, "Unable to find any instance for object index '4' name '(null)'"},
        {-3, "Unable to find any instance for object index '-3' name '<undefined>'"},
        {-5, "Unable to find any instance for object index '-5' name '<undefined>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Reset for each case, or a flag left by the previous one would satisfy the check.
        g_VariableNoInstance = false;
        EXPECT_FALSE(Variable_GetOnTarget(c.target, hp, NO_INDEX, out.get(), false, false));
        EXPECT_TRUE(g_VariableNoInstance);
        if (c.target != -3 && c.target != -5) {
            EXPECT_TRUE(Variable_GetOnTargetId(c.target, hp, NO_INDEX, out.get(), false, false));
            EXPECT_EQ(out->real, -100) << "the silent form leaves out as it was";
        }
        const std::string report = ReportOf([&] { Variable_GetOnTargetChecked(c.target, hp, NO_INDEX, out.get()); });
        // The destroyed instance's id is known only at run time, so for that row the test just
        // looks for the id within the message.
        if (c.report != nullptr)
            EXPECT_EQ(report, c.report);
        else
            EXPECT_NE(report.find(std::to_string(dead->i_id)), std::string::npos) << report;
    }
}

TEST_F(Variables, SelfAndOtherStandForTheirInstances)
{
    CInstance* self = Create(PARENT);
    CInstance* other = Create(OTHER);
    OVObjectBase* object = NewStruct();
    Put(self, "hp", 1);
    Put(other, "hp", 2);
    Put(object, "hp", 3);

    qwl::Value out;
    const std::pair<double, double> selfAndOther[] = {{-1, 1}, {-2, 2}};
    for (const auto& [target, expected] : selfAndOther) {
        qwl::Value number = Number(target);
        EXPECT_TRUE(Variable_GetOnValueSelfOther(number.get(), Id("hp"), NO_INDEX, out.get(), self, other));
        EXPECT_EQ(out->real, expected);
    }
    qwl::Value byObject = ObjectValue(object);
    EXPECT_TRUE(Variable_GetOnValueSelfOther(byObject.get(), Id("hp"), NO_INDEX, out.get(), self, other));
    EXPECT_EQ(out->real, 3);
    // Text is not converted to a number: "-1" does not stand for self, and the read returns false.
    qwl::Value text("-1");
    EXPECT_FALSE(Variable_GetOnValueSelfOther(text.get(), Id("hp"), NO_INDEX, out.get(), self, other));
    // A struct as self (inside a with over it) is read as itself.
    qwl::Value selfNumber = Number(-1);
    EXPECT_TRUE(Variable_GetOnValueSelfOther(selfNumber.get(), Id("hp"), NO_INDEX, out.get(),
                                             reinterpret_cast<CInstance*>(object), other));
    EXPECT_EQ(out->real, 3);
}

TEST_F(Variables, CompiledCodeWritesEveryLiveInstanceTheTargetNames)
{
    CInstance* parent = Create(PARENT);
    CInstance* child = Create(CHILD);
    CInstance* other = Create(OTHER);
    CInstance* dead = Create(CHILD);
    CInstance* sleeping = Create(CHILD);
    dead->m_Instflags |= INSTANCE_DESTROYED;
    sleeping->m_Instflags |= INSTANCE_DEACTIVATED;
    // Changed to the parent object this step, before the list update moved it.
    CInstance* moving = Create(OTHER);
    // The instance now counts as CHILD, a descendant of PARENT, so a write to PARENT has to reach
    // it even though the per-object lists have not caught up.
    Instance_ChangeObject(moving, CHILD);

    auto write = [](double target, double value) {
        qwl::Value number = Number(target);
        qwl::Value written(value);
        Variable_SetOnValue(number.get(), Id("hp"), NO_INDEX, written.get());
    };
    write(PARENT, 1);
    EXPECT_EQ(Own(parent, "hp"), 1);
    EXPECT_EQ(Own(child, "hp"), 1);
    EXPECT_EQ(Own(moving, "hp"), 1);
    EXPECT_TRUE(std::isnan(Own(other, "hp")));
    EXPECT_TRUE(std::isnan(Own(dead, "hp")));
    EXPECT_TRUE(std::isnan(Own(sleeping, "hp")));

    // Writes 2 where the previous write left 1, so a value left over from the first round cannot
    // pass.
    write(-3, 2);
    for (CInstance* live : {parent, child, other, moving}) EXPECT_EQ(Own(live, "hp"), 2);
    EXPECT_TRUE(std::isnan(Own(sleeping, "hp")));

    write(sleeping->i_id, 3);  // by id a deactivated instance is written
    EXPECT_EQ(Own(sleeping, "hp"), 3);
    // Unlike deactivation, destruction also blocks a write by id: the instance still has no hp
    // afterwards.
    write(dead->i_id, 3);
    EXPECT_TRUE(std::isnan(Own(dead, "hp")));

    // Nothing to write: no report.
    for (double nothing : {static_cast<double>(NAMELESS), -4.0, -1.0, 100999.0})
        EXPECT_EQ(ReportOf([&] { write(nothing, 4); }), "") << nothing;
    // The return value tells what the silence hides: nothing was written. The temporary Number
    // lives until the end of the full expression, so its pointer stays valid for the call.
    EXPECT_FALSE(Variable_SetOnTargetAll(-4, Id("hp"), NO_INDEX, Number(4).get()));
}

// The bytecode write differs from the compiled one in two ways: it goes through a built-in row's
// setter, and it reports a target that matches no instance at all.
TEST_F(Variables, TheBytecodeWriteReportsTargetsWithoutInstances)
{
    CInstance* child = Create(CHILD, 1);
    CInstance* dead = Create(OTHER);
    dead->m_Instflags |= INSTANCE_DESTROYED;
    qwl::Value five(5.0);
    const int32_t hp = Id("hp");

    // Setters apply on this path.
    EXPECT_TRUE(Variable_SetOnTarget(PARENT, ROW_X, NO_INDEX, five.get()));
    EXPECT_EQ(child->i_x, 5);

    struct Case {
        int32_t target;
        const char* report;
    };
    // Whether the object name appears depends on the target: object indices, even the unknown 77,
    // carry one, while 100999 does not. A destroyed instance keeps its target from being reported,
    // both by object and by id, though it is not written.
    const Case cases[] = {
        {OTHER, ""},  // a dead instance counts as met
        {NAMELESS, "Unable to find any instance for object index '4' name '(null)'"},
        {MANAGED, "Unable to find any instance for object index '3' name 'obj_managed'"},
        {77, "Unable to find any instance for object index '77' name '(null)'"},
        {100999, "Unable to find any instance for object index '100999'"},
        {dead->i_id, ""},
        {-7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportOf([&] { Variable_SetOnTarget(c.target, hp, NO_INDEX, five.get()); }), c.report) << c.target;
    EXPECT_TRUE(std::isnan(Own(dead, "hp")));

    // OTHER's instance is destroyed and child is now deactivated, so "all" has no live instance
    // left.
    child->m_Instflags |= INSTANCE_DEACTIVATED;
    EXPECT_EQ(ReportOf([&] { Variable_SetOnTarget(-3, hp, NO_INDEX, five.get()); }),
              "Unable to find any instance for object index '-3'");

    // The variant for values: numbers go this way, objects to the object form, the rest nowhere.
    qwl::Value target = Number(MANAGED);
    EXPECT_EQ(ReportOf([&] { Variable_SetOnValueEx(target.get(), hp, NO_INDEX, five.get()); }),
              "Unable to find any instance for object index '3' name 'obj_managed'");
    qwl::Value text("0");
    EXPECT_FALSE(Variable_SetOnValueEx(text.get(), hp, NO_INDEX, five.get()));
}

TEST_F(Variables, ManagedInstancesRefuseWritesDuringARollbackSession)
{
    CInstance* managed = Create(MANAGED);
    CInstance* unmanaged = Create(OTHER);
    CInstance* alsoManaged = Create(OTHER);
    // An instance can be managed through its object's description, as with MANAGED, or through
    // this flag alone. This one is of the unmanaged object OTHER, so the reference to it is
    // accepted below only because of the flag.
    alsoManaged->m_Instflags |= INSTANCE_MANAGED;
    qwl::Value reference;
    RValue_InitRefTyped(reference.get(), REFTYPE_INSTANCE, unmanaged->i_id);
    qwl::Value managedReference;
    RValue_InitRefTyped(managedReference.get(), REFTYPE_INSTANCE, alsoManaged->i_id);
    qwl::Value one(1.0);
    const int32_t hp = Id("hp");

    // Outside a session nothing is checked.
    EXPECT_EQ(ReportOf([&] { Variable_SetOnObject(managed, hp, NO_INDEX, reference.get()); }), "");

    g_RollbackActive = true;
    // While the guard count is above zero, any write to the managed instance is refused. At zero,
    // plain writes are no longer the concern, but storing a reference to an unmanaged instance is
    // still refused.
    g_ManagedGuardCount = 1;
    EXPECT_EQ(ReportOf([&] { Variable_SetOnObject(managed, hp, NO_INDEX, one.get()); }),
              "Writing to variable 'hp' in managed object 'obj_managed' which is read-only. No error");
    EXPECT_EQ(ReportOf([&] { Variable_SetOnObject(unmanaged, hp, NO_INDEX, one.get()); }), "");
    g_ManagedGuardCount = 0;
    EXPECT_EQ(ReportOf([&] { Variable_SetOnObject(managed, hp, NO_INDEX, reference.get()); }),
              "Writing reference to unmanaged object 'obj_other' to variable 'hp' in managed object 'obj_managed'.");
    {
        ErrorSuppressScope suppressed;
        g_ManagedGuardCount = 1;
        // With reports suppressed the refused write still returns true, so the result does not
        // show that nothing was stored. The check after it does: the cell holds the reference
        // written before the session, not 1.
        EXPECT_TRUE(Variable_SetOnObject(managed, hp, NO_INDEX, one.get()));
        EXPECT_EQ(RValue_Kind(OVObjectBase_FindOwnVar(managed, hp)), VALUE_REF) << "a refused write changes nothing";
        g_ManagedGuardCount = 0;
    }
    EXPECT_EQ(ReportOf([&] { Variable_SetOnObject(managed, hp, NO_INDEX, managedReference.get()); }), "");
    EXPECT_EQ(OVObjectBase_FindOwnVar(managed, hp)->v32, alsoManaged->i_id);
}

TEST_F(Variables, GlobalsKeepTheirAttributesAndFallBackToBuiltinFunctions)
{
    const int32_t score = Id("score");
    qwl::Value five(5.0);
    Variable_SetGlobal(score, NO_INDEX, five.get());
    RValue* cell = OVObjectBase_FindOwnVar(g_pGlobalObject, score);
    ASSERT_NE(cell, nullptr);
    // A newly created global gets flags 7. The test then changes them to 1 to show that a later
    // write replaces the value in the same cell and leaves its flags alone.
    EXPECT_EQ(cell->flags, 7u);
    cell->flags = 1;
    qwl::Value six(6.0);
    Variable_SetGlobal(score, NO_INDEX, six.get());
    EXPECT_EQ(cell->real, 6);
    EXPECT_EQ(cell->flags, 1u);

    qwl::Value out;
    EXPECT_TRUE(Variable_GetGlobal(score, NO_INDEX, out.get(), false, false));
    EXPECT_EQ(out->real, 6);
    // A global never written reads successfully as unset, where the object form returns false for
    // a missing member.
    EXPECT_TRUE(Variable_GetGlobal(Id("never_set"), NO_INDEX, out.get(), false, false));
    EXPECT_EQ(RValue_Kind(out.get()), VALUE_UNSET);
    EXPECT_TRUE(Variable_GetGlobal(Id("grid"), 3, out.get(), true, true));
    // Fetching element 3 for a write creates the array with 3 + 1 = 4 elements.
    EXPECT_EQ(OVObjectBase_FindOwnVar(g_pGlobalObject, Id("grid"))->arr->m_length, 4);

    // An unset global named like a built-in function reads as a method calling it.
    const int32_t row = Builtin_Count();
    Builtin_Register(
        "variables_test_function", [](RValue&, CInstance*, CInstance*, int32_t, RValue*) {}, 0);
    ASSERT_TRUE(Variable_GetGlobal(Id("variables_test_function"), NO_INDEX, out.get(), false, false));
    ASSERT_TRUE(Object_IsMethod(out->obj));
    EXPECT_EQ(static_cast<CScriptRef*>(out->obj)->m_pNativeRoutine, Builtin_Row(row)->routine);
    // The read made a new method object; adding it to m_structs gets it freed in TearDown.
    m_structs.push_back(out->obj);

    OVObjectBase* saved = g_pGlobalObject;
    g_pGlobalObject = nullptr;
    EXPECT_FALSE(Variable_GetGlobal(score, NO_INDEX, out.get(), false, false));
    // Must be restored before the test ends, because TearDown forgets and frees the global object
    // through this pointer.
    g_pGlobalObject = saved;
}

TEST_F(Variables, DeclaredFlagsAndSavedGames)
{
    Variable_Global_Init();
    // Declared ids start at 100000. The neighbours just outside the range, 99999 and 110000, must
    // read as not declared, not reach past the array.
    for (int32_t id : {99999, 100000, 109999, 110000}) EXPECT_FALSE(Variable_IsGlobalDeclared(id)) << id;

    // A saved game's flags replace the array at their own number; each reads
    // as a boolean does, so only a positive one declares its global.
    MemoryValueStream saved;
    // Builds a save by hand in the order the load reads it: the number of global names, one value
    // per name, the number of flags, then the flags.
    saved.WriteS32(Variable_GlobalNameCount());
    RValue unset;
    RValue_InitUnset(&unset);
    for (int32_t i = 0; i < Variable_GlobalNameCount(); ++i) RValue_WriteToBuffer(&unset, &saved);
    // Three flags cover ids 100000 to 100002. Id 100003 lies past the saved array and so reads as
    // not declared.
    saved.WriteS32(3);
    for (int32_t flag : {1, -1, 0}) saved.WriteS32(flag);
    ASSERT_TRUE(Variable_LoadGlobals(&saved));
    EXPECT_TRUE(Variable_IsGlobalDeclared(100000));
    for (int32_t id : {100001, 100002, 100003}) EXPECT_FALSE(Variable_IsGlobalDeclared(id)) << id;
}

TEST_F(Variables, GlobalsOfASavedGameReadBackAndAChangedGameIsRefused)
{
    Variable_Global_Init();
    const int32_t score = Variable_GlobalIdByName("saved_score");
    const int32_t name = Variable_GlobalIdByName("saved_name");
    qwl::Value value(42.0);
    Variable_SetGlobal(score, NO_INDEX, value.get());
    qwl::Value text("ada");
    Variable_SetGlobal(name, NO_INDEX, text.get());
    MemoryValueStream saved;
    ASSERT_TRUE(Variable_SaveGlobals(&saved));
    // Reading uses up a stream, so each reader works on its own copy and saved stays at its start.
    MemoryValueStream skipped = saved;
    EXPECT_TRUE(Variable_SkipGlobals(&skipped));
    // Nothing may be left over: skipping has to consume exactly what saving wrote, or whatever
    // follows the globals in a save would be read from the wrong place.
    EXPECT_EQ(skipped.BytesLeft(), 0u);

    // Both globals are overwritten first, so the values checked below can only come from the save.
    // The name also turns into a number, which shows that the load restores the kind as well.
    qwl::Value other(7.0);
    Variable_SetGlobal(score, NO_INDEX, other.get());
    Variable_SetGlobal(name, NO_INDEX, other.get());
    MemoryValueStream reader = saved;
    ASSERT_TRUE(Variable_LoadGlobals(&reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindOwnVar(g_pGlobalObject, score)), 42.0);
    const RValue* restored = OVObjectBase_FindOwnVar(g_pGlobalObject, name);
    ASSERT_EQ(RValue_Kind(restored), VALUE_STRING);
    EXPECT_STREQ(restored->str->m_pText, "ada");

    // One more global than the save knows: the game has changed, which is
    // raised as a runtime error.
    Variable_GlobalIdByName("saved_later");
    MemoryValueStream stale = saved;
    EXPECT_EQ(ReportOf([&] { Variable_SkipGlobals(&stale); }), "Save game format has changed");
    // The failed skip may already have read part of the stream, so the load starts again from a
    // full copy.
    stale = saved;
    EXPECT_EQ(ReportOf([&] { Variable_LoadGlobals(&stale); }), "Save game format has changed");
    // The refused load leaves the globals as they were.
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindOwnVar(g_pGlobalObject, score)), 42.0);
    {
        ErrorSuppressScope suppressed;
        stale = saved;
        EXPECT_FALSE(Variable_LoadGlobals(&stale));
    }
}

TEST_F(Variables, TargetTypeNames)
{
    CInstance* self = Create(PARENT);
    CInstance* nameless = Create(NAMELESS);
    OVObjectBase* constructed = NewStruct();
    // The two class names cover the two spellings the lookup shortens: the qwl_Script_ prefix is
    // dropped, leaving "Vector", and a ___struct___ name becomes plain "struct" without its
    // number.
    constructed->m_pClassName = "qwl_Script_Vector";
    OVObjectBase* literal = NewStruct();
    literal->m_pClassName = "___struct___12";
    RValue methodValue;
    RValue_SetNewScriptRef(&methodValue);
    OVObjectBase* method = methodValue.obj;
    m_structs.push_back(method);
    auto as = [](OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); };

    struct Case {
        CInstance* self;
        int32_t target;
        const char* name;
    };
    // Besides -1, a target gets a name only if it is self's own object index. CHILD fails for a
    // self of PARENT, and NAMELESS fails even as self because it has no name to give.
    const Case cases[] = {
        {self, -1, "obj_parent"},       {as(constructed), -1, "Vector"},   {as(literal), -1, "struct"},
        {as(method), -1, "function"},   {self, OTHER, "<unknown_object>"}, {nameless, -1, "<unknown_object>"},
        {self, -4, "<unknown_object>"}, {self, CHILD, "<unknown_object>"}, {self, PARENT, "obj_parent"},
    };
    for (const Case& c : cases) {
        g_VariableNoInstance = false;
        EXPECT_STREQ(Variable_TargetTypeName(c.self, nullptr, c.target), c.name) << c.target;
        // The flag is checked both ways: it is raised with the placeholder name and stays clear
        // whenever a real name is returned.
        EXPECT_EQ(g_VariableNoInstance, std::strcmp(c.name, "<unknown_object>") == 0) << c.target;
    }
}

}  // namespace variables_test
