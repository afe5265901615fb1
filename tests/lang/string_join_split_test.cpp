// Joining, splitting, trimming, case and character classes.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "runner/core/object/struct_building.h"
#include "runner/lang/array_builtins.h"
#include "runner/script/script_methods.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/lang/string_builtins_test_support.h"

namespace string_join_split_test {

using namespace string_test;
using Strings = std::vector<std::string>;

// Runs the built-ins that join, split, trim and map case, mostly from tables whose rows hold whole
// argument lists, so that left-out optional arguments are tested too. CallList makes the call;
// Text reads a string result and Texts an array. One test joins the pieces of a split to get the
// text back. Another lets a struct's toString change the array that the built-in is reading, which
// it reaches through g_changedArray, so that pointer must be set before the call.
TEST(StringJoin, ConcatenatesAndJoinsArgumentsAndArrayRanges)
{
    struct Case {
        const char* name;
        std::vector<Value> args;
        const char* expected;
    };
    // Array offsets start at 0, and a negative one counts from the end. A negative length walks
    // backward: offset 1 with -9 gives "b" and then "1", and stops at the start. Offset 3 with -2
    // covers 3 and 2, but only 2 exists, hence "3". An offset that is no number acts as 0, while a
    // length that is no number walks from offset 1 back to the start, giving "2-1".
    const Case cases[] = {
        {"string_concat", {R(1), S("a"), Value(true)}, "1a1"},
        {"string_concat", {S("é")}, "é"},
        {"string_concat_ext", {A({R(1), S("b"), R(3)})}, "1b3"},
        {"string_concat_ext", {A({R(1), S("b"), R(3)}), R(-1)}, "3"},
        {"string_concat_ext", {A({R(1), S("b"), R(3)}), R(1), R(-9)}, "b1"},
        {"string_concat_ext", {A({})}, ""},
        {"string_join", {S(", "), S("a"), S("b"), S("c")}, "a, b, c"},
        {"string_join", {S(", ")}, ""},
        {"string_join", {S(", "), S("a")}, "a"},
        {"string_join_ext", {S("-"), A({R(1), R(2), R(3)}), R(2), R(-2)}, "3-2"},
        {"string_join_ext", {S("-"), A({R(1), R(2), R(3)}), R(3), R(-2)}, "3"},
        {"string_join_ext", {S("-"), A({R(1), R(2), R(3)}), S("x"), R(2)}, "1-2"},
        {"string_join_ext", {S("-"), A({R(1), R(2), R(3)}), R(1), S("x")}, "2-1"},
        {"string_join_ext", {S("-"), A({R(1), R(2), R(3)})}, "1-2-3"},
        {"string_join_ext", {S("-")}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(CallList(c.name, c.args)), c.expected) << c.name << " " << c.expected;

    EXPECT_EQ(ErrorOf([] { Call("string_concat"); }), "string_concat :: needs at least 1 argument to operate on");
    // Both _ext functions report under the name string_build_ext; the argument number tells them
    // apart, since the array comes first in one and second in the other.
    EXPECT_EQ(ErrorOf([] { Call("string_concat_ext", S("a")); }), "string_build_ext :: argument 0 is not an array");
    EXPECT_EQ(ErrorOf([] { Call("string_join_ext", S("-"), S("a")); }),
              "string_build_ext :: argument 1 is not an array");
}

TEST(StringSplit, CutsAtADelimiter)
{
    struct Case {
        std::vector<Value> args;
        Strings expected;
    };
    // The arguments are the text, the delimiter, whether to drop empty pieces, and the largest
    // number of cuts. After the last permitted cut the rest stays whole, so "a,b,c" with 1 gives
    // "a" and "b,c". Matches are taken from the left: "aaa" cut at "aa" gives an empty piece and
    // "a". An empty delimiter cuts nowhere, and an empty text is one empty piece unless empty
    // pieces are dropped.
    const Case cases[] = {
        {{S("a,b,,c"), S(",")}, {"a", "b", "", "c"}},
        {{S("a,b,,c"), S(","), Value(true)}, {"a", "b", "c"}},
        {{S("a,b,c"), S(","), Value(false), R(1)}, {"a", "b,c"}},
        {{S(",a"), S(","), Value(true), R(1)}, {"a"}},  // the dropped empty piece still counts
        {{S(""), S(",")}, {""}},
        {{S(""), S(","), Value(true)}, {}},
        {{S("a,"), S(",")}, {"a", ""}},
        {{S("a<>b<>"), S("<>")}, {"a", "b", ""}},
        {{S("éxéyé"), S("é"), Value(true)}, {"x", "y"}},
        {{S("aaa"), S("aa")}, {"", "a"}},
        {{S("abc"), S("")}, {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts(CallList("string_split", c.args)), c.expected) << Text(c.args[0]);

    // With nothing to cut at, the one element is argument 0 as it was passed.
    const Value kept = Call("string_split", R(123), S(","), Value(false), R(0));
    ASSERT_EQ(RValue_Kind(kept.get()), VALUE_ARRAY);
    ASSERT_EQ(kept.get()->arr->m_length, 1);
    // The element is still the number 123, not the text "123".
    EXPECT_EQ(RValue_Kind(&kept.get()->arr->m_pItems[0]), VALUE_REAL);
    EXPECT_EQ(kept.get()->arr->m_pItems[0].real, 123);

    // Arguments not passed are not read: a missing delimiter cuts nowhere.
    EXPECT_EQ(Texts(Call("string_split", S("a,b"))), Strings{"a,b"});
    EXPECT_EQ(Texts(Call("string_split")), Strings{});
}

TEST(StringSplit, ExtCutsAtTheFirstDelimiterInArrayOrder)
{
    struct Case {
        std::vector<Value> args;
        Strings expected;
    };
    // At each position the delimiters are tried in array order and the first that fits wins, not
    // the longest. "xaby" is cut at "a" when that comes first, leaving "by", and at "ab" in the
    // other order, leaving "y". An empty delimiter never fits.
    const Case cases[] = {
        {{S("a-b+c"), A({S("-"), S("+")})}, {"a", "b", "c"}},
        {{S("xaby"), A({S("a"), S("ab")})}, {"x", "by"}},
        {{S("xaby"), A({S("ab"), S("a")})}, {"x", "y"}},
        {{S("a-b+c"), A({})}, {"a-b+c"}},
        {{S("a-b+c"), A({S("")})}, {"a-b+c"}},
        {{S("a-b+c"), A({S("-"), S("+")}), Value(false), R(1)}, {"a", "b+c"}},
        {{S("--a"), A({S("-")}), Value(true)}, {"a"}},
        {{S("a1b"), A({R(1)})}, {"a", "b"}},  // elements are read as texts
    };
    for (const Case& c : cases) EXPECT_EQ(Texts(CallList("string_split_ext", c.args)), c.expected) << Text(c.args[0]);

    EXPECT_EQ(ErrorOf([] { Call("string_split_ext", S("a"), S("-")); }),
              "string_split_ext :: argument 1 is not an array");
    EXPECT_EQ(ErrorOf([] { Call("string_split_ext", S("a")); }), "string_split_ext :: argument 1 is not an array");
    // With errors suppressed the refused call returns an empty array, not the uncut text.
    ErrorSuppressScope suppressed;
    EXPECT_EQ(Texts(Call("string_split_ext", S("a"), S("-"))), Strings{});
}

TEST(StringSplit, JoiningThePiecesGivesTheTextBack)
{
    struct Case {
        const char* text;
        const char* delimiter;
        size_t pieces;
    };
    // There is one piece more than there are cuts: ",a,,b," has four commas and gives five. In
    // "a::b:::c" the second cut takes the first two of three colons, so the last piece is ":c".
    const Case cases[] = {
        {"a,b,c", ",", 3}, {",a,,b,", ",", 5},    {"", ",", 1},        {"no cut", ",", 1},
        {"é€é€é", "€", 3}, {"a::b:::c", "::", 3}, {"\xC3", "\xC3", 2}, {"ééé", "é", 4},
    };
    for (const Case& c : cases) {
        // Empty pieces are kept, since joining could not put back the delimiters around dropped
        // ones.
        const Value pieces = Call("string_split", S(c.text), S(c.delimiter));
        EXPECT_EQ(Texts(pieces).size(), c.pieces) << c.text;
        EXPECT_EQ(Text(Call("string_join_ext", S(c.delimiter), pieces)), c.text) << c.text;
    }
}

// The text of a struct element comes from its toString, game code that can
// change the array being read: here it replaces element 0 (releasing the
// string there) and cuts the array to two elements.
RValue* g_changedArray = nullptr;

RValue* ChangeTheArray(CInstance* /*self*/, CInstance* /*other*/, RValue* result, int32_t /*argc*/, RValue** /*args*/)
{
    RValue* first = &g_changedArray->arr->m_pItems[0];
    // A built-in that still pointed at the old string of element 0 would read released memory from
    // here on.
    RValue_Release(first);
    RValue_InitString(first, "z");
    // The struct whose toString is running sits at index 1, so it survives the cut; "b" and "c" do
    // not.
    RefArray_Resize(g_changedArray->arr, 2);
    RValue_Release(result);
    RValue_InitString(result, "cut");
    return result;
}

TEST(StringArrays, AnElementsToStringMayChangeTheArrayBeingRead)
{
    gc_test::MakeGlobalObject();
    Value changer;
    RValue_SetNewStruct(changer.get());
    Value toString;
    RValue_SetNewMethod(toString.get(), ChangeTheArray, nullptr);
    OVObjectBase_SetMemberValue(changer->obj, "toString", toString.get(), 7);

    struct Case {
        const char* name;
        const char* first;  // argument 0 before the array, or null
        const char* expected;
    };
    // Element 0 has been read before toString runs, so its old text "a" is expected and not "z".
    // In string_ext element 2 is gone by the time it is needed, and its placeholder stays as
    // written. In string_split_ext the delimiters are "a" and "cut", which cut "xaycutz" into x, y
    // and z.
    const Case cases[] = {
        {"string_ext", "{0}|{1}|{2}", "a|cut|{2}"},
        {"string_concat_ext", nullptr, "acut"},
        {"string_join_ext", "-", "a-cut"},
        {"string_split_ext", "xaycutz", "x,y,z"},
    };
    for (const Case& c : cases) {
        // Each row needs a new array, because the call leaves the old one changed and two elements
        // long.
        Value array = A({S("a"), changer, S("b"), S("c")});
        g_changedArray = array.get();
        const Value result = c.first != nullptr ? Call(c.name, S(c.first), array) : Call(c.name, array);
        // An array result is joined with commas, so that one text comparison serves all rows.
        const std::string text =
            RValue_Kind(result.get()) == VALUE_ARRAY ? Text(Call("string_join_ext", S(","), result)) : Text(result);
        EXPECT_EQ(text, c.expected) << c.name;
        // The new length and the "z" prove that toString really ran during the call.
        ASSERT_EQ(array->arr->m_length, 2) << c.name;
        EXPECT_EQ(Text(Value(array->arr->m_pItems[0])), "z") << c.name;
    }
}

TEST(StringTrim, WhiteSpaceOrASetOfSubstrings)
{
    const char nbspAndBom[] = "\xC2\xA0x\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::vector<Value> args;
        const char* expected;
    };
    // A set is applied again and again until no element fits, in whatever order they occur:
    // "-+a+-" loses both signs at both ends, and "c--" disappears entirely. Passing an empty array
    // trims nothing; it does not fall back to white space.
    const Case cases[] = {
        {"string_trim", {S("  x y \t")}, "x y"},
        {"string_trim_start", {S("  x y \t")}, "x y \t"},
        {"string_trim_end", {S("  x y \t")}, "  x y"},
        {"string_trim", {S(" \n\r\t ")}, ""},
        {"string_trim", {S(nbspAndBom)}, "x"},
        {"string_trim",
         {S("\xE3\x80\x80"
            "é\xE2\x80\xA8")},
         "é"},                                                   // ideographic space, line separator
        {"string_trim", {S("\xE2\x80\x8Ex")}, "\xE2\x80\x8Ex"},  // a direction mark is no space
        {"string_trim", {S("xxaxx"), A({S("x")})}, "a"},
        {"string_trim_start", {S("abab-c"), A({S("ab")})}, "-c"},
        {"string_trim_end", {S("c--"), A({S("-"), S("c")})}, ""},
        {"string_trim", {S("-+a+-"), A({S("+"), S("-")})}, "a"},
        {"string_trim", {S("xax"), A({S(""), S("x")})}, "a"},  // an empty element is ignored
        {"string_trim", {S("xax"), A({})}, "xax"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(CallList(c.name, c.args)), c.expected) << c.name << " " << c.expected;

    // A number in the set is an error here, whereas string_split_ext reads its elements as texts.
    EXPECT_EQ(ErrorOf([] { Call("string_trim", S("x"), A({R(1)})); }),
              "string_trim :: argument1 should be an array of strings");
    EXPECT_EQ(ErrorOf([] { Call("string_trim_end", S("x"), S("x")); }),
              "string_trim_end :: argument1 should be an array of strings");
    EXPECT_EQ(ErrorOf([] { Call("string_trim_start"); }),
              "string_trim_start:: function expects either 1 or 2 arguments");
    EXPECT_EQ(ErrorOf([] { Call("string_trim", S("a"), A({}), S("b")); }),
              "string_trim :: function expects either 1 or 2 arguments");
}

TEST(StringCase, MapsNonAsciiLettersWhateverTheProcessLocale)
{
    // A null locale only asks for the current one. The mapping of 'é' has to work in the plain "C"
    // locale, and the same check at the end shows that the calls did not change it.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    const char fourBytes[] = "\xF0\x90\x90\x80";  // an upper-case letter above the 16-bit range
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // Letters are mapped one by one without regard to their place in the word, so the last Σ
    // becomes σ and not the final form ς. The four-byte letter stays the same in both directions.
    // string_letters and string_lettersdigits drop 'é', so they keep only unaccented letters in
    // these rows.
    const Case cases[] = {
        {"string_upper", "aé", "AÉ"},
        {"string_lower", "ÀB", "àb"},
        {"string_upper", "straße ǆ", "STRAßE Ǆ"},  // ß has no one-letter upper case
        {"string_lower", "ΣΑΣ", "σασ"},
        {"string_upper", fourBytes, fourBytes},
        {"string_lower", fourBytes, fourBytes},
        {"string_upper", "ı", "I"},  // a mapping that shortens the text
        {"string_digits", "a1b2é3", "123"},
        {"string_letters", "a1b2é3", "ab"},
        {"string_lettersdigits", "a1b2é3", "a1b23"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(Call(c.name, S(c.text))), c.expected) << c.name << " " << c.text;
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace string_join_split_test
