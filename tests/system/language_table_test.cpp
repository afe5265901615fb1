// The language table read from the LANG chunk: a written file, empty
// tables, zero offsets, and chunks the reader must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"
#include "runner/system/language_table.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/game_description.h"

namespace language_table_test {

// Feeds LANG chunks to the loader and reads the outcome from the global g_LanguageTable and the
// console text. Whole files come from the game data writer and are walked chunk by chunk, while
// chunks with odd counts are put together word by word. The fixture swaps in a capturing console
// and keeps the file's bytes in a member, because the table's texts point into them. Null texts
// are turned into a visible marker before comparing, since a std::string cannot be built from a
// null pointer and an empty text must stay distinct.
std::string Or(const char* text) { return text != nullptr ? text : "<null>"; }

class LanguageTables : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_console;
    }
    void TearDown() override
    {
        // The console and the table are both global, so the pointer to m_console must be gone
        // before the fixture is destroyed, and the table must be freed before m_bytes is.
        g_DebugConsole = m_saved;
        Language_Free();
    }

    // Reads the LANG chunk of a written file; the bytes must outlive the table's texts.
    void Load(const gamedata::GameDescription& game)
    {
        // Kept in the member, not in a local, so the bytes last until TearDown has freed the
        // table.
        m_bytes = gamedata::WriteGameData(game);
        // Chunks with another tag answer true without reaching the loader; for LANG the loader's
        // own result is passed on.
        GameData_WalkChunks(
            m_bytes.data(), static_cast<uint32_t>(m_bytes.size()),
            [](const ChunkView& chunk, void*) { return chunk.tag != ChunkTag("LANG") || Language_LoadChunk(chunk); },
            nullptr);
    }

    std::vector<uint8_t> m_bytes;
    test_support::CapturingConsole m_console;
    tagIConsole* m_saved = nullptr;
};

TEST_F(LanguageTables, AWrittenChunkReadsBackWithNullTextsForZeroOffsets)
{
    gamedata::GameDescription game;
    game.languages.emplace();
    game.languages->entries = {"greeting", std::nullopt, "farewell"};
    // Deutsch gives two texts for three entries. The missing third must read as null, just like
    // the second, which is left out on purpose.
    game.languages->languages = {{"English", "GB", {"Hello", "Middle", "Bye"}},
                                 {"Deutsch", std::nullopt, {"Hallo", std::nullopt}}};
    Load(game);
    const LanguageTable& table = g_LanguageTable;
    ASSERT_EQ(table.status, 0);
    ASSERT_EQ(table.languageCount, 2);
    ASSERT_EQ(table.entryCount, 3);
    EXPECT_EQ(Or(table.entryNames[0]), "greeting");
    EXPECT_EQ(Or(table.entryNames[1]), "<null>");
    EXPECT_EQ(Or(table.entryNames[2]), "farewell");
    EXPECT_EQ(Or(table.languages[0].name), "English");
    EXPECT_EQ(Or(table.languages[0].region), "GB");
    EXPECT_EQ(Or(table.languages[0].texts[2]), "Bye");
    EXPECT_EQ(Or(table.languages[1].region), "<null>");
    EXPECT_EQ(Or(table.languages[1].texts[0]), "Hallo");
    EXPECT_EQ(Or(table.languages[1].texts[1]), "<null>");
    EXPECT_EQ(Or(table.languages[1].texts[2]), "<null>");
}

