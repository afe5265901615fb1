// string and string_ext: any value as text, and numbered placeholders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/lang/placeholder_format.h"
#include "tests/lang/string_builtins_test_support.h"

namespace string_text_test {

using namespace string_test;

TEST(StringText, OneValueGivesItsTextForm)
{
    // A whole real prints without decimals and a fraction with two, so 12 gives "12" and 0.5 gives
    // "0.50". A string inside an array gets quotes, which a string on its own does not.
    EXPECT_EQ(Text(Call("string", R(12))), "12");
    EXPECT_EQ(Text(Call("string", R(0.5))), "0.50");
    EXPECT_EQ(Text(Call("string", S("abc"))), "abc");
    EXPECT_EQ(Text(Call("string", A({R(1), S("ab")}))), "[ 1,\"ab\" ]");
    EXPECT_EQ(Text(Call("string", R(7), S("x"))), "7");  // a number is no format
    EXPECT_EQ(Text(Call("string")), "undefined");

    // The text form is a new string, not the argument's record.
    const Value text = S("abc");
    const Value copy = Call("string", text);
    EXPECT_NE(copy.get()->str, text.get()->str);
}

TEST(StringText, PlaceholdersAreReplacedOnceEach)
{
    struct Case {
        std::vector<Value> args;
        const char* expected;
    };
    // In each row the first value is the format and the rest fill {0}, {1} and so on. Inserted
    // text is not scanned again: "{0}{1}" with "{1}" and "b" gives "{1}b". A number without an
    // argument, as in "{2}", stays as written.
    const Case cases[] = {
        {{S("{0}+{0}={1}"), R(2), R(4)}, "2+2=4"}, {{S("{0} + {0} = {1}"), R(2), R(4)}, "2 + 2 = 4"},
        {{S("{1}{0}"), S("a"), S("b")}, "ba"},     {{S("{2}"), S("a")}, "{2}"},
        {{S("{ {0} }"), S("x")}, "{ x }"},         {{S("{0}"), S("{0}")}, "{0}"},
        {{S("{0}{1}"), S("{1}"), S("b")}, "{1}b"}, {{S("{{0}}"), S("é")}, "{é}"},
        {{S("{01}{1"), S("a"), S("b")}, "{01}{1"}, {{S("no braces"), S("a")}, "no braces"},
        {{S("\xC3{0}{0}"), S("x")}, "\xC3{0}x"},  // the lead byte takes the first brace into its character
    };
    for (const Case& c : cases) EXPECT_EQ(Text(CallList("string", c.args)), c.expected) << Text(c.args[0]);
}

TEST(StringText, PlaceholdersFrom1000OnLoseTheirClosingBrace)
{
    std::vector<std::string> owned;
    for (int i = 0; i <= 1000; ++i) owned.push_back("t" + std::to_string(i));
    // The pointers are taken after the last push_back, because a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<const char*> texts;
    for (const std::string& text : owned) texts.push_back(text.c_str());

    char* formatted = String_FormatPlaceholders("{1000}|{999}|{10}", texts.data(), 1001);
    EXPECT_STREQ(formatted, "t1000}|t999|t10");
    // The caller owns the returned text and frees it, also the empty one that a null format gives.
    MM_Free(formatted);

    formatted = String_FormatPlaceholders(nullptr, texts.data(), 2);
    EXPECT_STREQ(formatted, "");
    MM_Free(formatted);
}

TEST(StringText, StringExtTakesTheArrayElements)
{
    EXPECT_EQ(Text(Call("string_ext", S("{0}-{1}"), A({R(1), S("b")}))), "1-b");
    EXPECT_EQ(Text(Call("string_ext", S("{0}"), A({}))), "{0}");

    EXPECT_EQ(ErrorOf([] { Call("string_ext", R(1), A({})); }), "string_ext :: argument 0 is not a string");
    EXPECT_EQ(ErrorOf([] { Call("string_ext", S("{0}"), R(3)); }), "string_ext :: argument 1 is not an array");
    // The scope opens after the two message checks, so it covers just the last call, whose result
    // is then undefined.
    ErrorSuppressScope suppressed;
    EXPECT_EQ(RValue_Kind(Call("string_ext", S("{0}"), R(3)).get()), VALUE_UNDEFINED);
}

}  // namespace string_text_test
