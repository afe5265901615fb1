// UTF-8 walking, character classes, the visited-object set and the string helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runner/core/string/char_classes.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/string/unicode_whitespace_table.h"
#include "runner/core/string/utf8.h"
#include "runner/core/value/visited_set.h"
#include "tests/core/string/text_test_support.h"

namespace text_test {

using text_test::CaptureDebugConsole;

// A text from the memory manager, freed at the end of the scope.
struct OwnedText {
    char* text;
    // Takes ownership: the pointer must come from the memory manager, not from a literal, because
    // the destructor hands it to String_Free.
    explicit OwnedText(char* made) : text(made) {}
    ~OwnedText() { String_Free(text); }
};

std::string Encoded(uint32_t codePoint)
{
    char bytes[8] = {};
    char* cursor = bytes;
    UTF8_Encode(&cursor, codePoint);
    // The encoder moves the cursor past what it wrote, so the distance from the start is the
    // encoded length: three bytes for 0x20AC.
    return std::string(bytes, cursor);
}

// --- UTF-8 ---------------------------------------------------------------------------

TEST(Utf8, EncodeAndDecodeAtEveryLengthBoundary)
{
    // Pairs such as 0x7F and 0x80, 0x7FF and 0x800, or 0xFFFF and 0x10000 sit on either side of a
    // change in encoded length; 0x10FFFF is the last code point.
    const struct {
        uint32_t codePoint;
        const char* bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_EQ(Encoded(c.codePoint), c.bytes);
        // The trailing z shows that a step consumed exactly the bytes of the character before it:
        // one too few or too many and the last check would not read z.
        const std::string text = std::string(c.bytes) + "z";
        const char* cursor = text.c_str();
        // Decoding takes the pointer by value and leaves the cursor alone, so the next call reads
        // the same character again and then moves on.
        EXPECT_EQ(UTF8_Decode(cursor), c.codePoint);
        EXPECT_EQ(UTF8_Next(&cursor), c.codePoint);
        EXPECT_EQ(cursor, text.c_str() + std::strlen(c.bytes));
        EXPECT_EQ(UTF8_Next(&cursor), 'z');
    }
}

TEST(Utf8, WalkNeverPassesTheTerminator)
{
    // Exactly sized arrays, so the sanitizer sees any read beyond them.
    const char cut[] = {'\xE2', '\x82', '\0'};
    // E2 announces three bytes but only one continuation byte follows. The step must stop on the
    // terminator at index 2 instead of taking it as the third byte.
    const char* cursor = cut;
    UTF8_Next(&cursor);
    EXPECT_EQ(cursor, cut + 2);
    // At the terminator a step returns 0 and stays put, so a loop that walks until 0 can't run off
    // the end.
    EXPECT_EQ(UTF8_Next(&cursor), 0u);
    EXPECT_EQ(cursor, cut + 2);

    const char lead[] = {'\xF0', '\0'};
    // A lead byte with nothing after it still counts as one character.
    EXPECT_EQ(UTF8_Length(lead), 1);
    EXPECT_EQ(UTF8_FindLastOf(lead, '/', '\\'), nullptr);
}

TEST(Utf8, LengthCountsCodePointsAtEveryAlignmentAndSize)
{
    // The literal is split because a hex escape takes in every hex digit after it, and a and b are
    // hex digits. Three two-byte characters and two letters make 5.
    EXPECT_EQ(UTF8_Length("\xC3\xA9\xC3\xA9\xC3\xA9"
                          "ab"),
              5);
    EXPECT_EQ(UTF8_Length(""), 0);

    // Texts of known code points, placed at each offset within an 8-byte word
    // and long enough to take the word-at-a-time path several times.
    std::mt19937 random(7);
    // The samples cover encodings of one to four bytes, so character borders fall at varying
    // places within the words.
    const uint32_t samples[] = {'a', 0xE9, 0x20AC, 0x1F600, 0x7FF, 0x800, 0xBF};
    for (int count : {0, 1, 7, 8, 9, 31, 64, 200}) {
        std::string text;
        for (int i = 0; i < count; ++i) text += Encoded(samples[random() % std::size(samples)]);
        for (size_t offset = 0; offset < 8; ++offset) {
            // The alignment makes the offset the true misalignment of the text. The longest text
            // needs at most 7 + 200 * 4 + 1 = 808 bytes, which fits.
            alignas(8) char buffer[1024] = {};
            std::memcpy(buffer + offset, text.c_str(), text.size() + 1);
            EXPECT_EQ(UTF8_Length(buffer + offset), count) << "count " << count << " offset " << offset;
        }
    }
}

TEST(Utf8, CompareNoCaseIsEqualityAfterLowerCasing)
{
    // Lower-casing works character by character: the two accented capitals match their small
    // forms, but the sharp s is not expanded to a double s, so the last pair differs.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Hello", "hELLO", true},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},  // Été / éTÉ
        {"", "", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"stra\xC3\x9F"
         "e",
         "STRASSE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_CompareNoCase(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    // For unequal texts the result is the difference of the first characters that differ, here -1.
    EXPECT_EQ(UTF8_CompareNoCase("abc", "abd"), 'c' - 'd');
}

TEST(Utf8, CompareNCountsCodePointsNotBytes)
{
    EXPECT_EQ(UTF8_CompareN("abcdef", "abcxyz", 3), 0);
    EXPECT_EQ(UTF8_CompareN("abcdef", "abcxyz", 4), 'd' - 'x');
    EXPECT_EQ(UTF8_CompareN("\xE2\x82\xAC"
                            "1",
                            "\xE2\x82\xAC"
                            "2",
                            1),
              0);
    // The count of 2 covers the euro sign and the digit, giving -1. Counting bytes would end
    // inside the three-byte sign and report the texts as equal.
    EXPECT_EQ(UTF8_CompareN("\xE2\x82\xAC"
                            "1",
                            "\xE2\x82\xAC"
                            "2",
                            2),
              '1' - '2');
    EXPECT_EQ(UTF8_CompareN("ab", "ab", 10), 0);  // stops at the end of a
    // The end of the shorter text compares as 0, so the result is 0 - 'c' = -99.
    EXPECT_EQ(UTF8_CompareN("ab", "abc", 3), -'c');
    EXPECT_EQ(UTF8_CompareN("x", "y", 0), 0);
}

TEST(Utf8, FindLastOfStepsBackOverWholeCharacters)
{
    const char* path = "a/b\\c/d";
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '\\'), path + 5);
    // Either of the two characters may match. There is no x here, so the backslash at index 3 is
    // found.
    EXPECT_EQ(UTF8_FindLastOf(path, '\\', 'x'), path + 3);
    EXPECT_EQ(UTF8_FindLastOf("abc", '/', '\\'), nullptr);
    EXPECT_EQ(UTF8_FindLastOf("", '/', '\\'), nullptr);
    const char* euros =
        "a\xE2\x82\xAC"
        "b\xE2\x82\xAC"
        "c";
    // The second euro sign starts at byte 5, after a, three bytes and b. Passing 0 as the second
    // character must not match the terminator at the end.
    EXPECT_EQ(UTF8_FindLastOf(euros, 0x20AC, 0), euros + 5);
    // The last byte of the euro sign is 0xAC; only whole characters may match.
    EXPECT_EQ(UTF8_FindLastOf(euros, 0xAC, 0x82), nullptr);
}

