// The highscore table: best first, ties below the older row, and hiscore.dat
// written byte for byte and read without trusting its lengths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/system/highscore.h"
#include "tests/storage/storage_fixture.h"

namespace highscore_test {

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
        std::ifstream in(Path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::vector<uint8_t>& bytes) const
    {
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
    EXPECT_EQ(Highscore_LastAdded(), 0);
    const char* names[] = {"best", "first", "second", "<nobody>"};
    for (int32_t rank = 1; rank <= 4; ++rank) EXPECT_STREQ(Highscore_GetName(rank), names[rank - 1]) << rank;
    EXPECT_EQ(Highscore_GetValue(2), 5);
    for (int32_t rank : {0, 11, -3}) {
        EXPECT_STREQ(Highscore_GetName(rank), "");
        EXPECT_EQ(Highscore_GetValue(rank), 0);
    }
}

TEST_F(Highscore, TheFileIsWrittenByteForByteAndReadBack)
{
    Highscore_Save();  // nothing changed: no file
    EXPECT_FALSE(std::filesystem::exists(Path()));
    Highscore_Add("Alice", 0x01020304);
    Highscore_Save();
    const std::vector<uint8_t> bytes = Bytes();
    ASSERT_GE(bytes.size(), 24u);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 24);
    const std::vector<uint8_t> expected = {'H', 'I', 'S',  'C',  static_cast<uint8_t>(bytes.size()),
                                           0,   0,   0,    5,    0,
                                           0,   0,   'A',  'l',  'i',
                                           'c', 'e', 0xF0, 0xF0, 0xF0,
                                           4,   3,   2,    1};
    EXPECT_EQ(head, expected);
    // "<nobody>" is 8 bytes: no padding.
    EXPECT_EQ(bytes.size(), 8u + (4 + 8 + 4) + 9 * (4 + 8 + 4));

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
    const std::vector<uint8_t> good = {'H', 'I', 'S', 'C', 20, 0, 0, 0, 2, 0, 0, 0, 'B', 'o', 0xF0, 0xF0, 7, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* first;
    };
    std::vector<uint8_t> bigSize = good;
    bigSize[4] = 200;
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
        Highscore_Clear();
        Write(c.bytes);
        Highscore_Load();
        EXPECT_STREQ(Highscore_GetName(1), c.first) << c.what;
        EXPECT_STREQ(Highscore_GetName(2), "<nobody>") << c.what;
    }
}

}  // namespace highscore_test
