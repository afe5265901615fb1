// Conversions and comparisons under the scripting language's rules.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/accessor.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/js_conversions.h"

namespace js_conversions_test {

using qwl::Value;

constexpr double kInf = std::numeric_limits<double>::infinity();
// The NaN expected from text that is no number. It differs in bits from the NaN of a struct, and
// since NaNs never compare equal, the tests compare the bit patterns to tell which path produced
// the result.
constexpr uint64_t kTextNaNBits = 0x7FFFFFFFFFFFFFFF;
// The NaN expected when a struct offers no usable number: the exponent bits and the top fraction
// bit are set, the rest are clear.
constexpr uint64_t kObjectNaNBits = 0x7FF8000000000000;
// Expected numbers that must be a NaN of any kind.
const double kAnyNaN = std::nan("");

Value Int32(int32_t i)
{
    Value v;
    RValue_InitInt(v.get(), i);
    return v;
}
Value Int64(int64_t i)
{
    Value v;
    RValue_AssignInt64(v.get(), i);
    return v;
}
// Takes a double because a boolean's payload is stored as a real, which lets a test build a
// boolean holding NaN. The kind is written second, as RValue_InitReal sets it to real.
Value Bool(double payload)
{
    Value v;
    RValue_InitReal(v.get(), payload);
    v->kind = VALUE_BOOL;
    return v;
}
// The kind alone makes a null; no payload is set.
Value Null()
{
    Value v;
    v->kind = VALUE_NULL;
    return v;
}
// A string record that holds no text, as RValue_InitString(value, nullptr) makes.
Value NoText()
{
    Value v;
    RValue_InitString(v.get(), nullptr);
    return v;
}

// The type is fixed to sprite, as these tests look at the index alone.
Value Ref(int32_t index)
{
    Value v;
    RValue_InitRefTyped(v.get(), REFTYPE_SPRITE, index);
    return v;
}
// Storing element 0 into a fresh, undefined value turns it into an array.
Value ArrayOf(double element)
{
    Value v;
    qwl::StoreElement(v.get(), 0, Value(element));
    return v;
}

// An empty result means that nothing was thrown, so comparing with a message also proves that the
// error was raised.
std::string ErrorOf(const std::function<void()>& call)
{
    const bool savedThrow = g_ErrorsThrow;
    g_ErrorsThrow = true;
    std::string message;
    try {
        call();
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = savedThrow;
    return message;
}

// --- structs with conversion members ----------------------------------------------

std::vector<OVObjectBase*> g_valueOfSelves;

// A valueOf that returns 5 and notes which struct it was called on, so that a test can check the
// order of conversions.
void Five(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    // A method receives its struct as self, so the pointer can be compared with the obj of the
    // value it was called on.
    g_valueOfSelves.push_back(reinterpret_cast<OVObjectBase*>(self));
    RValue_InitReal(&result, 5);
}
// Text that is no number, so a conversion to number that went through this method would show the
// text NaN.
void Custom(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitString(&result, "custom"); }
// Returns a struct, which is not a primitive, so a conversion cannot use it as its answer.
void AStruct(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { JS_NewObject(&result); }
// An accessor's getter handing out the method Five.
void FiveMethod(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Two steps are tested with this: reading the member runs the getter, and the method it
    // returns is then called.
    RValue_InitObject(&result, JS_CreateNativeFunction(Five, 0, false));
}

Value Function(BuiltinRoutine routine)
{
    Value v;
    RValue_InitObject(v.get(), JS_CreateNativeFunction(routine, 0, false));
    return v;
}

// A struct with the default hooks and no prototype, so that it inherits no
// "toString"; members are given as name and value.
Value Struct(std::initializer_list<std::pair<const char*, Value>> members)
{
    Value v;
    RValue_SetNewStruct(v.get());
    // Needs the struct made by the line above, and comes before members are set.
    Object_SetDefaultHooks(v->obj);
    for (const auto& [name, member] : members) OVObjectBase_SetMemberValue(v->obj, name, member.get(), 7);
    return v;
}

// Any kind but real gives -1, which matches neither 0 nor 1, so a relation stored with the wrong
// kind fails the check.
double Real(const RValue* value) { return RValue_Kind(value) == VALUE_REAL ? value->real : -1; }

// The number out holds: a real, or an int64 as its value.
double NumberOf(const RValue* value)
{
    return RValue_Kind(value) == VALUE_INT64 ? static_cast<double>(value->v64) : value->real;
}

void ExpectNumber(const RValue* out, double expected, const std::string& what)
{
    // A NaN would fail EXPECT_EQ even against itself, so it is tested by its class.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(out->real)) << what;
    else
        EXPECT_EQ(NumberOf(out), expected) << what;
}

TEST(JSConversions, ToNumber)
{
    // A row without a kind expects a real. Hexadecimal text can give an int64 instead: 0x1F
    // arrives as the real 31, 0xFFFFFFFF, which does not fit a signed 32-bit integer, as the int64
    // 4294967295, and 0x10 as an int64 when that is asked for. Unlike the text parsers of the
    // ordinary conversions, trailing junk makes the whole text NaN. Undefined gives 0, where
    // ECMAScript would give NaN.
    struct Case {
        const char* what;
        Value value;
        double number;
        uint32_t kind = VALUE_REAL;
        bool keepInt64 = false;
    } cases[] = {
        {"blanks around", Value(" 12 "), 12},
        {"tab, no-break space and line separator", Value("\t\xC2\xA0\xE2\x80\xA8 7\n"), 7},
        {"a unit after", Value("12px"), kAnyNaN},
        {"hex", Value("0x1F"), 31},
        {"hex, capital X", Value("0X1f"), 31},
        {"hex beyond 32 bits", Value("0xFFFFFFFF"), 4294967295.0, VALUE_INT64},
        {"hex kept as int64", Value("0x10"), 16, VALUE_INT64, true},
        {"hex without digits", Value("0x"), kAnyNaN},
        {"hex with junk", Value("0x1G"), kAnyNaN},
        {"Infinity", Value("Infinity"), kInf},
        {"+Infinity", Value(" +Infinity "), kInf},
        {"-Infinity", Value("-Infinity"), -kInf},
        {"Infinity with junk", Value("Infinityx"), kAnyNaN},
        {"exponent", Value("1e3"), 1000},
        {"leading point", Value("-.5"), -0.5},
        {"a word", Value("abc"), kAnyNaN},
        {"empty", Value(""), 0},
        {"white space only", Value(" \t "), 0},
        {"undefined", Value(), 0},
        {"null", Null(), 0},
        {"bool", Bool(1), 1},
        {"int32", Int32(-7), -7},
        {"int64", Int64(INT64_C(1) << 40), 1099511627776.0},
        {"reference", Ref(3), 3},
    };
    for (Case& c : cases) {
        RValue out;
        ASSERT_EQ(JS_ToNumber(&out, c.value.get(), c.keepInt64), JS_DONE) << c.what;
        EXPECT_EQ(RValue_Kind(&out), c.kind) << c.what;
        ExpectNumber(&out, c.number, c.what);
        if (std::isnan(c.number)) {
            // The rows of this table that expect NaN are all texts, so they share one bit pattern.
            EXPECT_EQ(std::bit_cast<uint64_t>(out.real), kTextNaNBits) << c.what;
        }
    }

    // Kinds without a number leave out alone.
    Value array = ArrayOf(1);
    RValue out;
    // The conversion reports JS_DONE for an array yet writes nothing, so the 42 survives. A caller
    // that does not preset out cannot tell this case from a real result.
    RValue_InitReal(&out, 42);
    EXPECT_EQ(JS_ToNumber(&out, array.get()), JS_DONE);
    EXPECT_EQ(out.real, 42);
}

TEST(JSConversions, ToString)
{
    // Numbers follow ECMAScript's text: negative zero loses its sign, and 1e21 is where exponent
    // notation begins. An array is not an error here but gives a fixed placeholder.
    struct Case {
        Value value;
        const char* text;
    } cases[] = {
        {Value(-0.0), "0"},
        {Value(std::nan("")), "NaN"},
        {Value(kInf), "Infinity"},
        {Value(-kInf), "-Infinity"},
        {Value(0.1), "0.1"},
        {Value(1e21), "1e+21"},
        {Int32(42), "42"},
        {Int64(-3), "-3"},
        {Ref(9), "9"},
        {Bool(1), "true"},
        {Bool(0), "false"},
        {Value(), "undefined"},
        {Null(), "null"},
        {Value("text"), "text"},
        {ArrayOf(1), "[[unknown]]"},
    };
    for (Case& c : cases) {
        // A fresh value for each row, which releases the string it received at the end of the
        // pass.
        Value out;
        ASSERT_EQ(JS_ToString(out.get(), c.value.get()), JS_DONE) << c.text;
        EXPECT_STREQ(RValue_GetStringOrEmpty(out.get()), c.text);
    }
}

TEST(JSConversions, ToBooleanToInt32AndToUint32)
{
    // Text is true when it is not empty, so "0" is true although the number 0 is false. NaN is
    // false as a real but true as the payload of a boolean, and a reference goes by its index, so
    // index 0 is false.
    struct Truth {
        Value value;
        bool truth;
    } truths[] = {
        {Value("0"), true},         {Value(""), false},
        {Int64(-1), true},          {Value(0.0), false},
        {Value(-0.0), false},       {Value(std::nan("")), false},
        {Bool(std::nan("")), true}, {Bool(0), false},
        {Value(), false},           {Null(), false},
        {Struct({}), true},         {Ref(0), false},
    };
    for (Truth& t : truths) EXPECT_EQ(JS_ToBoolean(t.value.get()), t.truth) << RValue_KindName(t.value.get());
    Value array = ArrayOf(1);
    // The 2 in the message is the number of the array kind.
    EXPECT_EQ(ErrorOf([&] { JS_ToBoolean(array.get()); }), "unhandled type (2) for JS_ToBoolean");

    // Fractions are cut first, then the value wraps at 2^32. 4294967301 leaves 5; -1.5 becomes -1,
    // which is 4294967295 unsigned; 2147483648 is 2^31, which stays as it is unsigned and turns
    // into -2147483648 signed.
    struct Integer {
        Value value;
        double int32;
        double uint32;
    } integers[] = {
        {Value(4294967296.0 + 5), 5, 5},
        {Value(2147483648.0), -2147483648.0, 2147483648.0},
        {Value(-1.5), -1, 4294967295.0},
        {Value(-0.0), 0, 0},
        {Value(std::nan("")), 0, 0},
        {Value(-kInf), 0, 0},
        {Value(1e300), 0, 0},  // beyond 64 bits: the low 32 bits of the lowest integer
        {Value("0xFFFFFFFF"), -1, 4294967295.0},
        {Value(" 7.9 "), 7, 7},
        {Value("x"), 0, 0},
    };
    for (Integer& i : integers) {
        RValue out;
        ASSERT_EQ(JS_ToInt32(&out, i.value.get()), JS_DONE);
        // Even the integer conversions deliver a real, so callers must not read the result as an
        // int32.
        EXPECT_EQ(RValue_Kind(&out), VALUE_REAL);
        EXPECT_EQ(out.real, i.int32) << RValue_KindName(i.value.get()) << " " << NumberOf(i.value.get());
        ASSERT_EQ(JS_ToUint32(&out, i.value.get()), JS_DONE);
        EXPECT_EQ(out.real, i.uint32) << RValue_KindName(i.value.get()) << " " << NumberOf(i.value.get());
    }
}

TEST(JSConversions, OnlyMethodsAreCallable)
{
    Value five = Function(Five);
    EXPECT_TRUE(JS_IsCallable(five.get()));
    // A struct that is not a method is simply not callable, like numbers and text; an array is the
    // kind that raises an error.
    Value quiet[] = {Struct({}), Value(1.0), Value("f"), Value(), Null(), Int64(1), Ref(1)};
    for (Value& value : quiet) EXPECT_FALSE(JS_IsCallable(value.get())) << RValue_KindName(value.get());
    Value array = ArrayOf(1);
    EXPECT_EQ(ErrorOf([&] { JS_IsCallable(array.get()); }), "unhandled type for JS_IsCallable 2");
}

TEST(JSConversions, StructsConvertThroughTheirMethods)
{
    Value accessorValueOf;
    Value getter = Function(FiveMethod);
    // Left undefined: the accessor can be read but has no method for writing.
    Value noSetter;
    Accessor_Create(accessorValueOf.get(), getter.get(), noSetter.get());
    Value withToString;
    // In contrast to Struct, this object does inherit a method that gives text.
    JS_NewObject(withToString.get());  // "toString" from the Object prototype
    Value inherits = Struct({});
    Value parent = Struct({{"valueOf", Function(Five)}});
    // inherits holds no valueOf of its own, so its row passes only if the lookup goes on to the
    // prototype.
    inherits->obj->m_pPrototype = parent->obj;

    // A number comes from valueOf, while text prefers toString and falls back to valueOf, so a
    // struct with both gives 5 and "custom". A member that is no method, or a method that returns
    // a struct, is passed over.
    struct Case {
        const char* what;
        Value object;
        double number;     // NaN: the object NaN
        const char* text;  // null: no text (status 1)
    } cases[] = {
        {"valueOf only", Struct({{"valueOf", Function(Five)}}), 5, "5"},
        {"toString and valueOf", Struct({{"valueOf", Function(Five)}, {"toString", Function(Custom)}}), 5, "custom"},
        {"toString only", Struct({{"toString", Function(Custom)}}), kAnyNaN, "custom"},
        {"valueOf gives a struct", Struct({{"valueOf", Function(AStruct)}}), kAnyNaN, nullptr},
        {"valueOf is no method", Struct({{"valueOf", Value(3.0)}}), kAnyNaN, nullptr},
        {"no members", Struct({}), kAnyNaN, nullptr},
        {"valueOf through an accessor", Struct({{"valueOf", Value(*accessorValueOf)}}), 5, "5"},
        {"valueOf from the prototype", Value(inherits), 5, "5"},
    };
    for (Case& c : cases) {
        RValue number;
        ASSERT_EQ(JS_ToNumber(&number, c.object.get()), JS_DONE) << c.what;
        ExpectNumber(&number, c.number, c.what);
        if (std::isnan(c.number)) {
            // This also covers the row with toString alone: had its text been parsed, the bits
            // would be those of the text NaN.
            EXPECT_EQ(std::bit_cast<uint64_t>(number.real), kObjectNaNBits) << c.what;
        }

        Value text;
        // A struct without a usable method is reported through the status, not as an error.
        EXPECT_EQ(JS_ToString(text.get(), c.object.get()), c.text != nullptr ? JS_DONE : JS_NO_CONVERSION) << c.what;
        if (c.text != nullptr) {
            EXPECT_STREQ(RValue_GetStringOrEmpty(text.get()), c.text) << c.what;
        }
    }

    Value rendered;
    ASSERT_EQ(JS_ToString(rendered.get(), withToString.get()), JS_DONE);
    // Only the kind is checked, which is enough to show that the inherited method answered.
    EXPECT_EQ(RValue_Kind(rendered.get()), VALUE_STRING);

    // An array as the member is different from a plain number: the check for a callable value
    // raises its error, and the conversion lets it through.
    Value oddToString = Struct({{"toString", ArrayOf(1)}});
    Value out;
    EXPECT_EQ(ErrorOf([&] { JS_ToString(out.get(), oddToString.get()); }), "unhandled type for JS_IsCallable 2");
}

// --- equality and ordering ----------------------------------------------------------

// Relations of x to y: strict and abstract equality, and x < y as 1, 0, or -1
// for undefined.
struct Relation {
    const char* what;
    Value x;
    Value y;
    bool strict;
    bool abstract;
    // Undefined is the answer when either side becomes NaN, since such numbers have no order.
    int less;
};

void ExpectRelation(Relation& r)
{
    // Strict equality returns a bool, while the other two relations write a value into their first
    // argument.
    EXPECT_EQ(JS_StrictEquals(r.x.get(), r.y.get()), r.strict) << r.what;
    Value equals;
    JS_AbstractEquals(equals.get(), r.x.get(), r.y.get());
    EXPECT_EQ(Real(equals.get()), r.abstract ? 1.0 : 0.0) << r.what;
    Value less;
    // The last argument asks for the left operand to be converted first.
    JS_Compare(less.get(), r.x.get(), r.y.get(), true);
    if (r.less < 0)
        EXPECT_EQ(RValue_Kind(less.get()), VALUE_UNDEFINED) << r.what;
    else
        EXPECT_EQ(Real(less.get()), r.less) << r.what;
}

TEST(JSConversions, EqualityAndOrderingAcrossKinds)
{
    Value five = Struct({{"valueOf", Function(Five)}});
    // Has the same member as five but is another struct. Structs are equal by identity, so the two
    // differ, and neither is less because both convert to 5.
    Value anotherFive = Struct({{"valueOf", Function(Five)}});
    Value plain = Struct({});
    // Kinds that hold numbers are strictly equal when their numbers are, so the boolean true
    // equals 1.0 even strictly; text and numbers are equal just abstractly. Undefined and null
    // equal each other but not 0, although ordering converts them to 0: undefined < 1 holds, and
    // null < "" does not.
    Relation relations[] = {
        // One kind.
        {"real, real", Value(5.0), Value(5.0), true, true, 0},
        {"NaN, NaN", Value(std::nan("")), Value(std::nan("")), false, false, -1},
        {"+0, -0", Value(0.0), Value(-0.0), true, true, 0},
        {"string, string", Value("5"), Value("5"), true, true, 0},
        {"no text, empty string", NoText(), Value(""), true, true, 0},
        {"no text, string", NoText(), Value("a"), false, false, 1},
        {"undefined, undefined", Value(), Value(), true, true, 0},
        {"null, null", Null(), Null(), true, true, 0},
        {"struct, itself", Value(five), Value(five), true, true, 0},
        {"structs alike", Value(five), Value(anotherFive), false, false, 0},
        // Number kinds among themselves.
        {"int32, real", Int32(5), Value(5.0), true, true, 0},
        {"int64, int32", Int64(5), Int32(6), false, false, 1},
        {"bool, real", Bool(1), Value(1.0), true, true, 0},
        {"reference, real", Ref(3), Value(3.0), true, true, 0},
        // Number and string: the string is converted.
        {"string, real", Value("5"), Value(5.0), false, true, 0},
        {"real, string", Value(4.0), Value(" 5 "), false, false, 1},
        {"hex string, int64", Value("0x10"), Int64(16), false, true, 0},
        {"bool, string", Bool(1), Value("1"), false, true, 0},
        {"unparsable string, real", Value("abc"), Value(1.0), false, false, -1},
        // Undefined and null.
        {"undefined, null", Value(), Null(), false, true, 0},
        {"undefined, real", Value(), Value(1.0), false, false, 1},
        {"null, empty string", Null(), Value(""), false, false, 0},
        {"bool, undefined", Bool(0), Value(), false, false, 0},
        // Number or string against a struct: the struct's valueOf.
        {"struct, real", Value(five), Value(5.0), false, true, 0},
        {"real, struct", Value(4.0), Value(five), false, false, 1},
        {"string, struct", Value("5"), Value(five), false, true, 0},
        {"struct without valueOf, real", Value(plain), Value(1.0), false, false, -1},
        {"struct, undefined", Value(five), Value(), false, false, 0},
        {"struct, null", Value(five), Null(), false, false, 0},
    };
    for (Relation& r : relations) ExpectRelation(r);
}

TEST(JSConversions, TextsOrderByCodePointsWithPrefixesFirst)
{
    // Code points decide, not UTF-16 units: U+FF61 sorts before U+1F600, whose first surrogate
    // 0xD83D would put it first. Bytes above 0x7F must not count as negative either, or U+00E9
    // would sort before "z". Two texts are never turned into numbers, so "10" comes before "9".
    Relation relations[] = {
        {"a prefix", Value("ab"), Value("abc"), false, false, 1},
        {"the longer", Value("abc"), Value("ab"), false, false, 0},
        {"empty first", Value(""), Value("a"), false, false, 1},
        {"by first difference", Value("abd"), Value("abc"), false, false, 0},
        {"two-byte against one-byte", Value("\xC3\xA9"), Value("z"), false, false, 0},
        {"three-byte against four-byte", Value("\xEF\xBD\xA1"), Value("\xF0\x9F\x98\x80"), false, false, 1},
        {"digits as text", Value("10"), Value("9"), false, false, 1},
    };
    for (Relation& r : relations) ExpectRelation(r);
}

TEST(JSConversions, CompareConvertsInTheOrderAskedAndReportsFailures)
{
    // Two structs that behave alike, so that the recorded self is what tells them apart.
    Value left = Struct({{"valueOf", Function(Five)}});
    Value right = Struct({{"valueOf", Function(Five)}});
    for (bool leftFirst : {true, false}) {
        // Without this the second pass would find four entries and not two.
        g_valueOfSelves.clear();
        Value out;
        JS_Compare(out.get(), left.get(), right.get(), leftFirst);
        // Stops the test here if a conversion was skipped, since the next line indexes the list.
        ASSERT_EQ(g_valueOfSelves.size(), 2u);
        EXPECT_EQ(g_valueOfSelves[0], (leftFirst ? left : right)->obj);
    }

    Value array = ArrayOf(1);
    Value out;
    // The number on the left converts without trouble; the array on the right is what fails.
    EXPECT_EQ(ErrorOf([&] { JS_Compare(out.get(), Value(1.0).get(), array.get(), true); }),
              "unhandled type for F_JS_ToPrimitive (2)");
    // Lives until the end of the test, so the failure can still be read after the call.
    ErrorSuppressScope suppressed;
    JS_Compare(out.get(), Value(1.0).get(), array.get(), true);
    EXPECT_TRUE(suppressed.Failed());
    // A failed comparison writes 0, the same as "not less", so the scope is what reveals the
    // failure. Had nothing been written, Real would give -1.
    EXPECT_EQ(Real(out.get()), 0.0);
}

TEST(JSConversions, UTF8DecodeNext)
{
    // The lead byte gives the top bits and each following byte adds six: E2 82 AC is 0x2 << 12 |
    // 0x02 << 6 | 0x2C = 0x20AC. When the text ends early, the bits read so far are the answer: E2
    // 82 gives 0x2 << 6 | 0x02 = 0x82, and the cursor stops at the terminator without passing it.
    struct Case {
        const char* text;
        uint32_t codePoint;
        int length;
    } const cases[] = {
        {"A", 0x41, 1},        {"\xC3\xA9", 0xE9, 2}, {"\xE2\x82\xAC", 0x20AC, 3}, {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xE2\x82", 0x82, 2},  // cut short: 0x2 and 0x02 from the two bytes there are
    };
    for (const Case& c : cases) {
        // A separate cursor is needed because decoding moves it; c.text stays as the start from
        // which the length is measured.
        const char* cursor = c.text;
        EXPECT_EQ(UTF8_DecodeNext(&cursor), c.codePoint) << c.text;
        EXPECT_EQ(cursor - c.text, c.length) << c.text;
    }
}

}  // namespace js_conversions_test
