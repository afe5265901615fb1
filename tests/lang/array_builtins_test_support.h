// What the array built-in tests share: values written as short literals,
// arrays read back as text, and calls of the built-ins by name as compiled
// code makes them, with errors thrown as in a loaded game.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script_methods.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace array_test {

using qwl::Value;

inline Value R(double real) { return Value(real); }
inline Value S(const char* text) { return Value(text); }
inline Value B(bool flag)
{
    RValue raw{};
    RValue_InitBool(&raw, flag);
    return Value(raw);
}

// A new array holding copies of the items.
inline Value A(std::initializer_list<Value> items)
{
    Value array;
    array->arr = Array_Create();
    array->kind = VALUE_ARRAY;
    int32_t i = 0;
    for (const Value& item : items) Value_SetIndexed(array.get(), item.get(), nullptr, i++);
    return array;
}

// A pointer value (kind 3) addressing the value, as compiled code passes a
// reference to the variable that holds an array.
inline Value PointerTo(Value& target)
{
    RValue raw{};
    raw.ptr = target.get();
    raw.kind = VALUE_PTR;
    return Value(raw);
}

// [1,"a",[2],undefined,true]: reals with up to 10 digits.
inline std::string Text(const RValue* value)
{
    char buffer[32];
    switch (RValue_Kind(value)) {
    case VALUE_REAL: std::snprintf(buffer, sizeof buffer, "%.10g", value->real); return buffer;
    case VALUE_STRING: return std::string("\"") + RValue_GetStringOrEmpty(value) + "\"";
    case VALUE_BOOL: return value->real != 0 ? "true" : "false";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_PTR: return "ptr";
    case VALUE_ARRAY: {
        if (value->arr == nullptr) return "[no record]";
        std::string text = "[";
        for (int32_t i = 0; i < value->arr->m_length; ++i) {
            if (i > 0) text += ",";
            text += Text(&value->arr->m_pItems[i]);
        }
        return text + "]";
    }
    default: return "kind " + std::to_string(RValue_Kind(value));
    }
}
inline std::string Text(const Value& value) { return Text(value.get()); }

// The built-in's own row is current while it runs, as a call from compiled
// code makes it; arguments are passed bit for bit.
template <typename... Args>
Value CallAs(CInstance* self, CInstance* other, const char* name, const Args&... args)
{
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Find(name, &id)) << name;
    RValue raw[sizeof...(Args) + 1] = {*args.get()...};
    Value result;
    CurrentBuiltinScope running(Builtin_Row(id));
    const BuiltinFunction* row = Builtin_Row(id);
    Routine_CallBuiltin(row->routine, row->argumentCount, *result.get(), self, other,
                        static_cast<int32_t>(sizeof...(Args)), raw);
    return result;
}

template <typename... Args>
Value Call(const char* name, const Args&... args)
{
    return CallAs(nullptr, nullptr, name, args...);
}

// The message of the report the action raises, "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (OVQWLException& exception) {
        std::string message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
        return message;
    }
    return "";
}

template <typename... Args>
std::string ErrorOfCall(const char* name, const Args&... args)
{
    return ErrorOf([&] { Call(name, args...); });
}

// A method value running a compiled routine, bound to self when one is given.
inline Value Method(CompiledScriptRoutine routine, OVObjectBase* self = nullptr)
{
    Value method;
    RValue_SetNewMethod(method.get(), routine, self);
    return method;
}

// The calls test routines have seen, as "name(arguments)".
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline void RecordCall(const char* name, int32_t argc, RValue** args)
{
    std::string text = std::string(name) + "(";
    for (int32_t i = 0; i < argc; ++i) text += (i > 0 ? "," : "") + Text(args[i]);
    Calls().push_back(text + ")");
}

// Built-ins registered once per process; reports thrown as in a loaded game;
// the array switches and the tolerance put back after each test.
class ArrayBuiltinsTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        MemoryManager::Init();  // storage from the pools, as the runner has it
        int32_t id = -1;
        if (!Builtin_Find("array_create", &id)) BuiltinRegistry_RegisterGroups();
        g_ArrayCopyOnWrite = true;
        g_ErrorsThrow = true;
        Calls().clear();
    }
};

}  // namespace array_test
