// The value type of the compiled-code interface (runner/compiled_code/compiled_code.h):
// an RValue that releases what it holds when it goes out of scope.
#pragma once

#include "runner/core/value/value.h"

namespace qwl {

// A value that releases what it holds when it goes out of scope.
class Value {
public:
    Value() { RValue_InitUndefined(&m_value); }
    explicit Value(double real) { RValue_InitReal(&m_value, real); }
    explicit Value(int32_t integer) { RValue_InitInt(&m_value, integer); }
    explicit Value(bool flag) { RValue_InitBool(&m_value, flag); }
    explicit Value(const char* text) { RValue_InitString(&m_value, text); }
    explicit Value(const RValue& value) { RValue_CopyConstruct(&m_value, &value); }
    Value(const Value& other) { RValue_CopyConstruct(&m_value, &other.m_value); }
    Value(Value&& other) noexcept : m_value(other.m_value) { RValue_InitUndefined(&other.m_value); }
    Value& operator=(const Value& other)
    {
        RValue_Assign(&m_value, &other.m_value);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            RValue_Release(&m_value);
            m_value = other.m_value;
            RValue_InitUndefined(&other.m_value);
        }
        return *this;
    }
    ~Value() { RValue_Release(&m_value); }

    RValue* get() { return &m_value; }
    const RValue* get() const { return &m_value; }
    RValue& operator*() { return m_value; }
    RValue* operator->() { return &m_value; }

private:
    RValue m_value;
};

}  // namespace qwl
