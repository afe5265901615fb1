// Values to JSON text and back: the special encodings, the 64-bit bounds,
// structs, arrays, revivers and replacers, references and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <json-c/json.h>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/json/json_builtins.h"
#include "runner/json/json_convert.h"
#include "runner/json/json_hooks.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace json_convert_test {

using qwl::Value;

// Sends runner values through json_stringify and json_parse and checks the exact text, kinds and
// numbers that come out. Call runs a built-in on an argument list and turns a thrown runner error
// into a message; Stringify, Parse and the tests build on it. Replacers and revivers are plain
// native routines that log the keys they are given into the one list behind Keys, which is how the
// tests see the order of a walk or that no hook ran. That list outlives a single call, so it is
// cleared before a step that checks it afresh.
Value Int64(int64_t integer)
{
    RValue raw{};
    raw.v64 = integer;
    raw.kind = VALUE_INT64;
    return Value(raw);
}

Value Object(OVObjectBase* object)
{
    RValue raw{};
    RValue_InitObject(&raw, object);
    return Value(raw);
}

// The keys a reviver or replacer was called with, in call order.
std::vector<std::string>& Keys()
{
    // The hooks are bare function pointers and can carry no state of their own, so the log is a
    // static they all reach. It lasts for the whole process, hence the clearing in SetUp.
    static std::vector<std::string> keys;
    return keys;
}

// Records its key and gives back its value.
void Recorder(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Keys().push_back(RValue_GetStringOrEmpty(&args[0]));
    // What a hook returns takes the value's place, so an observer has to hand the value back.
    RValue_CopyConstruct(&result, &args[1]);
}

// Gives 7 in place of every real 1.
void OnesToSevens(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Keys().push_back(RValue_GetStringOrEmpty(&args[0]));
    // The kind is checked before the real field is read. Arrays, structs and other kinds are
    // passed on as they are, which lets the walk go on into them.
    if (RValue_Kind(&args[1]) == VALUE_REAL && args[1].real == 1.0)
        RValue_InitReal(&result, 7);
    else
        RValue_CopyConstruct(&result, &args[1]);
}

// Reports an error on its third call: a conversion deep inside a value.
void FailsOnThirdCall(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Keys().push_back(RValue_GetStringOrEmpty(&args[0]));
    // The key is logged first, so the third call sees a size of 3. This counts log entries, not
    // calls, and so needs an empty log at the start. With g_ErrorsThrow set the error leaves as an
    // exception, and the copy below is not reached.
    if (Keys().size() == 3) Error_Show("replacer gave up");
    RValue_CopyConstruct(&result, &args[1]);
}

// Gives the tests a global object, errors that arrive as C++ exceptions and an empty key log.
// Tests that replace other global state, such as the asset hooks, put it back themselves.
class JsonConvert : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        g_VariableNamesFromInstanceTable = true;  // members go by their names, as in a loaded game
        g_ErrorsThrow = true;
        Keys().clear();
    }
    void TearDown() override
    {
        DS_FreeAll();
        g_ErrorsThrow = false;
        // An error caught in Call can leave this flag set, and the next test has to start without
        // it.
        g_ErrorPending = false;
    }

    // The built-in's result; error receives a thrown message.
    static Value Call(void (*builtin)(RValue&, CInstance*, CInstance*, int32_t, RValue*), std::vector<Value> args,
                      std::string* error = nullptr)
    {
        // Built-ins read their arguments from one contiguous array. args is held by value until
        // Call returns, so what these entries refer to lasts through the built-in. An empty list
        // gives a count of 0, which the missing-argument case uses.
        std::vector<RValue> raw;
        for (Value& arg : args) raw.push_back(*arg.get());
        Value result;
        try {
            builtin(*result.get(), nullptr, nullptr, static_cast<int32_t>(raw.size()), raw.data());
        } catch (OVQWLException& exception) {
            // The message is read before the exception's value is released. A caller that passes
            // no error pointer gets no sign of the failure except the result.
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        // After an error this is whatever the built-in had stored by then, so error cases look at
        // the message instead.
        return result;
    }
    static std::string Stringify(const Value& value)
    {
        // The text belongs to the temporary result, which lives until the end of this statement;
        // returning a std::string copies it in time.
        return RValue_GetStringOrEmpty(Call(F_JsonStringify, {value}).get());
    }
    static Value Parse(const char* text) { return Call(F_JsonParse, {Value(text)}); }
    static Value Member(Value& object, const char* name)
    {
        // Reads obj without checking the kind, so the value passed in must hold an object. An
        // absent member gives a default Value.
        RValue* member = OVObjectBase_FindMember(object->obj, name);
        return member != nullptr ? Value(*member) : Value();
    }
    // The 2 matches the two arguments the hooks read, the key and the value.
    static Value Method(BuiltinRoutine routine) { return Object(JS_CreateNativeFunction(routine, 2, false)); }
};

