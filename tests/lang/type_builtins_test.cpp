// The type, method and weak-reference built-ins, in a small linked game: four
// compiled scripts (one records its arguments, two are struct constructors)
// and two objects with instances in a room; and the reference test behind
// handle_parse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/object/weak_ref.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/lang/internal_builtins.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/lang/type_builtins.h"
#include "runner/maths/math_functions.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/script_methods.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace type_builtins_test {

// --- the compiled side -----------------------------------------------------------

// What the recording script saw on its last call.
std::vector<RValue*> g_recordedPointers;
// The numbers are copied out during the call, so a test can compare them once the argument list is
// gone. Only the real member is read, so the recorded values mean something just for arguments
// that are reals.
std::vector<double> g_recordedValues;

// Returns its argument count, which lets a test tell both that the result reached the caller and
// how many arguments were passed: a call over {1, 2, 3} gives 3.
RValue* qwl_Script_record(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    g_recordedPointers.assign(args, args + argc);
    g_recordedValues.clear();
    for (int32_t i = 0; i < argc; ++i) g_recordedValues.push_back(args[i]->real);
    RValue_InitReal(result, argc);
    return result;
}

// Each script has a routine of its own: a method's function id is found by its routine.
RValue* qwl_Script_Vec(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }
RValue* qwl_Script_literal(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }
RValue* qwl_Script_thing(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }

// Grows the array it is called over past its storage, then reads its first
// argument: the arguments must survive the move.
RValue* g_growingArray = nullptr;
double g_firstArgumentAfterGrowing = 0;
RValue* qwl_Script_grow(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    // Growing to index 4096 makes the length 4097 and forces new storage. If the caller had passed
    // pointers into the old storage, the read of args[0] below would go through a dangling
    // pointer; -1 stands for a call without arguments.
    Array_GrowToInclude(g_growingArray->arr, 4096);
    g_firstArgumentAfterGrowing = argc > 0 ? args[0]->real : -1;
    return result;
}

