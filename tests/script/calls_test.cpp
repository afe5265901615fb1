#include <gtest/gtest.h>

#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/code.h"
#include "runner/script/link_record.h"
#include "tests/support/runner_fixture.h"

namespace calls_test {

const BuiltinFunction* g_seenRow = nullptr;
int32_t g_seenArgc = -1;
double g_seenFirst = 0;

void Record(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_seenRow = g_pCurrentBuiltin;
    g_seenArgc = argc;
    g_seenFirst = argc > 0 ? args[0].real : 0;
    RValue_InitString(&result, "answer");
}

class Calls : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        Builtin_Register("zero", Record, -1);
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
    qwl::Value result("old result");
    RValue* args[] = {argument.get()};
    Builtin_Call(nullptr, nullptr, result.get(), 1, 1, args);
    EXPECT_EQ(g_seenRow, Builtin_Row(1));
    EXPECT_EQ(g_seenArgc, 1);
    EXPECT_EQ(g_seenFirst, 7.5);
    EXPECT_STREQ(RValue_GetStringOrEmpty(result.get()), "answer");
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);  // restored after the call

    OVCVarRow one{"one", 1};
    qwl::CallBuiltin(nullptr, nullptr, result.get(), one, argument);
    EXPECT_EQ(g_seenRow, Builtin_Row(1));
}

TEST_F(Calls, AFunctionTheLinkDidNotFindIsReportedByName)
{
    qwl::Value result;
    OVCVarRow missing{"no_such_function", -1};
    EXPECT_EQ(ErrorOf([&] { Builtin_CallRow(nullptr, nullptr, result.get(), 0, &missing, nullptr); }),
              "unable to find function no_such_function");
    EXPECT_EQ(ErrorOf([&] { Builtin_Call(nullptr, nullptr, result.get(), 0, 2, nullptr); }),
              "unable to find function with index 2");
}

OVObjectBase* g_methodSelf = nullptr;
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
    g_seenArgc = -1;
    Method_Call(nullptr, nullptr, result.get(), 0, number.get(), nullptr);
    EXPECT_EQ(g_seenArgc, 0);  // the built-in with that index ran, through a fresh method
    EXPECT_STREQ(RValue_GetStringOrEmpty(result.get()), "answer");

    qwl::Value invalid(99999.0);
    EXPECT_EQ(ErrorOf([&] { Method_Call(nullptr, nullptr, result.get(), 0, invalid.get(), nullptr); }),
              "attempting to call invalid function with script index 99999");
    qwl::Value text("not callable");
    EXPECT_EQ(ErrorOf([&] { Method_Call(nullptr, nullptr, result.get(), 0, text.get(), nullptr); }),
              "argument is not a method, unable to call");

    RValue structValue;
    RValue_SetNewStruct(&structValue);
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    method->m_pCompiledRoutine = Compiled;
    RValue methodValue;
    RValue_InitObject(&methodValue, method);
    qwl::Value argument(3.0);
    RValue* args[] = {argument.get(), argument.get()};
    auto* caller = reinterpret_cast<CInstance*>(0x1000);
    Method_Call(caller, nullptr, result.get(), 2, &methodValue, args);
    EXPECT_EQ(g_methodSelf, reinterpret_cast<OVObjectBase*>(caller));
    EXPECT_EQ(result->real, 2);

    method->m_boundSelf = structValue;
    Method_Call(caller, nullptr, result.get(), 0, &methodValue, nullptr);
    EXPECT_EQ(g_methodSelf, structValue.obj);  // a bound self wins
    OVObjectBase_Free(method, false);
    OVObjectBase_Free(structValue.obj, false);
}

bool g_ranEvent = false;
void Event(CInstance*, CInstance*) { g_ranEvent = true; }

TEST_F(Calls, CodeUnitsRunTheirRoutineUnlessGameCodeIsOff)
{
    OVCVarRow idRow{"qwl_Object_thing_Create_0", 100000};
    OVCScriptRow rows[] = {{"qwl_Object_thing_Create_0", reinterpret_cast<void*>(Event), &idRow},
                           {"qwl_Script_count", reinterpret_cast<void*>(Compiled), &idRow}};
    OVCLinkRecord record{};
    record.scriptCount = 2;
    record.scripts = rows;
    g_pLinkRecord = &record;

    CCode event(0);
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