TEST_F(JsonConvert, SpecialValuesRoundTripThroughTheirEncodings)
{
    Value object;
    RValue_SetNewStruct(object.get());
    Struct_InitObject(object.get());
    OVObjectBase_SetMemberReal(object->obj, "one", 1, 0);
    // This is 2^53 + 1, the first whole number a double cannot hold, so written as a plain number
    // it would come back one lower.
    Value big = Int64(9007199254740993);
    OVObjectBase_SetMemberValue(object->obj, "big", big.get(), 0);
    OVObjectBase_SetMemberReal(object->obj, "nan", std::nan(""), 0);
    OVObjectBase_SetMemberReal(object->obj, "up", INFINITY, 0);
    OVObjectBase_SetMemberReal(object->obj, "down", -INFINITY, 0);
    // The struct now contains itself. The writer has to stop at the repeat, and the text is
    // expected to hold null there.
    OVObjectBase_SetMemberObject(object->obj, "self", object->obj, 0);

    const std::string text = Stringify(object);
    // Looks for separate pieces, so the order of the members does not matter.
    for (const char* part : {"\"one\":1.0", "\"big\":\"@i64@20000000000001$i64$\"", "\"nan\":\"@@nan$$\"",
                             "\"up\":\"@@infinity$$\"", "\"down\":\"@@-infinity$$\"", "\"self\":null"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;

    Value back = Parse(text.c_str());
    ASSERT_EQ(RValue_Kind(back.get()), VALUE_OBJECT);
    EXPECT_STREQ(back->obj->m_pClassName, "___struct___");
    Value one = Member(back, "one");
    EXPECT_EQ(RValue_Kind(one.get()), VALUE_REAL);
    EXPECT_EQ(one->real, 1.0);
    Value backBig = Member(back, "big");
    ASSERT_EQ(RValue_Kind(backBig.get()), VALUE_INT64);
    EXPECT_EQ(backBig->v64, 9007199254740993);
    EXPECT_TRUE(std::isnan(Member(back, "nan")->real));
    EXPECT_EQ(Member(back, "up")->real, INFINITY);
    EXPECT_EQ(Member(back, "down")->real, -INFINITY);
    // The null written for the cycle reads back as undefined; the link to the struct itself is not
    // restored.
    EXPECT_EQ(RValue_Kind(Member(back, "self").get()), VALUE_UNDEFINED);

    // With the keep-strings switch the encodings stay text.
    Value kept = Call(F_JsonParse, {Value("[\"@@nan$$\"]"), Value(), Value(true)});
    ASSERT_EQ(RValue_Kind(kept.get()), VALUE_ARRAY);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&kept->arr->m_pItems[0]), "@@nan$$");
}

