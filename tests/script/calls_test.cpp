/*
 * Checks the ways in which a function can be started: built-ins by index or by link row, method
 * values, callbacks, accessors, the script-executing built-ins and code units taken from the link
 * record. The routines called here write what they were given to file-level variables, which the
 * tests read after the call. Those variables outlive a test, so a test that could be misled by an
 * old value resets it first. The fixture registers two recording rows and makes errors throw, so a
 * refused call is checked by its message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/accessor.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/script_ref.h"
#include "runner/lang/type_builtins.h"
#include "runner/core/object/struct_building.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/code.h"
#include "runner/script/link_record.h"
#include "runner/script/script_builtins.h"
#include "tests/support/runner_fixture.h"

namespace calls_test {

const BuiltinFunction* g_seenRow = nullptr;
int32_t g_seenArgc = -1;
double g_seenFirst = 0;

void Record(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Read while the call runs, because the current row is put back as soon as the call ends.
    g_seenRow = g_pCurrentBuiltin;
    g_seenArgc = argc;
    // Calls without arguments may pass a null list, so the first one is read after the count has
    // been checked.
    g_seenFirst = argc > 0 ? args[0].real : 0;
    RValue_InitString(&result, "answer");
}

class Calls : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        Builtin_Register("zero", Record, -1);
        // Both rows share one routine, so the recorded row is what tells which index was called.
        Builtin_Register("one", Record, -1);
        g_ErrorsThrow = true;
    }
    void TearDown() override { Builtin_FreeTable(); }

    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        try {
            call();
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }
};

TEST_F(Calls, BuiltinsByIndexGetTheArgumentsAndReplaceTheResult)
{
    qwl::Value argument(7.5);
    // Starts out holding a string, so that the call has to replace an existing value and not just
    // fill an empty one.
    qwl::Value result("old result");
    // The caller passes a list of pointers, while Record reads args[0] as a value in a row of
    // values; Builtin_Call bridges the two forms.
    RValue* args[] = {argument.get()};
    Builtin_Call(nullptr, nullptr, result.get(), 1, 1, args);
    EXPECT_EQ(g_seenRow, Builtin_Row(1));
    EXPECT_EQ(g_seenArgc, 1);
    EXPECT_EQ(g_seenFirst, 7.5);
    EXPECT_STREQ(RValue_GetStringOrEmpty(result.get()), "answer");
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);  // restored after the call

    // A link row pairs a name with the index found for it; here index 1 leads to the second
    // registered row.
    OVCVarRow one{"one", 1};
    qwl::CallBuiltin(nullptr, nullptr, result.get(), one, argument);
    EXPECT_EQ(g_seenRow, Builtin_Row(1));
}

TEST_F(Calls, AFunctionTheLinkDidNotFindIsReportedByName)
{
    qwl::Value result;
    // An index of -1 stands for a name without a function. The row still has the name for the
    // message, while a call by plain index can report just the number; with rows 0 and 1
    // registered, 2 is the first one missing.
    OVCVarRow missing{"no_such_function", -1};
    EXPECT_EQ(ErrorOf([&] { Builtin_CallRow(nullptr, nullptr, result.get(), 0, &missing, nullptr); }),
              "unable to find function no_such_function");
    EXPECT_EQ(ErrorOf([&] { Builtin_Call(nullptr, nullptr, result.get(), 0, 2, nullptr); }),
              "unable to find function with index 2");
}

OVObjectBase* g_methodSelf = nullptr;
// Keeps the self it was given and answers with the argument count, so both can be checked after a
// call.
RValue* Compiled(CInstance* self, CInstance*, RValue* result, int32_t argc, RValue**)
{
    g_methodSelf = reinterpret_cast<OVObjectBase*>(self);
    RValue_InitReal(result, argc);
    return result;
}

TEST_F(Calls, MethodCallsOnNumbersMethodsAndBoundStructs)
{
    qwl::Value result;
    qwl::Value number(1.0);
    // Record would store 0 for a call without arguments, so -1 shows whether it ran at all.
    g_seenArgc = -1;
    Method_Call(nullptr, nullptr, result.get(), 0, number.get(), nullptr);
    EXPECT_EQ(g_seenArgc, 0);  // the built-in with that index ran, through a fresh method
    EXPECT_STREQ(RValue_GetStringOrEmpty(result.get()), "answer");

    // A number is taken as a function index, so this fails with a message about the index; the
    // string below fails because it is no method at all.
    qwl::Value invalid(99999.0);
    EXPECT_EQ(ErrorOf([&] { Method_Call(nullptr, nullptr, result.get(), 0, invalid.get(), nullptr); }),
              "attempting to call invalid function with script index 99999");
    qwl::Value text("not callable");
    EXPECT_EQ(ErrorOf([&] { Method_Call(nullptr, nullptr, result.get(), 0, text.get(), nullptr); }),
              "argument is not a method, unable to call");

    RValue structValue;
    RValue_SetNewStruct(&structValue);
    // Built by hand with a compiled routine and no built-in behind it, so Method_Call has to go
    // through m_pCompiledRoutine.
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    method->m_pCompiledRoutine = Compiled;
    RValue methodValue;
    RValue_InitObject(&methodValue, method);
    qwl::Value argument(3.0);
    RValue* args[] = {argument.get(), argument.get()};
    // Just an address to compare with: Compiled stores it and does not read through it.
    auto* caller = reinterpret_cast<CInstance*>(0x1000);
    Method_Call(caller, nullptr, result.get(), 2, &methodValue, args);
    EXPECT_EQ(g_methodSelf, reinterpret_cast<OVObjectBase*>(caller));
    EXPECT_EQ(result->real, 2);

    // With a struct bound to it, the method ignores the caller passed below and runs with the
    // struct as self.
    method->m_boundSelf = structValue;
    Method_Call(caller, nullptr, result.get(), 0, &methodValue, nullptr);
    EXPECT_EQ(g_methodSelf, structValue.obj);  // a bound self wins
    OVObjectBase_Free(method, false);
    OVObjectBase_Free(structValue.obj, false);
}

// What a probe row was told and what it found in the slots its row declares.
int32_t g_probeDeclared = 0;
// The count the handler was told, which may be smaller than the number of slots it can read.
int32_t g_probeToldCount = -1;
std::vector<std::string> g_probeSlots;

// An array value holding counted copies of the values.
qwl::Value ArrayOf(const std::vector<RValue*>& values)
{
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    // One slot more than there are values, so the allocation is not of size zero for an empty
    // list.
    array.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * (values.size() + 1)));
    array.arr->m_length = static_cast<int32_t>(values.size());
    for (size_t i = 0; i < values.size(); ++i) RValue_CopyConstruct(&array.arr->m_pItems[i], values[i]);
    qwl::Value held(array);
    // The local value gives up its hold, which leaves the returned one as the owner of the array.
    RValue_Release(&array);
    return held;
}

// Reads the slots up to the larger of the told count and g_probeDeclared, and notes each as a
// number or "undefined". A handler is not told what its row declares, so the test must set
// g_probeDeclared to match the row; a larger number would read past the slots.
void Probe(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_probeToldCount = argc;
    g_probeSlots.clear();
    for (int32_t i = 0; i < std::max(argc, g_probeDeclared); ++i)
        g_probeSlots.push_back(RValue_Kind(&args[i]) == VALUE_UNDEFINED ? "undefined"
                                                                         : std::to_string(RValue_ToInt32(&args[i])));
}

// A row's count may take in arguments a call leaves out: on every road a
// handler is told the count it got and finds undefined in the slots its row
// declares past them, on the stack for a short row and from the heap for a
// long one; a call with more values than the row declares hands them all on.
TEST_F(Calls, EveryRoadHandsAHandlerTheSlotsItsRowDeclares)
{
    Builtin_Register("reads_three", Probe, 3);
    Builtin_Register("reads_twenty", Probe, 20);
    // The two rows just registered are the last ones, so their indexes are counted back from the
    // end.
    const int32_t three = Builtin_Count() - 2;
    const int32_t twenty = Builtin_Count() - 1;
    qwl::Value seven(7.0);
    qwl::Value eight(8.0);
    qwl::Value result;
    // Pads the given texts with "undefined" up to the declared count. One value for a row of three
    // gives "7", "undefined", "undefined" with a told count of 1; four values with nothing
    // declared stay four.
    const auto expectSeen = [](int32_t told, int32_t declared, std::vector<std::string> given) {
        std::vector<std::string> slots = given;
        slots.resize(static_cast<size_t>(std::max<int32_t>(declared, static_cast<int32_t>(given.size()))),
                     "undefined");
        EXPECT_EQ(g_probeToldCount, told);
        EXPECT_EQ(g_probeSlots, slots);
    };

    struct Road {
        const char* name;
        std::function<void(int32_t index, std::vector<RValue*> given)> call;
    };
    const Road roads[] = {
        {"Builtin_Call",
         [&](int32_t index, std::vector<RValue*> given) {
             Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(given.size()), index, given.data());
         }},
        {"Method_Call on a function id",
         [&](int32_t index, std::vector<RValue*> given) {
             qwl::Value id(static_cast<double>(index));
             Method_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(given.size()), id.get(), given.data());
         }},
        {"a callback",
         [&](int32_t index, std::vector<RValue*> given) {
             RValue method;
             Method_NewUnbound(&method, index, nullptr, nullptr);
             std::vector<RValue> values;
             // This road takes values in a row, not pointers. The copies are not released here;
             // the caller's values keep the ownership.
             for (RValue* value : given) values.push_back(*value);
             qwl::Value answer;
             Method_CallValue(nullptr, answer.get(), &method, static_cast<int32_t>(values.size()), values.data());
         }},
        {"script_execute",
         [&](int32_t index, std::vector<RValue*> given) {
             std::vector<RValue> values(1);
             // The function's index travels as the first argument. With one value given, the
             // built-in receives two arguments and the handler must be told 1.
             RValue_InitReal(&values[0], index);
             for (RValue* value : given) values.push_back(*value);
             qwl::Value answer;
             F_ScriptExecute(*answer.get(), nullptr, nullptr, static_cast<int32_t>(values.size()), values.data());
         }},
        {"script_execute_ext",
         [&](int32_t index, std::vector<RValue*> given) {
             qwl::Value id(static_cast<double>(index));
             qwl::Value array = ArrayOf(given);
             // The ext form takes two arguments, the function and an array, and hands the array's
             // elements on as separate arguments.
             RValue args[] = {*id.get(), *array.get()};
             qwl::Value answer;
             F_ScriptExecuteExt(*answer.get(), nullptr, nullptr, 2, args);
         }},
        {"method_call",
         [&](int32_t index, std::vector<RValue*> given) {
             qwl::Value id(static_cast<double>(index));
             qwl::Value array = ArrayOf(given);
             RValue args[] = {*id.get(), *array.get()};
             qwl::Value answer;
             F_MethodCall(*answer.get(), nullptr, nullptr, 2, args);
         }},
        {"an accessor's getter",
         [&](int32_t index, std::vector<RValue*>) {
             // A getter runs without arguments, so the given values are ignored and every declared
             // slot should read as undefined.
             RValue method;
             Method_NewUnbound(&method, index, nullptr, nullptr);
             RValue accessor;
             RValue noSetter;
             RValue_InitUndefined(&accessor);
             RValue_InitUndefined(&noSetter);
             Accessor_Create(&accessor, &method, &noSetter);
             qwl::Value read;
             Accessor_Get(nullptr, read.get(), &accessor);
             RValue_Release(&accessor);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Compared with the name in the list above, so the two texts have to stay the same.
        const bool getter = std::string(road.name) == "an accessor's getter";
        // Set before the call, because Probe reads it while the call runs.
        g_probeDeclared = 3;
        road.call(three, getter ? std::vector<RValue*>{} : std::vector<RValue*>{seven.get()});
        expectSeen(getter ? 0 : 1, 3, getter ? std::vector<std::string>{} : std::vector<std::string>{"7"});
        g_probeDeclared = 20;
        road.call(twenty, getter ? std::vector<RValue*>{} : std::vector<RValue*>{seven.get(), eight.get()});
        expectSeen(getter ? 0 : 2, 20, getter ? std::vector<std::string>{} : std::vector<std::string>{"7", "8"});
        if (getter) continue;
        // The row declares three but gets four values. With 0 here Probe goes by the told count
        // alone, which must be 4.
        g_probeDeclared = 0;
        road.call(three, {seven.get(), eight.get(), seven.get(), eight.get()});
        expectSeen(4, 0, {"7", "8", "7", "8"});
    }
}

bool g_ranEvent = false;
void Event(CInstance*, CInstance*) { g_ranEvent = true; }

TEST_F(Calls, CodeUnitsRunTheirRoutineUnlessGameCodeIsOff)
{
    OVCVarRow idRow{"qwl_Object_thing_Create_0", 100000};
    // A code unit finds its routine by position in this list: 0 is the event, 1 the script.
    OVCScriptRow rows[] = {{"qwl_Object_thing_Create_0", reinterpret_cast<void*>(Event), &idRow},
                           {"qwl_Script_count", reinterpret_cast<void*>(Compiled), &idRow}};
    OVCLinkRecord record{};
    record.scriptCount = 2;
    record.scripts = rows;
    // The global now points at a record on the stack; the last line of the test clears it before
    // the record goes away.
    g_pLinkRecord = &record;

    CCode event(0);
    // The top bit marks a script and is taken off again, which leaves code index 1.
    CCode script(1 | 0x80000000);
    EXPECT_FALSE(event.m_isScript);
    EXPECT_TRUE(script.m_isScript);
    EXPECT_EQ(script.m_codeIndex, 1);

    qwl::Value result;
    g_ranEvent = false;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &event, result.get(), 0));
    EXPECT_TRUE(g_ranEvent);
    Code_Execute(nullptr, nullptr, &script, result.get(), 0);
    EXPECT_EQ(result->real, 0);  // a script called with no arguments

    // With game code off, Code_Execute still reports success but leaves the routine alone. The
    // flag is global, so it is switched on again for later tests.
    g_GameCodeEnabled = false;
    g_ranEvent = false;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &event, result.get(), 0));
    EXPECT_FALSE(g_ranEvent);
    g_GameCodeEnabled = true;

    const int32_t before = Code_Count();
    const int32_t at = Code_AddEntry(-1, 0);
    EXPECT_EQ(Code_GetEntry(at), nullptr);
    EXPECT_EQ(Code_GetEntry(before + 1), nullptr);
    g_pLinkRecord = nullptr;
}

}  // namespace calls_test