// --- character classes ---------------------------------------------------------------

TEST(CharClasses, DigitsOfBase)
{
    // Letters of either case stand for 10 to 35, so z needs base 36 and fails in 35. The
    // punctuation marks are the direct neighbours of the digit and letter ranges in ASCII, and a
    // digit outside ASCII, 0xFF10, is refused.
    const struct {
        uint32_t c;
        int32_t base;
        bool digit;
    } cases[] = {
        {'9', 10, true},  {'a', 10, false}, {'a', 11, true},  {'A', 11, true},  {'z', 36, true},
        {'Z', 35, false}, {'1', 2, true},   {'2', 2, false},  {'/', 36, false}, {':', 36, false},
        {'@', 36, false}, {'[', 36, false}, {'`', 36, false}, {'{', 36, false}, {0xFF10, 36, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Char_IsDigitOfBase(c.c, c.base), c.digit) << c.c << " base " << c.base;
}

TEST(CharClasses, WhiteSpaceBelowAndAboveTheTable)
{
    // The expected set is wider than what Unicode calls white space: the soft hyphen 0xAD, the
    // surrogate 0xD800 and private-use code points such as 0xE000 count as well. The values 8 and
    // 14 lie just outside the control characters from tab to carriage return.
    const struct {
        uint32_t codePoint;
        bool space;
    } cases[] = {
        {' ', true},     {'\t', true},    {'\r', true},      {160, true},      {8232, true},
        {8, false},      {14, false},     {'a', false},      {0x85, false},  // a control, but below 161
        {0xAD, true},    {0x0903, true},  {0x1680, true},    {0x200B, true},   {0x2029, true},
        {0x3000, true},  {0xFEFF, true},  {0xD800, true},    {0xE000, true},   {0x10FFFD, true},
        {0x0300, false}, {0x4E00, false}, {0x10FFFE, false}, {0xE0080, false}, {0x2030, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Char_IsWhiteSpace(c.codePoint), c.space) << std::hex << c.codePoint;
}

TEST(CharClasses, WhiteSpaceSearchFindsEveryRangeEdge)
{
    for (int32_t i = 0; i < g_UnicodeWhiteSpaceRangeCount; ++i) {
        const UnicodeRange& range = g_UnicodeWhiteSpaceRanges[i];
        EXPECT_TRUE(Char_IsWhiteSpace(range.first)) << std::hex << range.first;
        EXPECT_TRUE(Char_IsWhiteSpace(range.last)) << std::hex << range.last;
        // For a range that starts at 161 the code point before it is 160, which is white space in
        // its own right, so the check would fail there.
        if (range.first > 161) {
            EXPECT_FALSE(Char_IsWhiteSpace(range.first - 1)) << std::hex << range.first - 1;
        }
        // This needs a gap after each range: two ranges that touch must be stored as one, or the
        // edge check fails.
        EXPECT_FALSE(Char_IsWhiteSpace(range.last + 1)) << std::hex << range.last + 1;
    }
}

// --- visited-object set --------------------------------------------------------------

TEST(VisitedSet, KeepsKeysSortedThroughGrowthAndRemoval)
{
    // The set is shared by the whole process, so the counts below hold only if earlier users left
    // it empty.
    ASSERT_EQ(VisitedSet_Count(), 0);
    std::vector<uint64_t> keys;
    // The product wraps at 64 bits and loses its low 8 bits, which scatters the keys. They arrive
    // out of order, so insertions land in the middle and not just at the end.
    for (uint64_t i = 1; i <= 40; ++i) keys.push_back(i * 0x9E3779B97F4A7C15ull >> 8);
    std::vector<int32_t> positions;
    // A position is where the key stood when it was inserted; a smaller key added later moves it
    // up.
    for (uint64_t key : keys) positions.push_back(VisitedSet_Insert(key));
    EXPECT_EQ(VisitedSet_Count(), 40);
    for (uint64_t key : keys) EXPECT_TRUE(VisitedSet_Contains(key));
    EXPECT_FALSE(VisitedSet_Contains(keys[0] + 1));

    // Later insertions moved keys, so most of these hints are stale.
    CaptureDebugConsole debug;
    for (size_t i = 0; i < keys.size(); i += 2) VisitedSet_Remove(positions[i], keys[i]);
    EXPECT_EQ(VisitedSet_Count(), 20);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(VisitedSet_Contains(keys[i]), i % 2 == 1);
    // With -1, which is no valid position, the key has to be found by its value alone.
    for (size_t i = 1; i < keys.size(); i += 2) VisitedSet_Remove(-1, keys[i]);
    EXPECT_EQ(VisitedSet_Count(), 0);
    // A removal that misses its key prints a message, as the next test shows, so silence means
    // that each key was found.
    EXPECT_EQ(debug.Text(), "");
}

TEST(VisitedSet, RemovingAnAbsentKeyIsReportedAndChangesNothing)
{
    CaptureDebugConsole debug;
    const int32_t position = VisitedSet_Insert(500);
    // The position is right for 500 but the key is not. The key decides, so the entry at that
    // position must survive.
    VisitedSet_Remove(position, 501);
    EXPECT_EQ(debug.Text(), "This should not happen\n");
    EXPECT_TRUE(VisitedSet_Contains(500));
    // Leaves the shared set empty for the test that requires it.
    VisitedSet_Remove(position, 500);
    EXPECT_EQ(VisitedSet_Count(), 0);
}

// --- string helpers ------------------------------------------------------------------

TEST(StringHelpers, FilePathIsThePartBeforeTheLastSeparator)
{
    // Both separators count, and the last one in the name decides: a\b/c is cut at the slash. A
    // name without a separator, or a null name, yields an empty text and not null, and "/file"
    // without its separator is empty too.
    const struct {
        const char* name;
        bool keep;
        const char* path;
    } cases[] = {
        {"dir/sub/file.txt", true, "dir/sub/"},
        {"dir/sub/file.txt", false, "dir/sub"},
        {"c:\\games\\save.ini", true, "c:\\games\\"},
        {"a\\b/c", false, "a\\b"},
        {"d\xC3\xAFr/f", false, "d\xC3\xAFr"},
        {"file.txt", true, ""},
        {"/file", false, ""},
        {"/file", true, "/"},
        {nullptr, true, ""},
    };
    for (const auto& c : cases) {
        OwnedText path(Support_GetFilePath(c.name, c.keep));
        ASSERT_NE(path.text, nullptr);
        // Streaming a null character pointer is undefined, so a null name is printed as a
        // placeholder.
        EXPECT_STREQ(path.text, c.path) << (c.name != nullptr ? c.name : "(null)") << " keep " << c.keep;
    }
}

TEST(StringHelpers, DuplicateConcatAndBoundedLength)
{
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);
    const char* original = "text";
    OwnedText copy(String_Duplicate(original));
    EXPECT_NE(copy.text, original);
    EXPECT_STREQ(copy.text, "text");

    EXPECT_EQ(String_Concat(nullptr, nullptr), nullptr);
    // The temporary lives until the end of the full expression, so the text is compared before it
    // is freed. With one null argument the result is a copy of the other.
    EXPECT_STREQ(OwnedText(String_Concat("ab", "cd")).text, "abcd");
    EXPECT_STREQ(OwnedText(String_Concat(nullptr, "cd")).text, "cd");
    EXPECT_STREQ(OwnedText(String_Concat("ab", nullptr)).text, "ab");

    const char padded[8] = "abc";
    // Exactly four characters and no terminator: the bound alone has to end the count.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(String_LengthBounded(padded, sizeof padded), 3u);
    EXPECT_EQ(String_LengthBounded(padded, 2), 2u);
    EXPECT_EQ(String_LengthBounded(unterminated, sizeof unterminated), 4u);
}

TEST(StringHelpers, DebugPrintfWritesTheTextAsItStands)
{
    CaptureDebugConsole debug;
    Debug_Printf("%s %d%%\n", "load", 42);
    EXPECT_EQ(debug.Text(), "load 42%\n");

    // Too long: cut to 1023 bytes, never in the middle of a character.
    debug.console.text.clear();
    Debug_Printf("%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(debug.Text(), std::string(1023, 'x'));
    debug.console.text.clear();
    // The text is 1022 + 2 = 1024 bytes, one over the limit. Cutting at 1023 would leave half of
    // the two-byte character, so it is dropped whole.
    Debug_Printf("%s\xC3\xA9", std::string(1022, 'x').c_str());
    EXPECT_EQ(debug.Text(), std::string(1022, 'x'));
}

}  // namespace text_test