TEST_F(LanguageTables, EmptyCountsAndBrokenChunksLeaveAnEmptyTable)
{
    struct Case {
        const char* what;
        // Written unsigned but read as a signed count, so 0xFFFFFFFF arrives as -1.
        uint32_t languages;
        uint32_t entries;
        uint32_t textOffset;  // 0: a real text
        // Only counts too large for the chunk are reported; zero or negative ones give an empty
        // table silently.
        const char* message;  // null: no report
    } cases[] = {
        {"no entries", 2, 0, 0, nullptr},
        {"no languages", 0, 2, 0, nullptr},
        {"a negative count", 0xFFFFFFFFu, 1, 0, nullptr},
        {"counts past the chunk", 1000, 1000, 0, "LANG: the counts do not fit in the chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The console is shared by all cases, and a message left from one would spoil the check
        // for silence in the next.
        m_console.text.clear();
        ChunkFile file;
        file.Word(1);
        file.Word(c.languages);
        file.Word(c.entries);
        // One entry name, and one language record: name, region, one text.
        std::vector<uint32_t> slots;
        // The text comes after the words, so its offset is not known yet. Zeros hold the four
        // places until they are patched below.
        for (int i = 0; i < 4; ++i) slots.push_back(file.Word(0));
        const uint32_t text = file.Text("word");
        for (uint32_t slot : slots) file.Patch(slot, text);
        file.Patch(slots[3], c.textOffset != 0 ? c.textOffset : text);
        // The loader returns true even for a chunk it refuses; the failure shows only in the
        // status of -1 and the zero counts.
        EXPECT_TRUE(Language_LoadChunk(file.View()));
        EXPECT_EQ(g_LanguageTable.status, -1);
        // One unusable count empties both: the first case asks for 2 languages with 0 entries and
        // still ends with no languages.
        EXPECT_EQ(g_LanguageTable.languageCount, 0);
        EXPECT_EQ(g_LanguageTable.entryCount, 0);
        EXPECT_EQ(g_LanguageTable.languages, nullptr);
        if (c.message != nullptr)
            EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
        else
            EXPECT_EQ(m_console.text, "");
    }
}

// A text offset that names nothing inside the file (past its end, or a text
// the file does not end) is the null text; every other entry is read.
TEST_F(LanguageTables, ATextOutsideTheFileIsTheNullTextAndReadingGoesOn)
{
    gamedata::GameDescription game;
    game.languages.emplace();
    game.languages->entries = {"greeting", "farewell"};
    game.languages->languages = {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", "Tschuess"}}};
    // Load is not used here, because the words have to be changed between writing the file and
    // reading it.
    m_bytes = gamedata::WriteGameData(game);
    // The chunk's words after its two counts: entry names, then per language
    // name, region and the texts. Spoil the first language's first text and
    // the second language's region.
    uint32_t start = 0;
    GameData_WalkChunks(
        m_bytes.data(), static_cast<uint32_t>(m_bytes.size()),
        [](const ChunkView& chunk, void* at) {
            // The start is handed out through the untyped pointer, as the callback captures
            // nothing.
            if (chunk.tag == ChunkTag("LANG")) *static_cast<uint32_t*>(at) = chunk.start;
            return true;
        },
        &start);
    // Still 0 if no LANG chunk was met, and the writes below would then land in the file's first
    // bytes.
    ASSERT_NE(start, 0u);
    // Counts in four-byte words from the chunk's start, and copies bytewise so the position needs
    // no alignment.
    const auto spoil = [&](uint32_t word, uint32_t offset) { std::memcpy(m_bytes.data() + start + 4 * word, &offset, 4); };
    // Word 7: three leading words, two entry names, then the language's name and region.
    spoil(3 + 2 + 2, 0xFFFFFFF0u);                                   // English "Hello"
    // Word 10: the first language takes four words (name, region, two texts), and the region is
    // the second word of the next record.
    spoil(3 + 2 + 4 + 1, static_cast<uint32_t>(m_bytes.size()));      // Deutsch region: just past the end
    GameData_WalkChunks(
        m_bytes.data(), static_cast<uint32_t>(m_bytes.size()),
        [](const ChunkView& chunk, void*) { return chunk.tag != ChunkTag("LANG") || Language_LoadChunk(chunk); },
        nullptr);
    const LanguageTable& table = g_LanguageTable;
    ASSERT_EQ(table.status, 0);
    ASSERT_EQ(table.languageCount, 2);
    EXPECT_EQ(Or(table.entryNames[1]), "farewell");
    EXPECT_EQ(Or(table.languages[0].name), "English");
    EXPECT_EQ(Or(table.languages[0].texts[0]), "<null>");
    EXPECT_EQ(Or(table.languages[0].texts[1]), "Bye");
    EXPECT_EQ(Or(table.languages[1].name), "Deutsch");
    EXPECT_EQ(Or(table.languages[1].region), "<null>");
    EXPECT_EQ(Or(table.languages[1].texts[1]), "Tschuess");
    // Bad text offsets are not reported, unlike counts that do not fit.
    EXPECT_EQ(m_console.text, "");
}

TEST_F(LanguageTables, TheDescriptionNamesLanguagesInJson)
{
    gamedata::GameDescription game;
    std::string error;
    // Stops the test on failure, as the description would not be fit to write and load.
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"languages": {"entries": ["title", null],
                          "languages": [{"name": "Français", "region": "FR", "texts": ["Titre"]}]}})",
        &game, &error))
        << error;
    Load(game);
    ASSERT_EQ(g_LanguageTable.status, 0);
    EXPECT_EQ(Or(g_LanguageTable.entryNames[0]), "title");
    EXPECT_EQ(Or(g_LanguageTable.languages[0].name), "Français");
    EXPECT_EQ(Or(g_LanguageTable.languages[0].texts[0]), "Titre");
    // JSON gives one text for two entries, so the second reads as null.
    EXPECT_EQ(Or(g_LanguageTable.languages[0].texts[1]), "<null>");

    gamedata::GameDescription wrong;
    // A misspelt key is refused and not passed over, and the error names both the section and the
    // key.
    EXPECT_FALSE(gamedata::ParseGameDescription(R"({"languages": {"names": []}})", &wrong, &error));
    EXPECT_EQ(error, "languages: unknown key \"names\"");
}

}  // namespace language_table_test
