// What the string built-in tests share: calls by name as compiled code makes
// them, value makers, and readers of the results.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/lang/string_builtins.h"
#include "runner/script/builtin_table.h"
#include "tests/core/object/object_runtime_test_support.h"

namespace string_test {

using qwl::Value;

inline Value S(const char* text) { return Value(text); }
inline Value R(double real) { return Value(real); }

// A new array holding copies of the values.
inline Value A(std::initializer_list<Value> elements)
{
    Value array;
    RValue* raw = array.get();
    raw->arr = Array_Create();
    raw->flags = 0;
    raw->kind = VALUE_ARRAY;
    raw->arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * (elements.size() + 1)));
    raw->arr->m_length = static_cast<int32_t>(elements.size());
    int32_t i = 0;
    for (const Value& element : elements) RValue_CopyConstruct(&raw->arr->m_pItems[i++], element.get());
    return array;
}

inline void RegisterStringBuiltins()
{
    int32_t id = -1;
    if (Builtin_Find("string_length", &id)) return;
    BuiltinRegistry_RegisterGroups();
}

// Calls the built-in through a link row, as compiled code does.
inline Value CallList(const char* name, const std::vector<Value>& args)
{
    RegisterStringBuiltins();
    OVCVarRow row{name, -1};
    EXPECT_TRUE(Builtin_Find(name, &row.id)) << name;
    std::vector<RValue*> pointers;
    // Built-ins neither change nor keep their arguments.
    for (const Value& arg : args) pointers.push_back(const_cast<RValue*>(arg.get()));
    Value result;
    Builtin_CallRow(nullptr, nullptr, result.get(), static_cast<int32_t>(pointers.size()), &row, pointers.data());
    return result;
}

template <typename... Args>
Value Call(const char* name, const Args&... args)
{
    return CallList(name, std::vector<Value>{Value(args)...});
}

// A string result's text; anything else shows its kind, so that a wrong kind fails the comparison.
inline std::string Text(const Value& value)
{
    if (RValue_Kind(value.get()) != VALUE_STRING) return std::string("<") + RValue_KindName(value.get()) + ">";
    return RValue_GetStringOrEmpty(value.get());
}

inline double Real(const Value& value)
{
    EXPECT_EQ(RValue_Kind(value.get()), VALUE_REAL);
    return value.get()->real;
}

// The texts of an array result's elements.
inline std::vector<std::string> Texts(const Value& value)
{
    std::vector<std::string> texts;
    if (RValue_Kind(value.get()) != VALUE_ARRAY || value.get()->arr == nullptr) return {"<no array>"};
    const RefArray* array = value.get()->arr;
    for (int32_t i = 0; i < array->m_length; ++i) texts.push_back(Text(Value(array->m_pItems[i])));
    return texts;
}

using object_runtime_test::ErrorOf;

}  // namespace string_test