// A routine that no row of the built-in table holds.
void NotABuiltin(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// These are positions in s_rows and in the script list of Game, so the three must keep the same
// order. A new script goes before SCRIPT_COUNT, which is also the row count the link record
// reports.
enum Script : int32_t { SCRIPT_RECORD, SCRIPT_VEC, SCRIPT_LITERAL, SCRIPT_THING, SCRIPT_GROW, SCRIPT_COUNT };
// Function ids share one number range: below this value they index the built-in table, from here
// on they name scripts. SCRIPT_VEC is 1, so Vec's function id is 100001, while a plain 1 means the
// built-in at index 1.
constexpr int32_t kScriptId = 100000;

// The first field is the name that the class tests read back: "qwl_Script_Vec" comes out of
// instanceof as "Vec", and the name with "___struct___" comes out as "struct". The second is the
// routine, cast to void* because rows do not carry its type.
OVCScriptRow s_rows[] = {
    {"qwl_Script_record", reinterpret_cast<void*>(qwl_Script_record), nullptr},
    {"qwl_Script_Vec", reinterpret_cast<void*>(qwl_Script_Vec), nullptr},
    {"qwl_Script____struct___0@literal", reinterpret_cast<void*>(qwl_Script_literal), nullptr},
    // Named like an object, so that is_instanceof can ask about instances.
    {"obj_thing", reinterpret_cast<void*>(qwl_Script_thing), nullptr},
    {"qwl_Script_grow", reinterpret_cast<void*>(qwl_Script_grow), nullptr},
};
OVCVarRow* s_noRows[] = {nullptr};

// Bound in SetUp and called with the record to fill. It points the record at static tables, so
// they must outlive the link.
void LinkScripts(OVCLinkRecord* record)
{
    record->scriptCount = SCRIPT_COUNT;
    record->varNames = s_noRows;
    record->builtinRefs = s_noRows;
    record->scripts = s_rows;
    record->stackTraceHead = &g_StackTraceHead;
}

// Values are positions in game.objects, so the order must match the one Game builds: obj_thing is
// 0 and obj_other is 1.
enum Object : int32_t { OBJ_THING, OBJ_OTHER };

gamedata::GameDescription Game()
{
    gamedata::GameDescription game;
    for (const OVCScriptRow& row : s_rows) game.codeEntries.push_back(row.name);
    // The number holds the code entry's position, with the constructor bit ORed in for Vec and the
    // struct literal. That bit is what later gives their methods OBJECT_FLAG_CONSTRUCTOR; a script
    // without it makes a plain method.
    game.scripts = {gamedata::ScriptDescription{s_rows[0].name, 0},
                    gamedata::ScriptDescription{s_rows[1].name, 1 | gamedata::kScriptConstructorBit},
                    gamedata::ScriptDescription{s_rows[2].name, 2 | gamedata::kScriptConstructorBit},
                    gamedata::ScriptDescription{s_rows[3].name, 3}, gamedata::ScriptDescription{s_rows[4].name, 4}};
    gamedata::ObjectDescription thing;
    thing.name = "obj_thing";
    gamedata::ObjectDescription other;
    other.name = "obj_other";
    game.objects = {thing, other};
    return game;
}

// --- values ----------------------------------------------------------------------

qwl::Value Raw(uint32_t kind, int64_t payload = 0)
{
    // Zeroed first, so that flags and unused payload are 0, then payload and kind are written
    // straight in with nothing allocated. Raw(VALUE_ARRAY) is therefore an array value whose array
    // pointer is null, which the misuse test of weak references relies on.
    RValue raw{};
    raw.v64 = payload;
    raw.kind = kind;
    return qwl::Value(raw);
}

// A null pointer is accepted and gives a value of kind object with no object in it, a case the
// built-ins must tell apart from a real struct.
qwl::Value Object(OVObjectBase* object)
{
    RValue raw{};
    RValue_InitObject(&raw, object);
    return qwl::Value(raw);
}

qwl::Value Ref(uint32_t typeCode, int32_t index)
{
    RValue raw{};
    RValue_InitRefTyped(&raw, typeCode, index);
    return qwl::Value(raw);
}

qwl::Value Array(std::initializer_list<qwl::Value> elements)
{
    // Begins as undefined and becomes an array with the first stored element. An empty list
    // therefore returns undefined and not an empty array.
    qwl::Value array;
    int32_t i = 0;
    for (const qwl::Value& element : elements) qwl::StoreElement(array.get(), i++, element);
    return array;
}

OVObjectBase* NewStruct()
{
    RValue value;
    RValue_SetNewStruct(&value);
    return value.obj;
}

std::string Text(const qwl::Value& value)
{
    // The marker differs from the texts the tests expect, so a result of another kind fails the
    // comparison with a readable message rather than passing as an empty string.
    return RValue_Kind(value.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(value.get()) : "<not a string>";
}

// A bool result as 0 or 1; -1 for anything else.
int Bool(const qwl::Value& value)
{
    // A bool keeps its 0 or 1 in the real member. The -1 lets a table row expect "no bool", as the
    // weak-reference tests do for undefined.
    return RValue_Kind(value.get()) == VALUE_BOOL ? static_cast<int>(value.get()->real) : -1;
}

int32_t BuiltinIndex(const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(Builtin_Find(name, &index)) << name;
    return index;
}

// Calls a built-in by name the way compiled code does, with the given self.
qwl::Value CallAs(CInstance* self, const char* name, std::initializer_list<qwl::Value> arguments)
{
    return test_support::CallBuiltin(name, self, {arguments.begin(), arguments.end()});
}

qwl::Value Call(const char* name, std::initializer_list<qwl::Value> arguments)
{
    return CallAs(nullptr, name, arguments);
}

// The message of the error the action raises; "" when it raises none.
template <typename Action>
std::string ErrorOf(Action&& action)
{
    const bool wasThrowing = g_ErrorsThrow;
    // While the flag is set a reported error arrives as an exception that the catch below can
    // read. The old setting comes back afterwards, so the calls outside ErrorOf run in the mode
    // they had before.
    g_ErrorsThrow = true;
    std::string message;
    try {
        action();
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = wasThrowing;
    return message;
}

// The linked game, loaded as the runner loads one, with the type rows
// registered after the groups the runner registers itself unless these
// include them.
class TypeBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Rows left from an earlier test would make the search for typeof below succeed although
        // this load registered nothing, so the table starts empty.
        Builtin_FreeTable();
        GameLink_Bind(LinkScripts);
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(Game());
        ASSERT_TRUE(test_support::LoadGameBytes(bytes) && Script_Prepare());
        // Once the maths group is among the groups the load registers, the
        // rows are there already: registered again, each built-in would have
        // a second, later index, and method_get_index answers the last one.
        int32_t typeOf = -1;
        if (!Builtin_Find("typeof", &typeOf)) BuiltinRegistry_RegisterGroups();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    // One test calls this and then SetUp in its middle to load the game a second time, so it must
    // leave a state that SetUp can start from.
    void TearDown() override
    {
        // The instances are reached through the room's active list but are freed after the room,
        // so their pointers are collected while the list can still be walked.
        std::vector<CInstance*> instances;
        for (CInstance* instance = m_room->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            instances.push_back(instance);
        m_room.reset();
        g_RunRoom = nullptr;
        // Freed now, while their object definitions exist, as the sweep
        // frees them: out of the remembered sets first, where the barrier
        // put them when they became roots.
        for (CInstance* instance : instances) {
            GC_ForgetObject(instance);
            instance->PreFree();
            OVObjectBase_Free(instance, false);
        }
        // Scripts, game data and link go in the reverse of the order SetUp made them, since what
        // is made later builds on what came earlier.
        Script_Free();
        GameData_Release();
        GameLink_Release();
        Builtin_FreeTable();
        g_recordedPointers.clear();
    }

    CInstance* Create(int32_t object) { return m_room->CreateInstanceAtDepth(0, 0, 0, object); }

    std::unique_ptr<CRoom> m_room;
};

// --- type tests ------------------------------------------------------------------

TEST_F(TypeBuiltins, TypeTestsAnswerForEveryKindOfValue)
{
    CInstance* instance = Create(OBJ_THING);
    qwl::Value weakRef = Call("weak_ref_create", {Object(NewStruct())});
    qwl::Value method = Call("method", {qwl::Value(), qwl::Value(static_cast<double>(BuiltinIndex("typeof")))});
    // The order fixes the digit positions in answers, so a test added here needs a digit in every
    // row. A real's "1000000010000" has its ones at places 1 and 9, is_real and is_numeric.
    const char* const tests[] = {"is_real",   "is_string", "is_array",   "is_ptr",     "is_undefined",
                                 "is_int32",  "is_int64",  "is_bool",    "is_numeric", "is_handle",
                                 "is_struct", "is_method", "is_callable"};
    // typeof is coarser than the tests: an instance and an object value without object fail all
    // thirteen, yet typeof calls both "struct". References count as numeric and as handles, and a
    // script reference is callable as well.
    struct Case {
        const char* what;
        qwl::Value value;
        const char* answers;  // one digit per test above, in that order
        const char* typeOf;
    } cases[] = {
        {"real", qwl::Value(-1.5), "1000000010000", "number"},
        {"string", qwl::Value("a"), "0100000000000", "string"},
        {"array", Array({qwl::Value(1.0)}), "0010000000000", "array"},
        {"pointer", Raw(VALUE_PTR, 0x10), "0001000000000", "ptr"},
        {"undefined", qwl::Value(), "0000100000000", "undefined"},
        {"int32", Raw(VALUE_INT32, -3), "0000010010000", "int32"},
        {"int64", Raw(VALUE_INT64, -3), "0000001010000", "int64"},
        {"bool", qwl::Value(true), "0000000110001", "bool"},  // true is 1, a built-in's index
        {"null", Raw(VALUE_NULL), "0000000000000", "null"},
        {"instance reference", Ref(REFTYPE_INSTANCE, instance->i_id), "0000000011000", "ref"},
        {"struct", Object(NewStruct()), "0000000000100", "struct"},
        {"method", method, "0000000000111", "method"},
        {"weak reference", weakRef, "0000000000100", "struct"},
        {"instance", Object(instance), "0000000000000", "struct"},
        {"object value without object", Object(nullptr), "0000000000000", "struct"},
        // Function ids: the tests of callables know them, is_method does not.
        {"a number naming a script", qwl::Value(kScriptId + 1.0), "1000000010001", "number"},
        {"a number naming a built-in", qwl::Value(0.0), "1000000010001", "number"},
        {"a number naming no script", qwl::Value(kScriptId + 9.0), "1000000010000", "number"},
        {"a number between built-ins and scripts", qwl::Value(99999.0), "1000000010000", "number"},
        {"a script reference", Ref(REFTYPE_SCRIPT, SCRIPT_VEC), "0000000011001", "ref"},
        {"a script reference holding an id", Ref(REFTYPE_SCRIPT, kScriptId + 1), "0000000011001", "ref"},
        {"a sprite reference", Ref(REFTYPE_SPRITE, 0), "0000000011000", "ref"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string answers;
        // A result that is no bool adds "-1", which makes the string too long to match, so a wrong
        // kind cannot pass as a 0.
        for (const char* test : tests) answers += std::to_string(Bool(Call(test, {c.value})));
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(Text(Call("typeof", {c.value})), c.typeOf);
    }
}

TEST_F(TypeBuiltins, NaNAndInfinityTestsNeverReport)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Values that cannot be read as a number count as NaN, "abc" among them, while "12" is
    // converted first and is not. A pointer is the exception: it gives false for both and reports
    // nothing.
    struct Case {
        const char* what;
        qwl::Value value;
        int isNaN;
        int isInfinity;
    } cases[] = {
        {"text that is no number", qwl::Value("abc"), 1, 0},
        {"numeric text", qwl::Value("12"), 0, 0},
        {"undefined", qwl::Value(), 1, 0},
        {"an array", Array({qwl::Value(1.0)}), 1, 0},
        {"a struct", Object(NewStruct()), 1, 0},
        {"NaN", qwl::Value(nan), 1, 0},
        {"minus infinity", qwl::Value(-infinity), 0, 1},
        {"an int32", Raw(VALUE_INT32, 7), 0, 0},
        {"a pointer, which reads as no number", Raw(VALUE_PTR, 0x10), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both calls run with errors thrown, so an empty message means neither reported one. The
        // g_ErrorPending check after it covers an error that was noted without being thrown.
        EXPECT_EQ(ErrorOf([&] {
                      EXPECT_EQ(Bool(Call("is_nan", {c.value})), c.isNaN);
                      EXPECT_EQ(Bool(Call("is_infinity", {c.value})), c.isInfinity);
                  }),
                  "");
        EXPECT_FALSE(g_ErrorPending);
    }
}

TEST_F(TypeBuiltins, TypeofOfAnUnsetValueReportsAndInt64Converts)
{
    qwl::Value result;
    EXPECT_EQ(ErrorOf([&] { result = Call("typeof", {Raw(VALUE_UNSET)}); }), "typeof : argument is unset");
    EXPECT_EQ(RValue_Kind(result.get()), VALUE_UNDEFINED);
    // 3e10 does not fit in 32 bits, so a conversion through int32 would lose it. The fraction of
    // 30000000000.9 is cut off and not rounded, and an int64 passes through unchanged.
    for (const qwl::Value& value : {qwl::Value(3e10), qwl::Value(30000000000.9), Raw(VALUE_INT64, 30000000000)}) {
        const qwl::Value big = Call("int64", {value});
        EXPECT_EQ(big.get()->kind, VALUE_INT64);
        EXPECT_EQ(big.get()->v64, INT64_C(30000000000));
    }
}

// --- instanceof and is_instanceof ------------------------------------------------------

TEST_F(TypeBuiltins, InstanceofNamesTheClass)
{
    CInstance* instance = Create(OBJ_THING);
    qwl::Value vec = Call("method", {qwl::Value(), qwl::Value(kScriptId + 1.0)});
    qwl::Value literal = Call("method", {qwl::Value(), qwl::Value(kScriptId + 2.0)});
    // The row pairs a built-in's name with its table index, which qwl::New uses to reach
    // @@NewQWLObject@@. The index is looked up here because it depends on the order of
    // registration.
    const OVCVarRow newRow = {"@@NewQWLObject@@", BuiltinIndex("@@NewQWLObject@@")};
    OVObjectBase* bare = NewStruct();
    OVObjectBase* named = NewStruct();
    named->m_pClassName = "Own";  // a struct's own class name counts only without a prototype

    // The name comes from the prototype: Vec's is "qwl_Script_Vec" and the prefix is dropped.
    // Without a prototype the struct's own m_pClassName answers, and with neither the result is
    // "<unknown>".
    struct Case {
        const char* what;
        qwl::Value value;
        const char* name;  // null: undefined
    } cases[] = {
        {"a struct its constructor made", qwl::New(nullptr, nullptr, newRow, *vec.get()), "Vec"},
        {"an anonymous struct literal", qwl::New(nullptr, nullptr, newRow, *literal.get()), "struct"},
        {"a plain object", CallAs(nullptr, "@@NewObject@@", {}), "Object"},
        {"a struct without prototype or class", Object(bare), "<unknown>"},
        {"a struct with a class of its own", Object(named), "Own"},
        {"an instance", Object(instance), "instance"},
        {"a method", vec, "function"},
        {"a weak reference", Call("weak_ref_create", {Object(bare)}), "weakref"},
        {"a number", qwl::Value(1.0), nullptr},
        {"an instance id", qwl::Value(static_cast<double>(instance->i_id)), nullptr},
        {"an object value without object", Object(nullptr), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qwl::Value name = Call("instanceof", {c.value});
        if (c.name == nullptr)
            EXPECT_EQ(RValue_Kind(name.get()), VALUE_UNDEFINED);
        else
            EXPECT_EQ(Text(name), c.name);
    }

    // The global object has no class of its own when the runner makes it bare.
    OVObjectBase* const global = g_pGlobalObject;
    // The same struct gave "<unknown>" above, so "global" comes from being the global object and
    // not from its fields. The check is an EXPECT, so the old pointer is put back even when it
    // fails.
    g_pGlobalObject = bare;
    EXPECT_EQ(Text(Call("instanceof", {Object(bare)})), "global");
    g_pGlobalObject = global;

    EXPECT_EQ(ErrorOf([] { Call("instanceof", {}); }), "too many arguments to instanceof");
    EXPECT_EQ(ErrorOf([] {
                  Call("instanceof", {qwl::Value(1.0), qwl::Value(2.0)});
              }),
              "too many arguments to instanceof");
}

TEST_F(TypeBuiltins, IsInstanceofComparesTheConstructorsNameAlongThePrototypeChain)
{
    CInstance* thing = Create(OBJ_THING);
    CInstance* other = Create(OBJ_OTHER);
    qwl::Value vec = Call("method", {qwl::Value(), qwl::Value(kScriptId + 1.0)});
    const OVCVarRow newRow = {"@@NewQWLObject@@", BuiltinIndex("@@NewQWLObject@@")};
    qwl::Value made = qwl::New(nullptr, nullptr, newRow, *vec.get());
    // A struct whose prototype's prototype is Vec's.
    OVObjectBase* derived = NewStruct();
    // The match is two steps up from the struct, so a test of the direct prototype alone would
    // miss it.
    derived->m_pPrototype = NewStruct();
    derived->m_pPrototype->m_pPrototype = made.get()->obj->m_pPrototype;
    // A struct named like Vec, but with no prototype.
    OVObjectBase* bare = NewStruct();
    // The search starts at the prototype and not at the struct, so this name is not compared and
    // the answer is false.
    bare->m_pClassName = "qwl_Script_Vec";
    OVObjectBase* typedLike = NewStruct();
    typedLike->m_pPrototype = NewStruct();
    typedLike->m_pPrototype->m_pClassName = "typeof";

    const int32_t typeOf = BuiltinIndex("typeof");
    // Bit 24 is 16777216. Added to a built-in's index it is ignored and the lookup still finds
    // typeof; added to 100001 it gives 16877217, which names no script, and the answer is false.
    // SCRIPT_THING matches an instance because its name equals the object's name.
    struct Case {
        const char* what;
        qwl::Value value;
        qwl::Value constructor;
        bool expected;
    } cases[] = {
        {"its constructor as a method", made, vec, true},
        {"its constructor's script id", made, qwl::Value(kScriptId + 1.0), true},
        {"another script", made, qwl::Value(kScriptId + 3.0), false},
        {"a prototype further up", Object(derived), vec, true},
        {"no prototype, whatever its own class", Object(bare), vec, false},
        {"an instance and its object's name", Object(thing), qwl::Value(kScriptId + 3.0), true},
        {"an instance of another object", Object(other), qwl::Value(kScriptId + 3.0), false},
        {"a built-in's name", Object(typedLike), qwl::Value(static_cast<double>(typeOf)), true},
        {"a built-in's index with bit 24 set", Object(typedLike), qwl::Value(typeOf + 16777216.0), true},
        {"a script id with bit 24 set", made, qwl::Value(kScriptId + 1.0 + 16777216.0), false},
        {"no function", made, qwl::Value(-1.0), false},
        {"a missing script", made, qwl::Value(kScriptId + 9.0), false},
        {"a method without script", made, Call("method", {qwl::Value(), qwl::Value(double(typeOf))}), false},
        {"a struct as constructor", made, Object(NewStruct()), false},
        {"a number as value", qwl::Value(1.0), vec, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bool gives -1 for anything that is not a bool, so even the rows that expect false need a
        // real bool from the call.
        EXPECT_EQ(Bool(Call("is_instanceof", {c.value, c.constructor})), c.expected);
    }
}

// --- method ----------------------------------------------------------------------

CScriptRef* MethodOf(const qwl::Value& value)
{
    // Null for anything but a method object, so a test can stop with ASSERT_NE before it reads the
    // method's fields.
    return RValue_Kind(value.get()) == VALUE_OBJECT && Object_IsMethod(value.get()->obj)
               ? static_cast<CScriptRef*>(value.get()->obj)
               : nullptr;
}

TEST_F(TypeBuiltins, AnUnboundMethodOfAnIdIsOneObjectForTheRun)
{
    const qwl::Value vecId(kScriptId + 1.0);
    const qwl::Value typeOfId(static_cast<double>(BuiltinIndex("typeof")));
    // One script id and one built-in index, because the two are built in different ways, with a
    // compiled routine for one and a native routine for the other, and both must be cached.
    for (const qwl::Value& id : {vecId, typeOfId}) {
        SCOPED_TRACE(id.get()->real);
        const qwl::Value first = Call("method", {qwl::Value(), id});
        ASSERT_NE(MethodOf(first), nullptr);
        EXPECT_EQ(Call("method", {qwl::Value(), id}).get()->obj, first.get()->obj);
        // What the argument getters and Method_Call make of an id is that object too.
        qwl::Value made;
        Method_NewUnbound(made.get(), static_cast<int32_t>(id.get()->real), nullptr, nullptr);
        EXPECT_EQ(made.get()->obj, first.get()->obj);
    }
    // A method made from a script's method value is new every time.
    const qwl::Value vec = Call("method", {qwl::Value(), vecId});
    const qwl::Value copy = Call("method", {qwl::Value(), vec});
    EXPECT_NE(copy.get()->obj, vec.get()->obj);
    EXPECT_NE(Call("method", {qwl::Value(), vec}).get()->obj, copy.get()->obj);
    EXPECT_EQ(MethodOf(copy)->m_pCompiledRoutine, MethodOf(vec)->m_pCompiledRoutine);
    // A script reference holds the function id itself: the same method as the
    // id; one holding the script's bare index names the built-in of that index.
    EXPECT_EQ(Call("method", {qwl::Value(), Ref(REFTYPE_SCRIPT, kScriptId + SCRIPT_VEC)}).get()->obj,
              Call("method", {qwl::Value(), vecId}).get()->obj);
    EXPECT_EQ(Call("method", {qwl::Value(), Ref(REFTYPE_SCRIPT, SCRIPT_VEC)}).get()->obj,
              Call("method", {qwl::Value(), qwl::Value(double(SCRIPT_VEC))}).get()->obj);
    // -16 asks for an unbound method without looking for an instance.
    EXPECT_EQ(Call("method", {qwl::Value(-16.0), vecId}).get()->obj, Call("method", {qwl::Value(), vecId}).get()->obj);

    // A game loaded anew brings its own scripts: the old methods do not answer for them.
    TearDown();
    SetUp();
    const CScriptRef* reloaded = MethodOf(Call("method", {qwl::Value(), vecId}));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, MethodOf(vec));
    // The statics must be those of the script just loaded; a method kept from the first load would
    // point at the old script's.
    EXPECT_EQ(reloaded->m_pStatics, CScript_GetPrototype(Script_Get(SCRIPT_VEC)));
}

TEST_F(TypeBuiltins, AMethodOfAScriptIsBuiltFromTheScript)
{
    // The raw pointer stays good after the temporary value is gone, because the unbound method of
    // an id is kept for the run.
    const CScriptRef* vec = MethodOf(Call("method", {qwl::Value(), qwl::Value(kScriptId + 1.0)}));
    ASSERT_NE(vec, nullptr);
    CScript* script = Script_Get(SCRIPT_VEC);
    EXPECT_STREQ(vec->m_pName, "qwl_Script_Vec");
    EXPECT_STREQ(vec->m_pClassName, "method");
    EXPECT_EQ(vec->m_pPrototype, Method_GetPrototype());
    EXPECT_EQ(reinterpret_cast<void*>(vec->m_pCompiledRoutine), s_rows[SCRIPT_VEC].routine);
    EXPECT_NE(vec->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
    ASSERT_NE(CScript_GetPrototype(script), nullptr);
    EXPECT_EQ(vec->m_pStatics, CScript_GetPrototype(script));
    EXPECT_STREQ(vec->m_pStatics->m_pClassName, "qwl_Script_Vec");
    // Only `new` prepares a constructor: the method holds no members and no
    // instance test.
    EXPECT_EQ(vec->m_pVariables == nullptr ? 0 : vec->m_pVariables->Count(), 0);
    EXPECT_EQ(vec->m_instanceTest, nullptr);

    // A plain script makes no constructor.
    const CScriptRef* recordScript = MethodOf(Call("method", {qwl::Value(), qwl::Value(double(kScriptId))}));
    ASSERT_NE(recordScript, nullptr);
    EXPECT_EQ(recordScript->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);

    // Ids that name nothing.
    const qwl::Value missing = Call("method", {qwl::Value(), qwl::Value(kScriptId + 9.0)});
    // An id in the script range without a script, here 100009, still gives kind object but with a
    // null pointer. The ids -1 and 16877217 and a plain struct give undefined. A caller must
    // therefore look at the pointer as well as the kind.
    EXPECT_EQ(missing.get()->kind, VALUE_OBJECT);
    EXPECT_EQ(missing.get()->obj, nullptr);
    EXPECT_EQ(RValue_Kind(Call("method", {qwl::Value(), qwl::Value(-1.0)}).get()), VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(Call("method", {qwl::Value(), qwl::Value(kScriptId + 1.0 + 16777216.0)}).get()),
              VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(Call("method", {qwl::Value(), Object(NewStruct())}).get()), VALUE_UNDEFINED);
}

// instanceof asks a constructor's method only once a `new` has run it, and
// then knows the structs it makes.
TEST_F(TypeBuiltins, NewPreparesTheConstructorThatMethodMade)
{
    const qwl::Value vecId(kScriptId + 1.0);
    const qwl::Value vec = Call("method", {qwl::Value(), vecId});
    const qwl::Value plain = Object(NewStruct());
    // This must run before the first new: m_instanceTest is still null then, and asking a method
    // without it is reported as an error.
    EXPECT_EQ(ErrorOf([&] {
                  Call("@@instanceof@@", {vec, plain});
              }),
              "Trying to find instances of something which isn't a function (1)");

    // The constructor is passed as an id, not as vec. The id leads to the same cached method, so
    // preparing it also changes vec, as the next checks show.
    const qwl::Value made = Call("@@NewQWLObject@@", {vecId});
    ASSERT_EQ(RValue_Kind(made.get()), VALUE_OBJECT);
    EXPECT_EQ(MethodOf(vec)->m_instanceTest, Function_HasInstance);
    EXPECT_EQ(Bool(Call("@@instanceof@@", {vec, made})), 1);
    EXPECT_EQ(Bool(Call("@@instanceof@@", {vec, plain})), 0);
}

TEST_F(TypeBuiltins, ABoundMethodIsNewEveryTimeAndKnowsItsSelf)
{
    CInstance* instance = Create(OBJ_THING);
    OVObjectBase* target = NewStruct();
    const qwl::Value vecId(kScriptId + 1.0);
    const qwl::Value typeOfId(static_cast<double>(BuiltinIndex("typeof")));

    for (const qwl::Value& id : {vecId, typeOfId}) {
        SCOPED_TRACE(id.get()->real);
        const qwl::Value first = Call("method", {Object(target), id});
        const qwl::Value second = Call("method", {Object(target), id});
        ASSERT_NE(MethodOf(first), nullptr);
        EXPECT_NE(first.get()->obj, second.get()->obj);
        EXPECT_NE(first.get()->obj, Call("method", {qwl::Value(), id}).get()->obj) << "a bound method is not cached";
        EXPECT_EQ(Call("method_get_self", {first}).get()->obj, target);

        // A number is an instance target: an instance id, or -1 for self.
        for (const qwl::Value& number : {qwl::Value(static_cast<double>(instance->i_id)), qwl::Value(-1.0)}) {
            // self is the instance here, so -1 and the instance's own id end in the same target. A
            // number target is kept as an id, which method_get_self gives back as a real, while a
            // struct target comes back as the object.
            const qwl::Value bound = CallAs(instance, "method", {number, id});
            const qwl::Value self = Call("method_get_self", {bound});
            EXPECT_EQ(RValue_Kind(self.get()), VALUE_REAL);
            EXPECT_EQ(self.get()->real, instance->i_id);
        }
    }
    EXPECT_EQ(RValue_Kind(Call("method_get_self", {Call("method", {qwl::Value(), vecId})}).get()), VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(Call("method_get_self", {qwl::Value(1.0)}).get()), VALUE_UNDEFINED);

    qwl::Value unfound;
    EXPECT_EQ(ErrorOf([&] {
                  unfound = Call("method", {qwl::Value(999999.0), vecId});
              }),
              "Unable to find instance for id 999999");
    EXPECT_EQ(RValue_Kind(unfound.get()), VALUE_UNDEFINED);
}

TEST_F(TypeBuiltins, ANativeFunctionObjectIsItsOwnMethod)
{
    CScriptRef* native = JS_CreateNativeFunction(F_Typeof, 1, false);
    // The target makes no difference: the function object comes back itself, neither copied nor
    // bound. m_boundSelf is checked below because the second round passes a struct that binding
    // would have stored there.
    for (qwl::Value target : {qwl::Value(), Object(NewStruct())}) {
        const qwl::Value method = Call("method", {target, Object(native)});
        EXPECT_EQ(method.get()->obj, native);
    }
    EXPECT_NE(native->m_boundSelf.kind, VALUE_OBJECT);

    const qwl::Value fromId = Call("method", {qwl::Value(), qwl::Value(double(BuiltinIndex("typeof")))});
    const CScriptRef* function = MethodOf(fromId);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(fromId.get()->flags, 1u);
    EXPECT_EQ(function->m_pNativeRoutine, F_Typeof);
    EXPECT_STREQ(function->m_pClassName, "Function");
    // Nameless, as every native function object is: it reads as "function".
    EXPECT_EQ(function->m_pName, nullptr);
    // Unlike a method value of a script, which is copied on each call, a native function comes
    // back as the same object.
    EXPECT_EQ(Call("method", {qwl::Value(), fromId}).get()->obj, function);
}

// --- method_call, method_get_index -----------------------------------------------------

TEST_F(TypeBuiltins, MethodCallPassesTheElementsOfTheRangeInOrder)
{
    qwl::Value record = Call("method", {qwl::Value(), qwl::Value(double(kScriptId + SCRIPT_RECORD))});
    qwl::Value array = Array({qwl::Value(1.0), qwl::Value(2.0), qwl::Value(3.0)});
    // range holds the optional offset and length. A negative offset counts from the end and a
    // negative length walks backwards: -1 with -2 over {1, 2, 3} gives 3, 2. An offset of -5
    // starts at the first element. An offset of 5 gives nothing forwards, but with length -2 still
    // reaches the 3.
    struct Case {
        std::vector<qwl::Value> range;
        std::vector<double> values;
    } cases[] = {
        {{}, {1, 2, 3}},
        {{qwl::Value(1.0)}, {2, 3}},
        {{qwl::Value(-1.0), qwl::Value(-2.0)}, {3, 2}},
        {{qwl::Value(-5.0)}, {1, 2, 3}},
        {{qwl::Value(5.0)}, {}},
        {{qwl::Value(5.0), qwl::Value(-2.0)}, {3}},
        {{qwl::Value(0.0), qwl::Value(2.0)}, {1, 2}},
    };
    const int32_t methodCall = BuiltinIndex("method_call");
    for (Case& c : cases) {
        SCOPED_TRACE(c.values.size());
        // The argument count differs by row, so the list is built by hand in the order function,
        // array, offset, length. The pointers refer to record, array and c.range, which must stay
        // unchanged until the call returns.
        std::vector<RValue*> pointers = {record.get(), array.get()};
        for (qwl::Value& value : c.range) pointers.push_back(value.get());
        g_recordedPointers = {nullptr};
        qwl::Value result;
        Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(pointers.size()), methodCall,
                     pointers.data());
        EXPECT_EQ(g_recordedValues, c.values);
        EXPECT_EQ(result.get()->real, static_cast<double>(c.values.size())) << "the call's result";
    }

    // Through the function id, not only a method value.
    Call("method_call", {qwl::Value(double(kScriptId + SCRIPT_RECORD)), array, qwl::Value(2.0)});
    EXPECT_EQ(g_recordedValues, std::vector<double>{3});

    // The list is set to one null as a mark. Had the script run without arguments the list would
    // be empty, so a size of 1 shows that it was not called.
    g_recordedPointers = {nullptr};
    EXPECT_EQ(RValue_Kind(Call("method_call", {record}).get()), VALUE_UNDEFINED);
    EXPECT_EQ(g_recordedPointers.size(), 1u) << "fewer than two arguments call nothing";
    EXPECT_EQ(ErrorOf([&] {
                  Call("method_call", {record, qwl::Value(1.0)});
              }),
              "method_call : argument 1 must be an array");

    // A function that grows the array it is called over still reads its arguments.
    g_growingArray = array.get();
    Call("method_call", {qwl::Value(double(kScriptId + SCRIPT_GROW)), array});
    EXPECT_EQ(g_firstArgumentAfterGrowing, 1.0);
    EXPECT_EQ(array.get()->arr->m_length, 4097);
}

TEST_F(TypeBuiltins, MethodGetIndexGivesAScriptReferenceToTheFunctionId)
{
    const int32_t typeOf = BuiltinIndex("typeof");
    qwl::Value compiled;
    // This method comes from the routine alone, with no script id. method_get_index has to find
    // the row in s_rows with the same routine, which is row 0, so the answer is 100000.
    RValue_SetNewMethod(compiled.get(), qwl_Script_record, nullptr);
    // A routine that no table row holds still gives a reference, with index -1, so a caller must
    // test the index and not just the kind.
    struct Case {
        const char* what;
        qwl::Value method;
        int32_t index;
    } cases[] = {
        {"a script's method", Call("method", {qwl::Value(), qwl::Value(kScriptId + 3.0)}), kScriptId + 3},
        {"a bound method", Call("method", {Object(NewStruct()), qwl::Value(kScriptId + 1.0)}), kScriptId + 1},
        {"a method of compiled code", compiled, kScriptId + SCRIPT_RECORD},
        {"a built-in's method", Call("method", {qwl::Value(), qwl::Value(double(typeOf))}), typeOf},
        {"a native function of no built-in", Object(JS_CreateNativeFunction(NotABuiltin, 0, false)), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qwl::Value index = Call("method_get_index", {c.method});
        ASSERT_EQ(index.get()->kind, VALUE_REF);
        EXPECT_EQ(RValue_RefType(index.get()), REFTYPE_SCRIPT);
        EXPECT_EQ(RValue_RefIndex(index.get()), c.index);
        EXPECT_EQ(Method_GetIndex(c.method.get()), c.index);
    }
    // The reference it gives calls the script, as a value and through method_call.
    qwl::Value reference =
        Call("method_get_index", {Call("method", {qwl::Value(), qwl::Value(double(kScriptId + SCRIPT_RECORD))})});
    qwl::Value array = Array({qwl::Value(4.0), qwl::Value(5.0)});
    Call("method_call", {reference, array});
    EXPECT_EQ(g_recordedValues, (std::vector<double>{4, 5}));
    qwl::Value argument(6.0);
    RValue* args[] = {argument.get()};
    qwl::Value result;
    Method_Call(nullptr, nullptr, result.get(), 1, reference.get(), args);
    EXPECT_EQ(g_recordedValues, std::vector<double>{6});
    // A built-in's reference calls that built-in, also through script_execute.
    qwl::Value builtin = Call("method_get_index", {Call("method", {qwl::Value(), qwl::Value(double(typeOf))})});
    for (const qwl::Value& answer : {Call("method_call", {builtin, Array({qwl::Value(4.0)})}),
                                     Call("script_execute", {builtin, qwl::Value(4.0)})})
        EXPECT_STREQ(RValue_GetStringOrEmpty(answer.get()), "number");
    Method_Call(nullptr, nullptr, result.get(), 1, builtin.get(), args);
    EXPECT_STREQ(RValue_GetStringOrEmpty(result.get()), "number");
    // A function id as a number is not looked up here and gives undefined, though method_call
    // accepts the same kind of number; an array raises an error instead.
    EXPECT_EQ(RValue_Kind(Call("method_get_index", {qwl::Value(kScriptId + 1.0)}).get()), VALUE_UNDEFINED);
    EXPECT_EQ(ErrorOf([] { Call("method_get_index", {Array({qwl::Value(1.0)})}); }),
              "unhandled type for JS_IsCallable 2");
}

// --- weak references -------------------------------------------------------------------

TEST_F(TypeBuiltins, AWeakReferenceFollowsItsTargetsLife)
{
    OVObjectBase* target = NewStruct();
    CInstance* instance = Create(OBJ_THING);
    qwl::Value weak = Call("weak_ref_create", {Object(target)});
    qwl::Value weakInstance = Call("weak_ref_create", {Object(instance)});
    ASSERT_EQ(RValue_Kind(weak.get()), VALUE_OBJECT);
    EXPECT_EQ(weak.get()->obj->m_objectKind, OBJECT_KIND_WEAKREF);
    EXPECT_EQ(static_cast<CWeakRef*>(weak.get()->obj)->m_pTarget, target);
    EXPECT_EQ(Bool(Call("weak_ref_alive", {weak})), 1);
    EXPECT_EQ(Bool(Call("weak_ref_alive", {weakInstance})), 1);
    EXPECT_EQ(Bool(Call("weak_ref_any_alive", {Array({weak})})), 1);

    // The collector's free of the target clears it.
    OVObjectBase_Free(target, false);
    EXPECT_EQ(Bool(Call("weak_ref_alive", {weak})), 0);
    EXPECT_EQ(Bool(Call("weak_ref_alive", {weakInstance})), 1);
    EXPECT_EQ(RValue_Kind(Call("weak_ref_alive", {Object(NewStruct())}).get()), VALUE_UNDEFINED);

    // An element that is no weak reference makes the result undefined even behind a live one, so
    // the scan does not stop at the first hit. An offset of -1 does not count from the end as in
    // method_call: just the dead first element is looked at, giving 0, where the last would have
    // given 1. An empty range gives undefined.
    struct Case {
        const char* what;
        std::vector<qwl::Value> arguments;
        int expected;  // -1: undefined
    } cases[] = {
        {"a dead one alone", {Array({weak})}, 0},
        {"a live one after a dead one", {Array({weak, weakInstance})}, 1},
        {"something else among them", {Array({weakInstance, qwl::Value(5.0)})}, -1},
        {"something else before a live one", {Array({qwl::Value(5.0), weakInstance})}, -1},
        {"a negative offset shortens the range", {Array({weak, weakInstance}), qwl::Value(-1.0)}, 0},
        {"an offset", {Array({qwl::Value(5.0), weakInstance}), qwl::Value(1.0)}, 1},
        {"a length", {Array({weak, qwl::Value(5.0)}), qwl::Value(0.0), qwl::Value(1.0)}, 0},
        {"an offset at the end", {Array({weak}), qwl::Value(1.0)}, -1},
        {"a length of 0", {Array({weak}), qwl::Value(0.0), qwl::Value(0.0)}, -1},
    };
    const int32_t anyAlive = BuiltinIndex("weak_ref_any_alive");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RValue*> pointers;
        for (qwl::Value& value : c.arguments) pointers.push_back(value.get());
        qwl::Value result;
        Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(pointers.size()), anyAlive, pointers.data());
        EXPECT_EQ(Bool(result), c.expected);
        if (c.expected < 0) {
            EXPECT_EQ(RValue_Kind(result.get()), VALUE_UNDEFINED);
        }
    }
}

TEST_F(TypeBuiltins, WeakReferenceMisuseIsReported)
{
    // weak_ref_any_alive takes one to three arguments, so both none and four are refused. An array
    // value whose pointer is null has a message of its own, apart from the one for a value that is
    // no array.
    struct Case {
        const char* name;
        std::vector<qwl::Value> arguments;
        const char* message;
    } cases[] = {
        {"weak_ref_create", {}, "incorrect number of arguments to weak_ref_create"},
        {"weak_ref_create", {qwl::Value(5.0)}, "invalid argument passed to weak_ref_create"},
        {"weak_ref_create", {Object(nullptr)}, "invalid argument passed to weak_ref_create"},
        {"weak_ref_alive", {}, "incorrect number of arguments to weak_ref_alive"},
        {"weak_ref_any_alive", {}, "incorrect number of arguments to weak_ref_any_alive"},
        {"weak_ref_any_alive",
         {qwl::Value(), qwl::Value(), qwl::Value(), qwl::Value()},
         "incorrect number of arguments to weak_ref_any_alive"},
        {"weak_ref_any_alive", {qwl::Value(5.0)}, "first argument to weak_ref_any_alive is not an array"},
        {"weak_ref_any_alive", {Raw(VALUE_ARRAY)}, "array passed to weak_ref_any_alive is invalid"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<RValue*> pointers;
        for (qwl::Value& value : c.arguments) pointers.push_back(value.get());
        qwl::Value result;
        EXPECT_EQ(ErrorOf([&] {
                      Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(pointers.size()),
                                   BuiltinIndex(c.name), pointers.data());
                  }),
                  c.message);
        EXPECT_EQ(RValue_Kind(result.get()), VALUE_UNDEFINED);
    }
}

// --- references ------------------------------------------------------------------------

// A kind whose owner has not filled its entry answers as its empty table would.
TEST_F(TypeBuiltins, ReferencesOfKindsWithoutAnOwnerAnswerAsEmptyTables)
{
    const RefValidityHooks saved = g_RefValidityHooks;
    // With the hooks empty OBJ_OTHER is not valid although the game defines it, while scripts are
    // still checked against the loaded game. A count of 0 is compared signed, so -1 passes and 0
    // does not. The instance id 99999 is valid though this test makes no instance.
    g_RefValidityHooks = RefValidityHooks{};
    struct Case {
        uint32_t typeCode;
        int32_t index;
        bool valid;
    } cases[] = {
        {REFTYPE_OBJECT, OBJ_OTHER, false}, {REFTYPE_SPRITE, 0, false},        {REFTYPE_SCRIPT, SCRIPT_THING, true},
        {REFTYPE_SURFACE, -1, true},        {REFTYPE_SURFACE, 0, false},       {REFTYPE_INSTANCE, 99999, true},
        {REFTYPE_INSTANCE, 100000, false},  {REFTYPE_DS_MAP, 0, false},        {REFTYPE_BUFFER, -1, true},
        {REFTYPE_VERTEX_FORMAT, 0, false},  {REFTYPE_VERTEX_FORMAT, -1, true}, {REFTYPE_TIME_SOURCE, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ref_IsValid(c.typeCode, c.index), c.valid) << std::hex << c.typeCode << std::dec << " " << c.index;
    g_RefValidityHooks = saved;
}

TEST_F(TypeBuiltins, ReferencesAreValidWhenWhatTheyNameExists)
{
    CInstance* instance = Create(OBJ_THING);
    const auto lastId = static_cast<int32_t>(g_LastInstanceId);
    const int32_t sprite = Sprite_Add(new CSprite());
    const int32_t room = Room_Add();
    const int32_t background = Background_Add(new CBackground(), "bg_test");
    // An unknown type code counts as valid whatever its index. The particle emitter is not checked
    // against a table either: 12345 passes though no emitter was made.
    struct Case {
        uint32_t typeCode;
        int32_t index;
        bool valid;
    } cases[] = {
        {REFTYPE_OBJECT, OBJ_OTHER, true},
        {REFTYPE_OBJECT, 7, false},
        {REFTYPE_SPRITE, sprite, true},
        {REFTYPE_SPRITE, sprite + 1, false},
        {REFTYPE_SCRIPT, SCRIPT_THING, true},
        {REFTYPE_SCRIPT, SCRIPT_COUNT, false},
        {REFTYPE_ROOM, room, true},
        {REFTYPE_ROOM, room + 1, false},
        {REFTYPE_BACKGROUND, background, true},
        {REFTYPE_BACKGROUND, background + 1, false},
        {REFTYPE_FONT, 0, false},
        {REFTYPE_SURFACE, 0, false},  // no surface made
        {REFTYPE_SOUND, 0, false},
        {REFTYPE_INSTANCE, instance->i_id, true},
        {REFTYPE_INSTANCE, lastId, true},
        {REFTYPE_INSTANCE, lastId + 1, false},
        {REFTYPE_DS_MAP, 0, false},
        {REFTYPE_BUFFER, 0, false},
        {REFTYPE_BUFFER, -1, true},       // counts are compared signed
        {REFTYPE_TIME_SOURCE, 0, true},   // the built-in global source
        {REFTYPE_TIME_SOURCE, 3, false},  // none made
        {REFTYPE_PARTICLE_EMITTER, 12345, true},
        {0xFFFFFFFFu, 0, true},
        {0x2000040u, 0, true},  // no data-structure kind of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ref_IsValid(c.typeCode, c.index), c.valid) << std::hex << c.typeCode << std::dec << " " << c.index;
    // The tables are global and would carry these entries into the next test.
    Sprite_FreeAll();
    Room_FreeAll();
    Background_Clear();

    // Kept in a named string because the table below stores its c_str pointer.
    const std::string instanceText = "ref instance " + std::to_string(instance->i_id);
    // "ref script 9" has a good type but no such script, and the reference is not made. For "time"
    // the unknown type code passes as valid, so a reference still comes out, with index 0.
    struct Parse {
        const char* text;
        bool made;
        uint32_t typeCode;
        int32_t index;
    } const parses[] = {
        {instanceText.c_str(), true, REFTYPE_INSTANCE, instance->i_id},
        {"ref script 2", true, REFTYPE_SCRIPT, 2},
        {"ref script 9", false, 0, 0},
        {"ref ds_map 3", false, 0, 0},
        // The type name ends at the first blank: "time" names no type.
        {"ref time source 3", true, 0xFFFFFFFFu, 0},
        {"ref sprite", false, 0, 0},
        {"instance 100001", false, 0, 0},
    };
    for (const Parse& p : parses) {
        SCOPED_TRACE(p.text);
        qwl::Value result;
        qwl::Value text(p.text);
        F_HandleParse(*result.get(), nullptr, nullptr, 1, text.get());
        if (!p.made) {
            EXPECT_EQ(RValue_Kind(result.get()), VALUE_UNDEFINED);
            continue;
        }
        ASSERT_EQ(result.get()->kind, VALUE_REF);
        EXPECT_EQ(RValue_RefType(result.get()), p.typeCode);
        EXPECT_EQ(RValue_RefIndex(result.get()), p.index);
    }
}

// The kinds whose references are valid below their table's slot count: a
// reference the game made comes back from its JSON text, one past the table
// does not.
TEST_F(TypeBuiltins, JsonTakesBackReferencesOfCountedKinds)
{
    const struct {
        const char* kind;
        qwl::Value made;
    } cases[] = {
        {"buffer", Call("buffer_create", {qwl::Value(16.0), qwl::Value(1.0), qwl::Value(1.0)})},
        {"particle type", Call("part_type_create", {})},
        {"particle system", Call("part_system_create", {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(RValue_Kind(c.made.get()), VALUE_REF);
        const qwl::Value text = Call("json_stringify", {c.made});
        const std::string written = RValue_GetStringOrEmpty(text.get());
        const qwl::Value parsed = Call("json_parse", {text});
        ASSERT_EQ(RValue_Kind(parsed.get()), VALUE_REF) << written;
        EXPECT_EQ(RValue_RefType(parsed.get()), RValue_RefType(c.made.get()));
        EXPECT_EQ(RValue_RefIndex(parsed.get()), RValue_RefIndex(c.made.get()));
        // The text ends in the index in brackets and the closing quote. The part from the last
        // bracket on is replaced, so an ending of (0)" becomes (999)", an index past the few slots
        // made here.
        const std::string beyond = written.substr(0, written.rfind('(')) + "(999)\"";
        EXPECT_EQ(RValue_Kind(Call("json_parse", {qwl::Value(beyond.c_str())}).get()), VALUE_UNDEFINED) << beyond;
    }
}

// --- the cache and the collector -------------------------------------------------------

// The cached methods stay alive whatever else takes one out of the roots: the
// unhandled-exception handler does so with the method it replaces.
class TypeBuiltinsCollector : public gc_test::World {};

TEST_F(TypeBuiltinsCollector, ACachedMethodOutlivesTheHandlerThatHeldIt)
{
    // This fixture derives from gc_test::World and not from TypeBuiltins, so the test registers
    // and frees the built-in table itself.
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();
    const qwl::Value id(static_cast<double>(BuiltinIndex("typeof")));
    const qwl::Value cached = Call("method", {qwl::Value(), id});
    gc_test::Watch watch(cached.get()->obj);

    // The handler resolves the id to the cached method, as the next line checks. Passing undefined
    // after that takes the method out of the roots, so the cache has to keep it alive.
    Call("exception_unhandled_handler", {id});
    EXPECT_EQ(g_UnhandledExceptionHandler.obj, cached.get()->obj);
    Call("exception_unhandled_handler", {qwl::Value()});
    // The highest generation is collected. The collector's thread must finish before GC_DecRefPass
    // runs and before the watch is read, or the object might look alive merely because it is not
    // freed yet.
    GC_Collect(GC_NUM_GENERATIONS - 1);
    GC_WaitForThread();
    GC_DecRefPass();

    EXPECT_TRUE(watch.Alive());
    // A cache that had let the object go would hand out a dangling pointer or a new method here.
    EXPECT_EQ(Call("method", {qwl::Value(), id}).get()->obj, cached.get()->obj);
    Builtin_FreeTable();
}

}  // namespace type_builtins_test
