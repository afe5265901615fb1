// The highscore table: best first, ties below the older row, and hiscore.dat
// written byte for byte and read without trusting its lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/system/highscore.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/builtin_calls.h"

namespace highscore_test {

// Drives one program-wide score table through its functions, its file and its built-ins. SetUp
// resets the table, since rows would otherwise carry over from test to test. The file tests go
// both ways: bytes saved by the table are compared with a literal layout, and handmade bytes are
// written to the same path and loaded. The derived fixture repeats the basic rules through game
// calls and catches the drawing in hooks, which are global as well and have to be put back.
class Highscore : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        test_support::StorageTest::SetUp();
        Highscore_Reset();
    }
    std::string Path() const { return Base() + "/data/Corvellan/hiscore.dat"; }
    std::vector<uint8_t> Bytes() const
    {
        // A missing file gives an empty vector, as the unopened stream ends at once.
        std::ifstream in(Path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::vector<uint8_t>& bytes) const
    {
        // No save has made the folder when a test writes its own file. Opening the stream
        // truncates, so a shorter case keeps no tail of the one before.
        std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
        std::ofstream(Path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
};

TEST_F(Highscore, RowsStayBestFirstAndTiesKeepTheOlderRow)
{
    Highscore_Add("zero", 0);  // no row is lower than 0
    EXPECT_STREQ(Highscore_GetName(1), "<nobody>");
    EXPECT_EQ(Highscore_LastAdded(), -1);
    Highscore_Add("first", 5);
    Highscore_Add("second", 5);
    Highscore_Add("best", 9);
    // The last added position counts from 0 while ranks count from 1, so 0 here is rank 1.
    EXPECT_EQ(Highscore_LastAdded(), 0);
    const char* names[] = {"best", "first", "second", "<nobody>"};
    for (int32_t rank = 1; rank <= 4; ++rank) EXPECT_STREQ(Highscore_GetName(rank), names[rank - 1]) << rank;
    EXPECT_EQ(Highscore_GetValue(2), 5);
    // Ranks outside 1 to 10 give an empty name, which tells them apart from an unused row's
    // "<nobody>".
    for (int32_t rank : {0, 11, -3}) {
        EXPECT_STREQ(Highscore_GetName(rank), "");
        EXPECT_EQ(Highscore_GetValue(rank), 0);
    }
}

TEST_F(Highscore, TheFileIsWrittenByteForByteAndReadBack)
{
    Highscore_Save();  // nothing changed: no file
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // Four different bytes make the byte order visible: the file holds them as 4, 3, 2, 1.
    Highscore_Add("Alice", 0x01020304);
    Highscore_Save();
    const std::vector<uint8_t> bytes = Bytes();
    ASSERT_GE(bytes.size(), 24u);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 24);
    // The size word counts the whole file, header included: 168, which fits in its lowest byte.
    // The name's length word says 5, without the three 0xF0 bytes that pad "Alice" to a multiple
    // of four.
    const std::vector<uint8_t> expected = {'H', 'I', 'S',  'C',  static_cast<uint8_t>(bytes.size()),
                                           0,   0,   0,    5,    0,
                                           0,   0,   'A',  'l',  'i',
                                           'c', 'e', 0xF0, 0xF0, 0xF0,
                                           4,   3,   2,    1};
    EXPECT_EQ(head, expected);
    // "<nobody>" is 8 bytes: no padding.
    EXPECT_EQ(bytes.size(), 8u + (4 + 8 + 4) + 9 * (4 + 8 + 4));

    // Emptied first, so that "Alice" can only come back from the file.
    Highscore_Clear();
    Highscore_Load();
    EXPECT_STREQ(Highscore_GetName(1), "Alice");
    EXPECT_EQ(Highscore_GetValue(1), 0x01020304);
    std::filesystem::remove(Path());
    Highscore_Save();  // a load marks the table saved
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(Highscore, BrokenFilesAreReadOnlyAsFarAsTheyHold)
{
    // A file with a single row: 8 header bytes, 4 for the length, "Bo" padded to 4, and 4 for the
    // score make the 20 in the size word.
    const std::vector<uint8_t> good = {'H', 'I', 'S', 'C', 20, 0, 0, 0, 2, 0, 0, 0, 'B', 'o', 0xF0, 0xF0, 7, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* first;
    };
    std::vector<uint8_t> bigSize = good;
    bigSize[4] = 200;
    // Fourteen bytes end right after "Bo". The size word is set to match, so the header holds and
    // only the row is short.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 14);
    cut[4] = 14;
    std::vector<uint8_t> longName = good;
    longName[9] = 2;  // 514 bytes
    const Case cases[] = {
        {"good", good, "Bo"},
        {"size word beyond the file", bigSize, "<nobody>"},
        {"row cut short", cut, "<nobody>"},
        {"name too long", longName, "<nobody>"},
        {"foreign", {'X', 'I', 'S', 'C', 8, 0, 0, 0}, "<nobody>"},
        {"tiny", {'H', 'I'}, "<nobody>"},
    };
    for (const Case& c : cases) {
        // Without this, "Bo" from the first case could still be in the table when a later file is
        // refused.
        Highscore_Clear();
        Write(c.bytes);
        Highscore_Load();
        EXPECT_STREQ(Highscore_GetName(1), c.first) << c.what;
        EXPECT_STREQ(Highscore_GetName(2), "<nobody>") << c.what;
    }
}

class HighscoreBuiltins : public Highscore, protected test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
    std::string Name(double rank)
    {
        qwl::Value value = Call("highscore_name", {rank});
        return RValue_Kind(value.get()) == VALUE_STRING ? value->str->Text() : "<not a string>";
    }
};

TEST_F(HighscoreBuiltins, GameCodeAddsReadsAndClearsTheTable)
{
    Call("highscore_add", {qwl::Value("Ada"), 5.0});
    Call("highscore_add", {qwl::Value("Bob"), 5.0});
    Call("highscore_add", {qwl::Value("Cy"), 5.0});
    EXPECT_EQ(Name(1), "Ada");
    EXPECT_EQ(Name(3), "Cy");
    EXPECT_EQ(Num("highscore_value", {2.0}), 5.0);
    // Ranks the table has no row for.
    for (double rank : {0.0, 11.0, -1.0, 1e12}) {
        EXPECT_EQ(Name(rank), "") << rank;
        EXPECT_EQ(Num("highscore_value", {rank}), 0.0) << rank;
    }
    Call("highscore_clear", {});
    EXPECT_EQ(Name(1), "<nobody>");
    EXPECT_EQ(Num("highscore_value", {1.0}), 0.0);
}

struct DrawnText {
    float x, y;
    std::string text;
    bool operator==(const DrawnText&) const = default;
};
std::vector<DrawnText> s_drawn;

TEST_F(HighscoreBuiltins, DrawingPutsTenRowsWithScoresEndingAtTheRightEdge)
{
    const HighscoreDrawHooks saved = g_HighscoreDrawHooks;
    // The lambda captures nothing and so collects into the list at namespace scope.
    g_HighscoreDrawHooks.drawText = [](float x, float y, const char* text) { s_drawn.push_back({x, y, text}); };
    // Six units a character: "42" is 12 wide and starts at 200 - 12 = 188, "0" starts at 194.
    g_HighscoreDrawHooks.textWidth = [](const char* text) { return static_cast<int32_t>(6 * std::strlen(text)); };
    Highscore_Add("Ada", 42);

    s_drawn.clear();
    Call("draw_highscore", {0.0, 0.0, 200.0, 100.0});
    // Ten rows, each drawn as a name and then a score, so row n has the indices 2n - 2 and 2n - 1.
    ASSERT_EQ(s_drawn.size(), 20u);
    EXPECT_EQ(s_drawn[0], (DrawnText{0, 0, "Ada"}));
    EXPECT_EQ(s_drawn[1], (DrawnText{188, 0, "42"}));
    EXPECT_EQ(s_drawn[18], (DrawnText{0, 90, "<nobody>"}));
    EXPECT_EQ(s_drawn[19], (DrawnText{194, 90, "0"}));

    // The step is truncated towards zero, upwards too.
    s_drawn.clear();
    // The height is -25, a tenth of it -2.5, cut to -2. Row 2 lies at 5 - 2 = 3 and row 10 at 5 -
    // 18 = -13; rounding down to -3 would give 2 and -22.
    Call("draw_highscore", {10.0, 5.0, 50.0, -20.0});
    ASSERT_EQ(s_drawn.size(), 20u);
    EXPECT_EQ(s_drawn[2].y, 3.0f);
    EXPECT_EQ(s_drawn[19].y, -13.0f);

    // Without the text drawing (no start-up), nothing is drawn.
    g_HighscoreDrawHooks = HighscoreDrawHooks{};
    s_drawn.clear();
    Call("draw_highscore", {0.0, 0.0, 200.0, 100.0});
    EXPECT_TRUE(s_drawn.empty());
    g_HighscoreDrawHooks = saved;
}

}  // namespace highscore_test