TEST_F(JsonConvert, Int64sBeyondThirtyTwoBitsBecomeDoublesOrText)
{
    // Plain integers stop just inside the 32-bit limits: 2147483646 stays whole, while 2147483647
    // and -2147483648 are written as doubles. Doubles serve up to 2^53; one past it, on either
    // side, the value becomes sixteen or fewer hex digits of its two's complement, so -(2^53 + 1)
    // gives ffdfffffffffffff.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {2147483646, "2147483646"},
        {-2147483647, "-2147483647"},
        {2147483647, "2147483647.0"},
        {-2147483648LL, "-2147483648.0"},
        {9007199254740992LL, "9007199254740992.0"},
        {9007199254740993LL, "\"@i64@20000000000001$i64$\""},
        {-1 - 9007199254740992LL, "\"@i64@ffdfffffffffffff$i64$\""},
        // Rounds to 2^63, which no int64 holds: text, not a double.
        {INT64_MAX, "\"@i64@7fffffffffffffff$i64$\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Stringify(Int64(c.value)), c.text) << c.value;

    // Read back: a whole number beyond 32 bits is an int64, within them a real.
    const struct {
        // The limits differ from those for writing: -2147483648 is expected as an int64 but
        // 2147483647 as a real. The encoding needs both its opening and closing marks and at least
        // one digit; otherwise the text stays a string.
        const char* text;
        uint32_t kind;
        double real;
    } reads[] = {
        {"3000000000", VALUE_INT64, 3000000000.0},
        {"-2147483648", VALUE_INT64, -2147483648.0},
        {"2147483647", VALUE_REAL, 2147483647.0},
        {"-9223372036854775808", VALUE_INT64, -9223372036854775808.0},
        // Beyond the 64-bit range the tokener pins the integer to the range's end.
        {"12345678901234567890", VALUE_INT64, 9223372036854775807.0},
        {"-9223372036854775809", VALUE_INT64, -9223372036854775808.0},
        {"true", VALUE_BOOL, 1.0},
        {"\"@i64@ffdfffffffffffff$i64$\"", VALUE_INT64, -9007199254740993.0},
        {"\"@i64@1$i64$\"", VALUE_INT64, 1.0},
        {"\"@i64@$i64$\"", VALUE_STRING, 0},  // no digits: too short for the encoding
        {"\"@i64@20000000000001\"", VALUE_STRING, 0},
    };
    for (const auto& r : reads) {
        Value value = Parse(r.text);
        EXPECT_EQ(RValue_Kind(value.get()), r.kind) << r.text;
        // The real column of string rows is only a filler. For large integers both sides round to
        // a double, so -9007199254740993 compares as -9007199254740992, and it is the kind check
        // that shows an int64 came back.
        if (r.kind != VALUE_STRING) {
            EXPECT_EQ(RValue_ToReal(value.get()), r.real) << r.text;
        }
    }
}

TEST_F(JsonConvert, ParseResultsAndErrors)
{
    EXPECT_EQ(RValue_Kind(Parse("null").get()), VALUE_UNDEFINED);
    Value empty = Parse("{}");
    ASSERT_EQ(RValue_Kind(empty.get()), VALUE_OBJECT);
    EXPECT_STREQ(empty->obj->m_pClassName, "___struct___");
    Value latest = Parse("{\"latest_version\": 4}");
    EXPECT_EQ(RValue_ToReal(Member(latest, "latest_version").get()), 4.0);
    // An empty name is a member like any other: read back, and written out once.
    Value unnamed = Parse("{\"\": 7, \"b\": 8}");
    EXPECT_EQ(RValue_ToReal(Member(unnamed, "").get()), 7.0);
    // A member with an empty name that was written twice or lost would change the text on the
    // second pass.
    EXPECT_EQ(Stringify(Parse(Stringify(unnamed).c_str())), Stringify(unnamed));
    EXPECT_EQ(Stringify(unnamed), "{\"\":7.0,\"b\":8.0}");

    // Forty opening brackets also end too early, but the nesting limit is expected to be reported
    // first. The last two rows fail on their arguments, before there is any text to parse.
    const struct {
        const char* name;
        void (*builtin)(RValue&, CInstance*, CInstance*, int32_t, RValue*);
        std::vector<Value> args;
        const char* error;
    } cases[] = {
        {"bare word", F_JsonParse, {Value("x")}, "JSON parse error : unexpected character"},
        {"cut short", F_JsonParse, {Value("{\"a\": [1,")}, "JSON parse error : unexpected end of data"},
        {"deep nesting", F_JsonParse, {Value(std::string(40, '[').c_str())}, "JSON parse error : nesting too deep"},
        {"not a string", F_JsonParse, {Value(5.0)}, "json_parse : expects a string argument"},
        {"no argument", F_JsonStringify, {}, "json_stringify expects a parameter"},
    };
    for (const auto& c : cases) {
        std::string error;
        Call(c.builtin, c.args, &error);
        EXPECT_EQ(error, c.error) << c.name;
    }
    // Still the message from the nesting row, since the two rows after it do not reach the parser.
    // Adding a parse failure behind them would change this text.
    EXPECT_STREQ(JSON_LastErrorText(), "nesting too deep");
}

TEST_F(JsonConvert, ReviverSeesChildrenFirstAndArraysFromTheEnd)
{
    Value reviver = Method(Recorder);
    Call(F_JsonParse, {Value("[10, 20, 30]"), reviver});
    // Array elements come last to first, and the whole value follows under an empty key.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"2", "1", "0", ""}));

    // A reviver's result replaces the value; the call's settings end with it,
    // also when the call ends in an error.
    Keys().clear();
    Value changed = Call(F_JsonParse, {Value("{\"a\": 1, \"b\": 2}"), Method(OnesToSevens)});
    EXPECT_EQ(RValue_ToReal(Member(changed, "a").get()), 7.0);
    EXPECT_EQ(RValue_ToReal(Member(changed, "b").get()), 2.0);
    std::string error;
    Call(F_JsonParse, {Value("]"), reviver}, &error);
    EXPECT_FALSE(error.empty());
    Keys().clear();
    // Converts a tree directly, because another json_parse call would set up its own hooks. A
    // reviver left over from the failed call would log keys here.
    json_object* tree = JSON_ParseText("[1]");
    Value plain;
    JSON_ToRValue(plain.get(), "", tree);
    // The tree from the parser is reference counted by json-c; it is given up once the conversion
    // is done.
    json_object_put(tree);
    EXPECT_TRUE(Keys().empty());
}

TEST_F(JsonConvert, ReplacerSeesTheWholeValueFirst)
{
    Value array;
    RValue_InitUndefined(array.get());
    Value parsed = Parse("[1, [1, 2]]");
    const std::string text =
        RValue_GetStringOrEmpty(Call(F_JsonStringify, {parsed, Value(false), Method(OnesToSevens)}).get());
    EXPECT_EQ(text, "[7.0,[7.0,2.0]]");
    // The order is parent before children and first to last: the whole array, element 0, element
    // 1, then the two elements inside element 1. The reviver works the other way round.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"", "0", "1", "0", "1"}));
    const std::string pretty = RValue_GetStringOrEmpty(Call(F_JsonStringify, {parsed, Value(true)}).get());
    EXPECT_NE(pretty.find('\n'), std::string::npos);

    // An error inside the walk ends the call and takes its replacer away.
    Keys().clear();
    std::string error;
    // The third key is the outer \"1\", so the error strikes at the nested array, with the outer
    // one half written.
    Call(F_JsonStringify, {parsed, Value(false), Method(FailsOnThirdCall)}, &error);
    EXPECT_EQ(error, "replacer gave up");
    Keys().clear();
    // Had the failed call left its replacer behind, this plain call would log keys.
    EXPECT_EQ(Stringify(parsed), "[1.0,[1.0,2.0]]");
    EXPECT_TRUE(Keys().empty());
}

// A replacer or reviver may be named by a function number, as every callable
// may; a number that names no function is no replacer.
TEST_F(JsonConvert, HooksNamedByAFunctionNumberAreCalled)
{
    Builtin_Register("json_test_sevens", OnesToSevens, 2);
    int32_t index = -1;
    ASSERT_TRUE(Builtin_Find("json_test_sevens", &index));
    // The index travels as an ordinary real, with no function value around it.
    const Value function(static_cast<double>(index));
    Value parsed = Parse("[1, 2]");
    EXPECT_STREQ(RValue_GetStringOrEmpty(Call(F_JsonStringify, {parsed, Value(false), function}).get()), "[7.0,2.0]");
    Value revived = Call(F_JsonParse, {Value("[1, 2]"), function});
    EXPECT_EQ(Stringify(revived), "[7.0,2.0]");
    // Three keys come from writing, parent first, and three from reading, parent last. The
    // Stringify call in between has no hook and adds none.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"", "0", "1", "1", "0", ""}));
    Keys().clear();
    EXPECT_STREQ(RValue_GetStringOrEmpty(Call(F_JsonStringify, {parsed, Value(false), Value(-5.0)}).get()),
                 "[1.0,2.0]");
    EXPECT_TRUE(Keys().empty());
}

// Knows sprites only, as kind 1; any other kind, or an index with no sprite, has no name.
const char* FakeAssetName(int32_t index, int32_t kind)
{
    return kind == 1 && Sprite_Exists(index) ? Sprite_GetName(index) : nullptr;
}

// Reports kind 1 for whatever name it is asked for, so a sprite's name inside a font reference
// comes back with a kind that does not match.
int32_t FakeFindAsset(const char* name, int32_t* kind)
{
    *kind = 1;
    return Sprite_Find(name);
}

TEST_F(JsonConvert, ReferencesTravelByNameOrIndex)
{
    // The hooks are global, so the previous pair is kept and put back at the end of the test.
    const JsonAssetHooks saved = g_JsonAssetHooks;
    g_JsonAssetHooks = {FakeAssetName, FakeFindAsset};
    const int32_t ball = Sprite_AddNamed(new CSprite(), "spr_ball");
    RValue sprite{};
    RValue_InitRefTyped(&sprite, REFTYPE_SPRITE, ball);
    EXPECT_EQ(Stringify(Value(sprite)), "\"@ref sprite(spr_ball)\"");
    Value back = Parse("\"@ref sprite(spr_ball)\"");
    ASSERT_EQ(RValue_Kind(back.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(back.get()), static_cast<uint32_t>(REFTYPE_SPRITE));
    EXPECT_EQ(RValue_RefIndex(back.get()), ball);

    const int32_t map = DsMap_CreateFromPairs(0);
    RValue mapRef{};
    RValue_InitRefTyped(&mapRef, REFTYPE_DS_MAP, map);
    // Unlike a sprite, a ds_map is written by its index, which means something only while that map
    // exists.
    const std::string mapText = Stringify(Value(mapRef));
    EXPECT_EQ(mapText, "\"@ref ds_map(" + std::to_string(map) + ")\"");
    EXPECT_EQ(RValue_Kind(Parse(mapText.c_str()).get()), VALUE_REF);
    // Destroying the map makes the first text below point at nothing. The others fail on an
    // unknown sprite, a name of the wrong type, an unknown type word, an index that is no number
    // and a missing pair of parentheses.
    DsMap_DestroyIndex(map);

    // Each of these reads back as undefined.
    for (const std::string& text :
         {mapText, std::string("\"@ref sprite(spr_none)\""), std::string("\"@ref font(spr_ball)\""),
          std::string("\"@ref nothing(1)\""), std::string("\"@ref ds_map(x)\""), std::string("\"@ref ds_map\"")})
        EXPECT_EQ(RValue_Kind(Parse(text.c_str()).get()), VALUE_UNDEFINED) << text;
    g_JsonAssetHooks = saved;
    Sprite_FreeAll();
}

}  // namespace json_convert_test
