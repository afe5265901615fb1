/*
 * Checks how the argument getters turn a built-in's argument values into C++ values, and what they
 * report or fall back to when a value has the wrong kind. The fixture registers one row, "probe",
 * and makes it the current built-in, since the messages start with the current row's name. A test
 * builds values with the fixture's helpers, which keep them until teardown, passes them to a
 * getter with a zero-based argument number, and compares the result, the thrown message, or the
 * fallback given while errors are suppressed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <deque>
#include <string>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"

namespace argument_getters_test {

// Fills the routine column of the "probe" row; the tests need the row's name and index and do not
// call it.
void Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// Each test runs inside a built-in called "probe", so messages name it.
class ArgumentGetters : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        Builtin_Register("probe", Nothing, -1);
        m_saved = g_pCurrentBuiltin;
        g_pCurrentBuiltin = Builtin_Row(0);
        // ErrorOf depends on this: a reported error has to arrive as a thrown OVQWLException to be
        // read.
        g_ErrorsThrow = true;
    }
    void TearDown() override
    {
        // Put back before the table is freed, so the global does not keep pointing at a row that
        // is gone.
        g_pCurrentBuiltin = m_saved;
        for (RValue& value : m_values) RValue_Release(&value);
        Builtin_FreeTable();
    }

    RValue* Real(double d) { return Add([&](RValue* v) { RValue_InitReal(v, d); }); }
    // Payload and kind are written by hand so that a bool can carry a payload such as NaN.
    RValue* Bool(double payload) { return Add([&](RValue* v) { v->real = payload; v->kind = VALUE_BOOL; }); }
    RValue* Int64(int64_t i) { return Add([&](RValue* v) { v->v64 = i; v->kind = VALUE_INT64; }); }
    RValue* Str(const char* text) { return Add([&](RValue* v) { RValue_InitString(v, text); }); }
    // The payload bits are all zero, so this suits tests in which the kind alone decides the
    // outcome.
    RValue* Kind(uint32_t kind) { return Add([&](RValue* v) { v->v64 = 0; v->kind = kind; }); }
    RValue* Ref(uint32_t type, int32_t index) { return Add([&](RValue* v) { RValue_InitRefTyped(v, type, index); }); }

    template <typename F>
    static std::string ErrorOf(F&& getter)
    {
        try {
            getter();
        } catch (OVQWLException& exception) {
            // The text is copied into a std::string before the exception's value is released, so
            // the returned message does not depend on that value.
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }

private:
    RValue* Add(const std::function<void(RValue*)>& init)
    {
        // The value starts zeroed, so an initialiser may set just the payload and the kind. The
        // copy stored in the deque is the one that TearDown releases.
        RValue value{};
        value.flags = 0;
        init(&value);
        m_values.push_back(value);
        return &m_values.back();
    }
    // A deque, because adding at its end leaves pointers to earlier elements valid. Tests hold
    // several returned pointers at once, and a vector could move the values when it grows.
    std::deque<RValue> m_values;
    const BuiltinFunction* m_saved = nullptr;
};

TEST_F(ArgumentGetters, NumbersFromEveryAcceptedKind)
{
    EXPECT_EQ(Arg_GetReal(Str("42"), 0), 42.0);
    EXPECT_EQ(Arg_GetFloat(Str("-42"), 0), -42.0f);
    EXPECT_EQ(Arg_GetReal(Int64(1LL << 40), 0), 1099511627776.0);
    // 4294967297 is 2^32 + 1; the low 32 bits are kept, which leaves 1.
    EXPECT_EQ(Arg_GetInt32(Real(4294967297.0), 0), 1);
    // The fraction is cut towards zero: rounding down would give -2.
    EXPECT_EQ(Arg_GetInt32(Real(-1.5), 0), -1);
    EXPECT_EQ(Arg_GetInt32(Str("12px"), 0), 0);  // NaN truncates to the lowest int64, whose low half is 0
    // -1 as a 64-bit integer is all one bits, so its low half is 0xFFFFFFFF. In the next case 2^32
    // has a low half of 0.
    EXPECT_EQ(Arg_GetUInt32(Real(-1.0), 0), 0xFFFFFFFFu);
    EXPECT_EQ(Arg_GetUInt32(Real(4294967296.0), 0), 0u);
    EXPECT_EQ(Arg_GetInt64(Str("0xFFFFFFFFFF"), 0), 0xFFFFFFFFFFLL);
    // A reference yields its index with the sign kept: -3, not 4294967293.
    EXPECT_EQ(Arg_GetInt64(Ref(REFTYPE_SPRITE, -3), 0), -3);
    EXPECT_EQ(Arg_GetPtrOrNumber(Real(-7.9), 0), -7);
}

TEST_F(ArgumentGetters, Flags)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        RValue* value;
        // A number is true above 0.5, so 0.5 itself and NaN are false. A bool is true when its
        // payload differs from 0, which holds for NaN.
        bool expected;
    } cases[] = {{Real(0.5), false}, {Real(0.51), true},     {Real(nan), false}, {Bool(nan), true},
                 {Bool(0.0), false}, {Kind(VALUE_UNDEFINED), false}, {Int64(1), true}};
    for (const Case& c : cases) EXPECT_EQ(Arg_GetBool(c.value, 0), c.expected);
}

TEST_F(ArgumentGetters, StringsOfOtherKindsUseTheirTextForm)
{
    EXPECT_STREQ(Arg_GetString(Real(3), 0), "3");
    EXPECT_STREQ(Arg_GetString(Real(1.5), 0), "1.50");
    EXPECT_STREQ(Arg_GetString(Kind(VALUE_UNDEFINED), 0), "undefined");
    EXPECT_STREQ(Arg_GetString(Str(nullptr), 0), "");
}

TEST_F(ArgumentGetters, WrongKindsNameTheBuiltinAndTheGetter)
{
    struct Case {
        std::function<void()> getter;
        const char* message;
    };
    // A leading minus matters to GetReal, which refuses this text although it accepts "42";
    // GetFloat reads the same text as -42.
    RValue* minus = Str("-42");
    RValue* vec3 = Kind(VALUE_VEC3);
    RValue* text = Str("yes");
    RValue* real = Real(1);
    RValue* undefinedValue = Kind(VALUE_UNDEFINED);
    RValue* sprite = Ref(REFTYPE_SPRITE, 1);
    // The getters are called with argument number 0. Most messages count from one and say
    // "argument 1", while the array and method getters print the 0 as it was passed.
    const Case cases[] = {
        {[&] { Arg_GetReal(minus, 0); }, "probe argument 1 incorrect type (string) expecting a Number (OVGR)"},
        {[&] { Arg_GetFloat(vec3, 0); }, "probe argument 1 incorrect type (vec3) expecting a Number (OVGF)"},
        {[&] { Arg_GetInt32(text, 0); }, "probe argument 1 incorrect type (string) expecting a Number (OVGI32)"},
        {[&] { Arg_GetUInt32(vec3, 0); }, "probe argument 1 incorrect type (vec3) expecting a Number (OVGU32)"},
        {[&] { Arg_GetInt64(vec3, 0); }, "probe argument 1 incorrect type (vec3) expecting a Number"},
        {[&] { Arg_GetBool(text, 0); }, "probe argument 1 incorrect type (string) expecting a Boolean (OVGB)"},
        {[&] { Arg_GetString(vec3, 0); }, "probe argument 1 incorrect type (vec3) expecting a String (OVGS)"},
        {[&] { Arg_GetPtr(real, 0); }, "probe argument 1 incorrect type (number) expecting a Pointer"},
        {[&] { Arg_GetPtrOrNumber(text, 0); }, "probe argument 1 incorrect type (string) expecting a Number or Pointer"},
        {[&] { Arg_GetStruct(real, 0); }, "probe argument 1 incorrect type (number) needs to be a struct"},
        {[&] { Arg_GetArray(real, 0); }, "probe :: argument 0 is not an array"},
        {[&] { Arg_GetMethod(text, 0, nullptr, nullptr); }, "probe :: argument 0 is neither a method or a function"},
        {[&] { Arg_GetRef(sprite, 0, REFTYPE_ROOM); }, "probe argument 1 incorrect type (sprite) expecting a room"},
        {[&] { Arg_GetRef(undefinedValue, 0, REFTYPE_ROOM); },
         "probe argument 1 incorrect type (undefined) expecting a room"},
        {[&] { Arg_GetRefInRange(real, 0, REFTYPE_SPRITE, 1); },
         "probe argument 1 invalid reference to (sprite) - requested 1 max is 1"},
        {[&] { Arg_CheckScriptRef(text, "script_execute"); }, "script_execute :: invalid script reference"},
        {[&] { Builtin_RequireInstance(nullptr); }, "probe() must be called in an instance context"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.getter), c.message);
}

TEST_F(ArgumentGetters, FallbacksWhileErrorsAreSuppressed)
{
    // Takes precedence over g_ErrorsThrow: nothing is thrown, each getter returns its fallback,
    // and the scope remembers that an error was reported.
    ErrorSuppressScope suppressed;
    EXPECT_EQ(Arg_GetReal(Str("-42"), 0), 0.0);
    EXPECT_STREQ(Arg_GetString(Kind(VALUE_VEC3), 0), "");
    EXPECT_EQ(Arg_GetPtrOrNumber(Str("x"), 0), -1);
    EXPECT_EQ(Arg_GetRef(Ref(REFTYPE_SPRITE, 4), 0, REFTYPE_ROOM, true), -1);
    EXPECT_EQ(Arg_GetRefInRange(Real(5), 0, REFTYPE_SPRITE, 5), 5);  // reported, and still the index
    EXPECT_TRUE(suppressed.Failed());
}

TEST_F(ArgumentGetters, ReferencesAndStructs)
{
    EXPECT_EQ(Arg_GetRef(Real(3), 0, REFTYPE_SPRITE), 3);
    // The index sits in the low 32 bits of the result, so the rest is masked off before the
    // comparison.
    EXPECT_EQ(Arg_GetRef(Ref(REFTYPE_SPRITE, 9), 0, REFTYPE_SPRITE) & 0xffffffff, 9);
    // Index 1 is below the limit of 2 but its table entry is null, and that is reported with the
    // same message as an index out of range. The fixture's own address serves as a non-null entry.
    void* table[] = {this, nullptr};
    EXPECT_EQ(ErrorOf([&] { Arg_GetRefInRange(Real(1), 0, REFTYPE_SPRITE, 2, table); }),
              "probe argument 1 invalid reference to (sprite) - requested 1 max is 2");

    RValue structValue;
    RValue_SetNewStruct(&structValue);
    EXPECT_EQ(Arg_GetStruct(&structValue, 0), structValue.obj);
    // The value is still of the object kind; changing the object's own kind is enough for the
    // getter to refuse it.
    structValue.obj->m_objectKind = OBJECT_KIND_INSTANCE;
    EXPECT_EQ(ErrorOf([&] { Arg_GetStruct(&structValue, 0); }),
              "probe argument 1 incorrect type (struct) needs to be a struct");
    // Set back so that the object is freed as the kind it was created as.
    structValue.obj->m_objectKind = OBJECT_KIND_STRUCT;
    OVObjectBase_Free(structValue.obj, false);

    // A number is accepted as a function index and wrapped in a new method object. It is not among
    // the fixture's values, so the test frees it.
    RValue* method = Arg_GetMethod(Real(0), 0, nullptr, nullptr);  // built-in 0 is "probe"
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(RValue_Kind(method), VALUE_OBJECT);
    EXPECT_TRUE(Object_IsMethod(method->obj));
    OVObjectBase_Free(method->obj, false);
}

}  // namespace argument_getters_test
