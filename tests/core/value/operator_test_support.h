// Shared by the operator tests: values built by name, their description, and
// runs of an operation as the loaded game sees its errors.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"

namespace operator_test {

// An owned value; strings hold their own record.
struct V {
    RValue value;
    V(const V& other) { RValue_CopyConstruct(&value, &other.value); }
    explicit V(const RValue& raw) : value(raw) {}
    ~V() { RValue_Release(&value); }
    V& operator=(const V&) = delete;
    RValue* get() { return &value; }
    const RValue* get() const { return &value; }
};

inline V Raw(uint32_t kind, int64_t payload = 0)
{
    RValue v{};
    v.kind = kind;
    v.v64 = payload;
    return V(v);
}
inline V Real(double d)
{
    RValue v{};
    RValue_InitReal(&v, d);
    return V(v);
}
inline V Bool(bool b)
{
    RValue v{};
    RValue_InitBool(&v, b);
    return V(v);
}
inline V BoolPayload(double d)
{
    RValue v{};
    v.real = d;
    v.kind = VALUE_BOOL;
    return V(v);
}
inline V Int32(int32_t i)
{
    RValue v{};
    v.kind = VALUE_INT32;
    v.v32 = i;
    return V(v);
}
inline V Int64(int64_t i) { return Raw(VALUE_INT64, i); }
inline V Str(const char* text)
{
    RValue v{};
    RValue_InitString(&v, text);
    return V(v);
}
inline V Undefined() { return Raw(VALUE_UNDEFINED); }

// A string's text; a record may hold none, which reads as empty here.
inline std::string TextOrEmpty(const RValue& v)
{
    const char* text = RValue_GetStringOrEmpty(&v);
    return text != nullptr ? text : "";
}

inline std::string Describe(const RValue& v)
{
    switch (RValue_Kind(&v)) {
    case VALUE_REAL: return "real " + std::to_string(v.real);
    case VALUE_BOOL: return "bool " + std::to_string(v.real);
    case VALUE_INT32: return "int32 " + std::to_string(v.v32);
    case VALUE_INT64: return "int64 " + std::to_string(v.v64);
    case VALUE_STRING: return "string \"" + TextOrEmpty(v) + "\"";
    default: return std::string(RValue_KindName(&v)) + " " + std::to_string(v.v64);
    }
}

// Same kind and same content; NaN equals NaN.
inline testing::AssertionResult Same(const RValue& got, const RValue& want)
{
    bool same = RValue_Kind(&got) == RValue_Kind(&want);
    if (same) {
        switch (RValue_Kind(&want)) {
        case VALUE_REAL:
        case VALUE_BOOL: same = got.real == want.real || (std::isnan(got.real) && std::isnan(want.real)); break;
        case VALUE_INT32: same = got.v32 == want.v32; break;
        case VALUE_STRING: same = TextOrEmpty(got) == TextOrEmpty(want); break;
        default: same = got.v64 == want.v64; break;
        }
    }
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << Describe(got) << ", want " << Describe(want);
}

// The text of a caught exception: the value itself when it is a string, else
// its "message" member.
inline std::string ExceptionText(const RValue& value)
{
    if (RValue_Kind(&value) == VALUE_OBJECT && value.obj != nullptr) {
        const RValue* message = OVObjectBase_FindMember(value.obj, "message");
        return message != nullptr ? RValue_GetStringOrEmpty(message) : "";
    }
    return RValue_GetStringOrEmpty(&value);
}

// Runs the operation as the loaded game does; the error text, or "".
template <typename F>
std::string ErrorOf(F&& operation)
{
    const bool saved = g_ErrorsThrow;
    g_ErrorsThrow = true;
    std::string message;
    try {
        operation();
    } catch (OVQWLException& exception) {
        message = ExceptionText(exception.value);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = saved;
    return message;
}

}  // namespace operator_test
