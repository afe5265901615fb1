// The game's string constants: shared, never copied, texts kept as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/names/game_strings.h"
#include "game/names/web_host.h"
#include "runner/core/value/value.h"

namespace game_strings_test {

using namespace game;

// Builds the constants before each test although they outlive it, which works because a second
// build leaves the records as they are; the last test checks that.
class GameStrings : public ::testing::Test {
protected:
    void SetUp() override { GameStrings_Build(); }
};

// The value must be a string: its kind is not checked before str is read.
std::string Text(const RValue& value) { return std::string(value.str->Text(), value.str->Length()); }

TEST_F(GameStrings, CopySharesTheRecordAndItsText)
{
    const RValue& constant = GameString(STRINGS_HEX_DEC, str_hex_Dec::t0123456789ABCDEF);
    ASSERT_EQ(RValue_Kind(&constant), VALUE_STRING);
    // Taken as found, not assumed to be 1, so the test does not depend on who else holds the
    // record.
    const int32_t count = constant.str->m_refCount;
    RValue copy;
    RValue_InitUndefined(&copy);
    RValue_Assign(&copy, &constant);
    EXPECT_EQ(copy.str, constant.str);
    EXPECT_EQ(constant.str->m_refCount, count + 1);
    // Compares addresses, not characters: the copy leads straight to the text in the table, and an
    // equal text stored elsewhere would fail.
    EXPECT_EQ(copy.str->Text(), kGameStringTexts[STRINGS_HEX_DEC].texts[str_hex_Dec::t0123456789ABCDEF]);
    EXPECT_FALSE(constant.str->OwnsText());
    // Gives back the copy's reference; without this the shared record would keep a count too many
    // for the rest of the run.
    RValue_Release(&copy);
    EXPECT_EQ(constant.str->m_refCount, count);
}

TEST_F(GameStrings, EmptyConstantIsAStringOfLengthZero)
{
    const RValue& empty = GameString(STRINGS_BLOCK_SUPER, str_block_super::empty);
    ASSERT_EQ(RValue_Kind(&empty), VALUE_STRING);
    // Asserted, because the next lines read through the pointer.
    ASSERT_NE(empty.str, nullptr);
    EXPECT_EQ(empty.str->Length(), 0u);
    EXPECT_STREQ(empty.str->Text(), "");
}

TEST_F(GameStrings, OneTextInTwoUnitsIsTwoConstants)
{
    const RValue& scripts = GameString(STRINGS_BLOCK_SCRIPTS, str_block_scripts::imm);
    const RValue& block = GameString(STRINGS_BLOCK, str_block::imm);
    // Sharing stops at the unit, so different str pointers do not mean different texts; only the
    // characters tell.
    EXPECT_NE(scripts.str, block.str);
    EXPECT_EQ(Text(scripts), Text(block));
}

TEST_F(GameStrings, TextsAreKeptAsWritten)
{
    // Typos, line breaks and backslashes included.
    EXPECT_EQ(Text(GameString(STRINGS_CON, str_con::Instruction_Steam_Prefetch_Queue)),
              "Instruction Steam Prefetch Queue");
    // The literal ends in one backslash, so the text has 11 characters.
    EXPECT_EQ(Text(GameString(STRINGS_SAVING_LOADING, str_saving_loading::myprograms)), "myprograms\\");
    EXPECT_EQ(Text(GameString(STRINGS_LIVE_SYSTEM, str_live_system::could_not_find_a_destination)),
              " could not find a destination.\n");
    // The ASCII table: abbreviations below 32, the characters, then DEL.
    EXPECT_EQ(Text(GameString(STRINGS_ASCII_TABLE, 0)), "NUL");
    // The index is the character code: 34 gives the quote itself, 31 and 127 give abbreviations,
    // and codes 0 to 127 make 128 texts.
    EXPECT_EQ(Text(GameString(STRINGS_ASCII_TABLE, 31)), "US");
    EXPECT_EQ(Text(GameString(STRINGS_ASCII_TABLE, 34)), "\"");
    EXPECT_EQ(Text(GameString(STRINGS_ASCII_TABLE, 92)), "\\");
    EXPECT_EQ(Text(GameString(STRINGS_ASCII_TABLE, 127)), "DEL");
    EXPECT_EQ(kGameStringTexts[STRINGS_ASCII_TABLE].count, 128);
}

TEST_F(GameStrings, AddressesOfTheWebHost)
{
    // The expected address is put together from the constant, so the test holds for whatever host
    // is set.
    const std::string host = kWebHost;
    EXPECT_EQ(Text(GameString(STRINGS_OBJ_PRELOADER, str_obj_preloader::update_info_url)),
              "https://" + host + "/info.txt");
    EXPECT_EQ(WebHost_Enabled(), !host.empty());
}

// The table's size: every text of every unit, the game's own and the
// messages of its file and machine checks; the empty ones among them.
TEST_F(GameStrings, TheTablesTotals)
{
    int32_t texts = 0, empty = 0;
    // The first character of each text is read, so no pointer within a unit's count may be null. A
    // text added or removed changes the first total, a new unit the last.
    for (const GameStringTexts& unit : kGameStringTexts) {
        texts += unit.count;
        empty += static_cast<int32_t>(
            std::count_if(unit.texts, unit.texts + unit.count, [](const char* text) { return text[0] == '\0'; }));
    }
    EXPECT_EQ(texts, 784);
    EXPECT_EQ(empty, 16);
    EXPECT_EQ(std::size(kGameStringTexts), 28u);
}

// The drawing scripts' unit: the suffix of a shortened text, then each
// character of the logo once, in the order the logo spells them.
TEST_F(GameStrings, TheDrawingUnitsFullList)
{
    const GameStringTexts& drawing = kGameStringTexts[STRINGS_DRAWING];
    EXPECT_STREQ(drawing.unit, "drawing");
    // The order matters as much as the texts, since a constant is asked for by its place: "..." is
    // index 0 and "6" is index 12.
    const std::vector<std::string> texts(drawing.texts, drawing.texts + drawing.count);
    EXPECT_EQ(texts, (std::vector<std::string>{"...", "C", "o", "r", "v", "e", "l", "a", "n", " ", "x", "8", "6"}));
}

TEST_F(GameStrings, BuildingAgainChangesNothing)
{
    const RefString* before = GameString(STRINGS_CON, str_con::EAX).str;
    GameStrings_Build();
    // The same address shows that the record was not replaced, so values already sharing it stay
    // good.
    EXPECT_EQ(GameString(STRINGS_CON, str_con::EAX).str, before);
}

}  // namespace game_strings_test
