// The string built-ins over characters and positions: bytes and characters,
// cutting, searching from either end, replacing, and the per-character
// callback. Texts are UTF-8: 'é' is two bytes, the euro sign three.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/lang/string_builtins_test_support.h"

namespace string_builtins_test {

using namespace string_test;

// Runs the string built-ins over tables of cases: each row is called by name through Call, and the
// result is read with Text or Real, which also fail on a wrong kind. Positions start at 1 and
// count characters, except in the byte functions. Refused calls are checked by their message
// through ErrorOf. The string_foreach test registers RecordVisit as a built-in and reads back what
// it stored in g_visits, which has to be cleared before each walk.
const char kEuro[] = "\xE2\x82\xAC";

TEST(StringCharacters, LengthsBytesAndCharactersCountUtf8Characters)
{
    EXPECT_EQ(Real(Call("string_length", S("héllo"))), 5);
    EXPECT_EQ(Real(Call("string_byte_length", S("héllo"))), 6);
    EXPECT_EQ(Real(Call("string_length", R(1.5))), 4);  // "1.50", the text of a number

    struct ByteCase {
        const char* text;
        double position;
        double byte;
    };
    // Positions count bytes here, so position 2 of "é" is its second byte, 0xA9. Positions outside
    // the text are clamped: 0 reads the first byte and 9 the last. An empty text gives 0 at either
    // position.
    const ByteCase bytes[] = {
        {"abc", 0, 97}, {"abc", 1, 97}, {"abc", 3, 99}, {"abc", 9, 99}, {"é", 2, 0xA9}, {"", 1, 0}, {"", -5, 0},
    };
    for (const ByteCase& c : bytes)
        EXPECT_EQ(Real(Call("string_byte_at", S(c.text), R(c.position))), c.byte) << c.text << " " << c.position;

    struct CharCase {
        const char* text;
        double position;
        const char* character;
        double code;
    };
    // Position 0 reads as 1. The position just past the last character is the terminator, with
    // code 0, and anything further gives -1: for "abc" that is 4 and then 5. In an empty text the
    // terminator is already at position 1.
    const CharCase characters[] = {
        {"abc", 0, "a", 97},
        {"abc", 1, "a", 97},
        {"abc", 3, "c", 99},
        {"abc", 4, "", 0},
        {"abc", 5, "", -1},
        {"abc", 9, "", -1},
        {"aé", 2, "é", 0xE9},
        {"héllo", 3, "l", 108},
        {kEuro, 1, kEuro, 8364},
        {"", 1, "", 0},
        {"x\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80", 0x1F600},
    };
    // string_char_at gives an empty text both at the terminator and beyond it; only string_ord_at
    // tells the two apart.
    for (const CharCase& c : characters) {
        EXPECT_EQ(Text(Call("string_char_at", S(c.text), R(c.position))), c.character) << c.text << " " << c.position;
        EXPECT_EQ(Real(Call("string_ord_at", S(c.text), R(c.position))), c.code) << c.text << " " << c.position;
    }
}

TEST(StringCharacters, SetByteAtChangesACopyAndRefusesPositionsOutsideTheText)
{
    const Value text = S("abc");
    // 0x158 keeps its low byte 0x58, which is 'X'.
    EXPECT_EQ(Text(Call("string_set_byte_at", text, R(2), R(0x158))), "aXc");  // the low 8 bits
    EXPECT_EQ(Text(text), "abc");
    // A zero byte ends the text, so "abc" becomes "a". The length is checked on its own because it
    // has to be counted again and may not stay at 3.
    const Value cut = Call("string_set_byte_at", S("abc"), R(2), R(0));
    EXPECT_EQ(Text(cut), "a");
    EXPECT_EQ(cut.get()->str->Length(), 1u);

    EXPECT_EQ(ErrorOf([] { Call("string_set_byte_at", S("abc"), R(4), R(65)); }),
              "string_set_byte_at : index beyond end of string");
    // With errors suppressed the call carries on and gives the text back unchanged. Position 0 is
    // refused here, whereas string_byte_at clamps it to the first byte.
    ErrorSuppressScope suppressed;
    EXPECT_EQ(Text(Call("string_set_byte_at", S("abc"), R(0), R(65))), "abc");
}

TEST(StringCharacters, CopyDeleteInsertAndRepeatCountCharacters)
{
    // a, b and c are the arguments in call order. For string_insert that means the piece to
    // insert, then the text, then the position.
    struct Case {
        const char* name;
        Value a;
        Value b;
        Value c;
        const char* expected;
    };
    // string_copy takes position 0 as 1, clips a count that runs past the end, and gives nothing
    // for a negative count. string_delete counts a negative position from the end, and a negative
    // count runs backward from the position: 3 and -2 on "hello" remove characters 3 and 2,
    // leaving "hlo". At 6 and -2 the range covers 6 and 5, but only 5 exists, so "hell" is left.
    // string_insert clamps its position to the front or the end.
    const Case cases[] = {
        {"string_copy", S("hello"), R(2), R(3), "ell"},       {"string_copy", S("hello"), R(0), R(2), "he"},
        {"string_copy", S("hello"), R(4), R(10), "lo"},       {"string_copy", S("hello"), R(6), R(1), ""},
        {"string_copy", S("hello"), R(2), R(-1), ""},         {"string_copy", S("héllo"), R(2), R(2), "él"},
        {"string_delete", S("hello"), R(2), R(2), "hlo"},     {"string_delete", S("hello"), R(-1), R(1), "hell"},
        {"string_delete", S("hello"), R(3), R(-2), "hlo"},    {"string_delete", S("hello"), R(9), R(1), "hello"},
        {"string_delete", S("hello"), R(6), R(-2), "hell"},   {"string_delete", S("hello"), R(1), R(99), ""},
        {"string_delete", S("héllo"), R(2), R(1), "hllo"},    {"string_insert", S("XY"), S("abc"), R(2), "aXYbc"},
        {"string_insert", S("XY"), S("abc"), R(0), "XYabc"},  {"string_insert", S("XY"), S("abc"), R(1), "XYabc"},
        {"string_insert", S("XY"), S("abc"), R(10), "abcXY"}, {"string_insert", S("-"), S("éé"), R(2), "é-é"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Call(c.name, c.a, c.b, c.c)), c.expected)
            << c.name << " " << Text(c.a) << " " << c.b.get()->real;

    EXPECT_EQ(Text(Call("string_repeat", S("ab"), R(3))), "ababab");
    EXPECT_EQ(Text(Call("string_repeat", S("ab"), R(0))), "");
    EXPECT_EQ(Text(Call("string_repeat", S("ab"), R(-2))), "");
    // A thousand two-byte characters need 2000 bytes, so the result has to be sized in bytes and
    // not in characters.
    EXPECT_EQ(Text(Call("string_repeat", S("é"), R(1000))).size(), 2000u);
}

// Substring first, text second, as the built-ins take them.
TEST(StringSearch, CountAndPositionsFromEitherEnd)
{
    struct Case {
        const char* name;
        const char* substring;
        const char* text;
        // A forward search takes this as the first position where a match may begin, a backward
        // search as the last one. So "ll" is found backward from 3 although it reaches to position
        // 4.
        double start;  // for the _ext forms
        // A count for string_count, otherwise the character position of the match, with 0 for no
        // match.
        double expected;
    };
    // Matches may overlap in string_count: "aa" begins at 1, 2 and 3 of "aaaa". An empty substring
    // has its own answers: it counts once per character, string_pos finds it at 1 even in an empty
    // text, string_last_pos gives the number of characters, and string_last_pos_ext with a start
    // far past the end gives one more than that. For a forward start, 0 reads as 1, while -1 finds
    // nothing.
    const Case cases[] = {
        {"string_count", "aa", "aaaa", 0, 3},
        {"string_count", "", "abc", 0, 3},
        {"string_count", "a", "", 0, 0},
        {"string_count", "é", "éaé", 0, 2},
        {"string_pos", "lo", "hello", 0, 4},
        {"string_pos", "", "", 0, 1},
        {"string_pos", "x", "hello", 0, 0},
        {"string_pos", "hello!", "hello", 0, 0},
        {"string_pos", "l", "héllo", 0, 3},
        {"string_pos", kEuro, "a\xE2\x82\xAC", 0, 2},
        {"string_pos_ext", "l", "hello", 4, 4},
        {"string_pos_ext", "l", "hello", 0, 3},
        {"string_pos_ext", "l", "hello", -1, 0},
        {"string_pos_ext", "l", "hello", 5, 0},
        {"string_pos_ext", "l", "hello", 99, 0},
        {"string_pos_ext", "o", "héllo", 3, 5},
        {"string_last_pos", "l", "hello", 0, 4},
        {"string_last_pos", "", "abc", 0, 3},
        {"string_last_pos", "", "", 0, 0},
        {"string_last_pos", "ab", "a", 0, 0},
        {"string_last_pos", "é", "éaéa", 0, 3},
        {"string_last_pos_ext", "l", "hello", 3, 3},
        {"string_last_pos_ext", "l", "hello", 2, 0},
        {"string_last_pos_ext", "o", "hello", 99, 5},
        {"string_last_pos_ext", "h", "hello", 0, 0},
        {"string_last_pos_ext", "h", "hello", -3, 0},
        {"string_last_pos_ext", "", "abc", 99, 4},
        {"string_last_pos_ext", "ll", "hello", 3, 3},
        {"string_last_pos_ext", "l", "héllo", 4, 4},
    };
    for (const Case& c : cases) {
        // The suffix decides whether start is passed at all; in the other rows it is an unused 0.
        const Value result = std::string(c.name).ends_with("_ext") ? Call(c.name, S(c.substring), S(c.text), R(c.start))
                                                                   : Call(c.name, S(c.substring), S(c.text));
        EXPECT_EQ(Real(result), c.expected)
            << c.name << "('" << c.substring << "', '" << c.text << "', " << c.start << ")";
    }
}

TEST(StringSearch, PrefixAndSuffixCompareBytes)
{
    struct Case {
        const char* text;
        const char* part;
        bool starts;
        bool ends;
    };
    // An empty part matches at both ends, and a part longer than the text at neither. The last row
    // passes only the lead byte of 'é', which still counts as a prefix.
    const Case cases[] = {
        {"hello", "he", true, false},  {"hello", "lo", false, true}, {"hello", "", true, true},
        {"he", "hello", false, false}, {"", "", true, true},         {"éa", "\xC3", true, false},
    };
    for (const Case& c : cases) {
        const Value starts = Call("string_starts_with", S(c.text), S(c.part));
        const Value ends = Call("string_ends_with", S(c.text), S(c.part));
        // The result is a bool by kind, but its value is kept in the real field, where the next
        // checks read it.
        EXPECT_EQ(RValue_Kind(starts.get()), VALUE_BOOL);
        EXPECT_EQ(starts.get()->real != 0, c.starts) << c.text << " " << c.part;
        EXPECT_EQ(ends.get()->real != 0, c.ends) << c.text << " " << c.part;
    }
}

TEST(StringSearch, ReplaceTakesTheFirstOrEveryMatchAndNeverRescans)
{
    struct Case {
        const char* name;
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    };
    // The search goes on after the match it has just replaced: "aaa" with "aa" gives "b" and a
    // left-over "a", and "aa" with "a" turned into "aa" stops at four letters instead of growing
    // forever. An empty search text changes nothing.
    const Case cases[] = {
        {"string_replace", "aaa", "a", "b", "baa"},
        {"string_replace_all", "aaa", "aa", "b", "ba"},
        {"string_replace_all", "abc", "", "x", "abc"},
        {"string_replace_all", "aa", "a", "aa", "aaaa"},
        {"string_replace_all", "héllo wörld", "ö", "o", "héllo world"},
        {"string_replace_all", "a.b.c", ".", "", "abc"},
        {"string_replace", "xyz", "q", "r", "xyz"},
        {"string_replace_all", "", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Call(c.name, S(c.text), S(c.find), S(c.replacement))), c.expected) << c.name << " " << c.text;

    // Growing well past the first buffer.
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += "bc";
    EXPECT_EQ(Text(Call("string_replace_all", S(std::string(1000, 'a').c_str()), S("a"), S("bc"))), expected);
}

TEST(StringConversions, HashToNewlineAndFixedPointFormat)
{
    // A backslash directly before '#' is dropped and keeps the '#' as it is. Only that one
    // backslash goes, so of two before a '#' one remains, and a backslash before another character
    // stays.
    const std::pair<const char*, const char*> hashes[] = {
        {"a#b", "a\r\nb"},   {"a\\#b", "a#b"}, {"a\\\\#b", "a\\#b"},
        {"\\x#", "\\x\r\n"}, {"é#", "é\r\n"},  {"##", "\r\n\r\n"},
    };
    for (const auto& [text, expected] : hashes) EXPECT_EQ(Text(Call("string_hash_to_newline", S(text))), expected);

    struct Case {
        Value value;
        double total;
        double decimals;
        const char* expected;
    };
    // The total is the width of the part before the point, not of the whole text: 3.14159 with 4
    // and 2 is "3" padded to four places, then ".14". A longer number is not cut, negative widths
    // act as 0, and a string comes back as its own text.
    const Case formats[] = {
        {R(3.14159), 4, 2, "   3.14"}, {R(2), 0, 0, "2"},   {R(-2.5), 1, 1, "-2.5"}, {R(12345), 2, 0, "12345"},
        {R(1), -3, -1, "1"},           {S("x"), 5, 2, "x"}, {R(0.5), 0, 3, "0.500"},
    };
    for (const Case& c : formats)
        EXPECT_EQ(Text(Call("string_format", c.value, R(c.total), R(c.decimals))), c.expected) << c.expected;
}

// string_foreach calls its function with each character and its position.
std::vector<std::pair<std::string, double>> g_visits;

void RecordVisit(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // A wrong count returns from the function here, before args[1] is read.
    ASSERT_EQ(argc, 2);
    g_visits.emplace_back(RValue_GetStringOrEmpty(&args[0]), args[1].real);
}

TEST(StringForeach, VisitsARangeForwardOrBackward)
{
    // The built-in table outlasts the test, so a repeated run in the same process finds the entry
    // and does not register it twice. The id is what string_foreach receives as its function.
    int32_t recorder = -1;
    if (!Builtin_Find("string_test_record_visit", &recorder)) {
        Builtin_Register("string_test_record_visit", RecordVisit, 2);
        Builtin_Find("string_test_record_visit", &recorder);
    }
    using Visits = std::vector<std::pair<std::string, double>>;
    // Takes the optional start and length, or neither, and returns a copy of the visits, so each
    // check sees one walk alone.
    const auto visits = [&](auto... range) {
        g_visits.clear();
        Call("string_foreach", S("abé"), R(recorder), R(range)...);
        return g_visits;
    };
    EXPECT_EQ(visits(), (Visits{{"a", 1}, {"b", 2}, {"é", 3}}));
    EXPECT_EQ(visits(2), (Visits{{"b", 2}, {"é", 3}}));
    // A negative start counts from the end and a negative length walks backward, so this gives
    // characters 3 and 2 with their real positions.
    EXPECT_EQ(visits(-1, -2), (Visits{{"é", 3}, {"b", 2}}));
    // Position 4 is the terminator of this three-character text. A backward walk may start there
    // and visits it as an empty character; a start of 9 visits nothing.
    EXPECT_EQ(visits(4, -1), (Visits{{"", 4}}));
    EXPECT_EQ(visits(4, -9), (Visits{{"", 4}, {"é", 3}, {"b", 2}, {"a", 1}}));
    EXPECT_EQ(visits(2, 1), (Visits{{"b", 2}}));
    EXPECT_EQ(visits(9, 5), Visits{});
    EXPECT_EQ(visits(1, 0), Visits{});

    g_visits.clear();
    EXPECT_EQ(RValue_Kind(Call("string_foreach", S("ab")).get()), VALUE_UNDEFINED);  // no function, no call
    EXPECT_EQ(g_visits, Visits{});

    EXPECT_EQ(ErrorOf([] { Call("string_foreach", S("ab"), S("nothing")); }),
              "string_foreach :: argument 1 is neither a method or a function");
}

// A lead byte that announces more bytes than the text holds: every walk
// stops at the terminator (the address sanitizer build checks that nothing
// past it is read).
TEST(StringCharacters, TruncatedCharactersEndAtTheTerminator)
{
    // 0xF0 announces four bytes but only two are there. They count as one character, so this text
    // has two characters and its terminator is at position 3.
    const char truncated[] = "a\xF0\x9F";
    EXPECT_EQ(Text(Call("string_char_at", S(truncated), R(2))), "\xF0\x9F");
    EXPECT_EQ(Real(Call("string_ord_at", S(truncated), R(3))), 0);
    EXPECT_EQ(Real(Call("string_ord_at", S(truncated), R(4))), -1);
    EXPECT_EQ(Text(Call("string_copy", S(truncated), R(1), R(5))), truncated);
    EXPECT_EQ(Text(Call("string_delete", S(truncated), R(2), R(5))), "a");
    EXPECT_EQ(Text(Call("string_insert", S("-"), S(truncated), R(3))), std::string(truncated) + "-");
    EXPECT_EQ(Real(Call("string_count", S(""), S(truncated))), 2);
    // A start past the end is clipped to the terminator's position, 3, and an empty substring
    // matches there.
    EXPECT_EQ(Real(Call("string_last_pos_ext", S(""), S(truncated), R(9))), 3);
    // 0xE2 announces three bytes, so the '#' is taken as part of that character and is not turned
    // into a line break.
    EXPECT_EQ(Text(Call("string_hash_to_newline", S("\xE2#"))), "\xE2#");
    // The search text is longer than what is left of the text, so the comparison has to end
    // without a match.
    EXPECT_EQ(Text(Call("string_replace_all", S("\xE2"), S("\xE2\x82"), S("x"))), "\xE2");
    EXPECT_EQ(Text(Call("string_upper", S("\xC3"))), "\xC3");
    EXPECT_EQ(Text(Call("string_trim", S(" \xE2"))), "\xE2");
}

}  // namespace string_builtins_test
