// The extension packages read from the EXTN chunk: lookups, option values,
// argument types, tags, chunks the reader refuses, and the six extension
// built-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/core/object/object_base.h"
#include "runner/script/builtin_table.h"
#include "runner/system/extension_lookup.h"
#include "runner/system/extension_records.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/system/extension_chunk.h"
#include "tools/gamedata/game_description.h"

namespace extension_records_test {

using extension_chunk::Package;

// Feeds chunks to Extension_Load and checks the package records, the lookups on them and the
// built-ins that read them. Most chunks come from extension_chunk::Build, some are then spoiled by
// patching single words, and one comes from the game data writer. Each load replaces the global
// g_ExtensionPackages, so a test has to load before it asks anything. The fixture captures the
// debug console, where refused chunks are reported, and keeps the chunk of its Load helper alive
// in m_file for the whole test.
class ExtensionRecords : public test_support::RunnerTest, public test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
    void SetUp() override
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_console;
    }
    void TearDown() override { g_DebugConsole = m_saved; }

    void Load(const std::vector<std::optional<Package>>& packages)
    {
        m_file = extension_chunk::Build(packages);
        Extension_Load(m_file.View());
    }

    ChunkFile m_file;
    test_support::CapturingConsole m_console;
    tagIConsole* m_saved = nullptr;
};

// Six options shared by several tests, which rely on their number and order: "tenth" is expected
// at index 3. The number in each entry is the kind: 0 reads as a bool, 1 as a real, 2 as a string.
// Kind 7 is unknown and reads as undefined.
Package Options()
{
    Package package;
    package.tag = "tag";
    package.name = "opts";
    package.version = "2.5.1";
    package.options = {{"on", "VHJ1ZQ==", 0},     {"lower", "dHJ1ZQ==", 0}, {"trailing", "VHJ1ZXg=", 0},
                       {"tenth", "MC4x", 1},      {"word", "aGVsbG8=", 2},  {"odd", "aGVsbG8=", 7}};
    return package;
}

TEST_F(ExtensionRecords, AnEmptyChunkAnswersNothingFound)
{
    Load({});
    EXPECT_TRUE(g_ExtensionPackages.empty());
    // The lookups answer -1 for not found, while the version built-in answers undefined and
    // extension_exists 0.
    EXPECT_EQ(Extension_FindPackage("any"), -1);
    EXPECT_EQ(Extension_FindFunctionId("any"), -1);
    EXPECT_EQ(RValue_Kind(Call("extension_get_version", {qwl::Value("any")}).get()), VALUE_UNDEFINED);
    EXPECT_EQ(Num("extension_exists", {qwl::Value("any")}), 0.0);
}

TEST_F(ExtensionRecords, TheEarlierPackageWinsANameAndNullSlotsAreSkipped)
{
    Package first, second;
    first.name = "first";
    // Each function is given as name, external name and id. Both packages define "shared" and
    // "negative" with different ids, so the answer shows which one was used.
    first.files = {{"a.so", "", "", {{"shared", "x", 7}, {"negative", "y", -3}}}};
    second.name = "second";
    second.files = {{"b.so", "", "", {{"shared", "x", 9}, {"negative", "y", -5}, {"later", "z", 4}}}};
    Load({std::nullopt, first, second});
    // The null slot still counts, so indexes match the slots of the chunk: "second" is at 2
    // although it is only the second real package.
    ASSERT_EQ(g_ExtensionPackages.size(), 3u);
    EXPECT_EQ(g_ExtensionPackages[0], nullptr);
    EXPECT_EQ(Extension_FindPackage("second"), 2);
    EXPECT_EQ(Extension_FindFunctionId("shared"), 7);
    EXPECT_EQ(Extension_FindFunctionId("later"), 4);
    // No package has a non-negative id for it: the last one found answers.
    EXPECT_EQ(Extension_FindFunctionId("negative"), -5);
    // The name lookup reaches extension functions as callable ids.
    g_CallableLookupHooks.extensionFunction = Extension_FindFunction;
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Find("shared", &id));
    // The function's own id 7 is moved up into a range for extension functions: 500000 + 7.
    EXPECT_EQ(id, 500007);
}

TEST_F(ExtensionRecords, OptionValuesDecodeByKind)
{
    Load({Options()});
    const int32_t package = Extension_FindPackage("opts");
    struct Case {
        const char* option;
        uint32_t kind;
        // Holds the expected number, or 1 and 0 for the bool cases; for the other kinds it is not
        // checked.
        double real;
        const char* text;
    };
    // Of the three bool options only "on" is true; "lower" and "trailing" show that similar texts
    // are not accepted.
    const Case cases[] = {
        {"on", VALUE_BOOL, 1, nullptr},        {"lower", VALUE_BOOL, 0, nullptr},
        {"trailing", VALUE_BOOL, 0, nullptr},  {"tenth", VALUE_REAL, static_cast<double>(0.1f), nullptr},
        {"word", VALUE_STRING, 0, "hello"},    {"odd", VALUE_UNDEFINED, 0, nullptr},
        {"missing", VALUE_UNDEFINED, 0, nullptr},
    };
    for (const Case& c : cases) {
        qwl::Value value;
        Extension_GetOptionValue(package, c.option, value.get());
        // Stops on a wrong kind, since the checks below would otherwise read the wrong member of
        // the value.
        ASSERT_EQ(RValue_Kind(value.get()), c.kind) << c.option;
        if (c.kind == VALUE_BOOL) {
            EXPECT_EQ(value->v64 != 0, c.real != 0) << c.option;
        }
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(value->real, c.real) << c.option;
        }
        if (c.text != nullptr) {
            EXPECT_STREQ(value->str->m_pText, c.text);
        }
    }
    // Guards the "tenth" case: the value passes through a float, and if both constants were equal,
    // the case could not tell that from a plain double.
    EXPECT_NE(static_cast<double>(0.1f), 0.1);
}

TEST_F(ExtensionRecords, TheBuiltinsReadVersionsAndOptions)
{
    Load({Options()});
    qwl::Value version = Call("extension_get_version", {qwl::Value("opts")});
    ASSERT_EQ(RValue_Kind(version.get()), VALUE_STRING);
    EXPECT_STREQ(version->str->m_pText, "2.5.1");
    EXPECT_EQ(Num("extension_exists", {qwl::Value("opts")}), 1.0);
    EXPECT_EQ(Num("extension_get_option_count", {qwl::Value("opts")}), 6.0);
    qwl::Value names = Call("extension_get_option_names", {qwl::Value("opts")});
    ASSERT_EQ(RValue_Kind(names.get()), VALUE_ARRAY);
    ASSERT_EQ(names->arr->m_length, 6);
    // Names come back in chunk order, so the fourth entry is "tenth".
    EXPECT_STREQ(names->arr->m_pItems[3].str->m_pText, "tenth");
    qwl::Value all = Call("extension_get_options", {qwl::Value("opts")});
    ASSERT_EQ(RValue_Kind(all.get()), VALUE_OBJECT);
    // The options arrive as one object with a member for each name, holding the decoded value and
    // not the base64 text.
    const RValue* word = OVObjectBase_FindMember(all->obj, "word");
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word->str->m_pText, "hello");
    EXPECT_EQ(RValue_Kind(Call("extension_get_option_count", {qwl::Value("nope")}).get()), VALUE_UNDEFINED);

    std::string error;
    // Only the package name is passed. The error text is collected, and the result must still be
    // undefined.
    qwl::Value missing = Call("extension_get_option_value", {qwl::Value("opts")}, &error);
    EXPECT_EQ(error, "extension_get_option_value() - requires two arguments to be passed in");
    EXPECT_EQ(RValue_Kind(missing.get()), VALUE_UNDEFINED);
}

TEST_F(ExtensionRecords, ArgumentTypesKeepSixteenAndTagsMayBeNull)
{
    Package package;
    package.name = "wide";
    // Twenty arguments, four more than the sixteen whose types are kept. Index 15 is the last one
    // kept and 16 the first one dropped; both are set to 1, so a dropped type differs from the
    // default 2.
    std::vector<int32_t> types(20, 2);
    types[15] = 1;
    types[16] = 1;
    package.files = {{"w.so", "", "", {{"many", "many", 1, types}}}};
    Package tagged;
    tagged.tag = "OrvaGames";
    tagged.name = "tagged";
    Load({package, tagged});
    const CExtensionFunction* function = g_ExtensionPackages[0]->FindFunction("many");
    ASSERT_NE(function, nullptr);
    // The count stays as the chunk gives it; only the types stop at sixteen.
    EXPECT_EQ(function->argumentCount, 20);
    EXPECT_EQ(function->ArgumentType(15), 1);
    EXPECT_EQ(function->ArgumentType(16), 2);  // dropped: reads as a number
    // No tag was set, so Build wrote offset 0, which must read as a null text and not as an empty
    // one.
    EXPECT_EQ(g_ExtensionPackages[0]->tag.CStr(), nullptr);
    EXPECT_STREQ(g_ExtensionPackages[1]->tag.CStr(), "OrvaGames");
    // A record the chunk never filled keeps its "temp<n>" tag.
    EXPECT_EQ(CExtensionPackage().tag.text.rfind("temp", 0), 0u);
}

TEST_F(ExtensionRecords, OffsetsOutsideTheFileLeaveNoPackages)
{
    struct Case {
        const char* what;
        int word;  // which word of the first package record to spoil
        uint32_t value;
    };
    // Word numbers follow the package record: 1 is the name, 4 the file list, 5 the option list.
    // 0xfffffff0 lies so near the end of the 32-bit range that adding 16 wraps to 0, and an option
    // list at offset 0 is refused as well.
    const Case cases[] = {{"name text", 1, 0x7ffffff0u}, {"file list", 4, 0xfffffff0u}, {"option list", 5, 0},
                          {"package offset", -1, 0x10000000u}};
    Package package = Options();
    package.files = {{"f.so", "", "", {{"fn", "fn", 1}}}};
    for (const Case& c : cases) {
        ChunkFile file = extension_chunk::Build({package});
        uint32_t record = 0;
        // The first package's slot lies at byte 12, right after the package count at 8, and holds
        // the offset of its record.
        std::memcpy(&record, &file.Raw()[12], 4);
        if (c.word < 0)
            file.Patch(12, c.value);
        else
            file.Patch(record + 4 * static_cast<uint32_t>(c.word), c.value);
        m_console.text.clear();
        Extension_Load(file.View());
        // One bad offset drops the whole load, so no half-read package is left behind.
        EXPECT_TRUE(g_ExtensionPackages.empty()) << c.what;
        EXPECT_NE(m_console.text.find("EXTN:"), std::string::npos) << c.what;
    }
    // A package count larger than the chunk is refused the same way.
    ChunkFile counted;
    // The count promises 1000 slots, but none follow it.
    counted.Word(1000);
    Extension_Load(counted.View());
    EXPECT_TRUE(g_ExtensionPackages.empty());
}

// Counts are signed: a negative one reads no entries, and the records stay.
TEST_F(ExtensionRecords, ANegativeCountReadsNothingAndKeepsTheRecords)
{
    Package package = Options();
    package.files = {{"f.so", "", "", {{"fn", "fn", 1, {1, 2}}}}};
    // Copies four bytes instead of casting the pointer, so the offset needs no alignment.
    const auto word = [](ChunkFile& file, uint32_t at) {
        uint32_t value = 0;
        std::memcpy(&value, &file.Raw()[at], 4);
        return value;
    };
    // Where each count lies, found through the offsets the chunk holds.
    const auto packageAt = [&](ChunkFile& f) { return word(f, 12); };
    // Byte 16 of a package record is word 4, the file list.
    const auto filesAt = [&](ChunkFile& f) { return word(f, packageAt(f) + 16); };
    // Skips the list's count to reach the first entry.
    const auto fileAt = [&](ChunkFile& f) { return word(f, filesAt(f) + 4); };
    // A file record has five words before its function offsets, so the first offset lies at byte
    // 20.
    const auto functionAt = [&](ChunkFile& f) { return word(f, fileAt(f) + 20); };
    for (const char* what : {"files", "functions", "arguments", "options"}) {
        ChunkFile file = extension_chunk::Build({package});
        const std::string which = what;
        // Picks the count to spoil: the first word of either list, word 4 of the file record or
        // word 5 of the function record.
        const uint32_t at = which == "files"       ? filesAt(file)
                            : which == "functions" ? fileAt(file) + 16
                            : which == "arguments" ? functionAt(file) + 20
                                                   : word(file, packageAt(file) + 20);
        // All bits set is -1 when read as a signed count.
        file.Patch(at, 0xFFFFFFFFu);
        m_console.text.clear();
        Extension_Load(file.View());
        ASSERT_EQ(g_ExtensionPackages.size(), 1u) << what;
        EXPECT_EQ(m_console.text, "") << what;
        const CExtensionPackage& read = *g_ExtensionPackages[0];
        EXPECT_EQ(read.files.size(), which == "files" ? 0u : 1u) << what;
        EXPECT_EQ(read.options.size(), which == "options" ? 0u : 6u) << what;
        // With no files read there is no files[0] to look into.
        if (which == "files") continue;
        EXPECT_EQ(read.files[0]->functions.size(), which == "functions" ? 0u : 1u) << what;
        if (which != "arguments") continue;
        // The spoiled count is kept as it was read, so whoever loops over the arguments has to
        // expect a negative number.
        EXPECT_EQ(read.files[0]->functions[0]->argumentCount, -1);
        // The chunk still holds 1 as the first type, so an answer of 2 can only be the default for
        // a type that was not read.
        EXPECT_EQ(read.files[0]->functions[0]->ArgumentType(0), 2) << "no type read";
    }
}

// Checks the game data writer against the reader, without Build in between, so both must agree on
// the layout.
TEST_F(ExtensionRecords, AWrittenChunkReadsBack)
{
    gamedata::GameDescription game;
    gamedata::ExtensionPackageDescription package;
    package.tag = "t";
    package.name = "written";
    package.version = "3.1";
    package.files = {{"native.so", "start", std::nullopt, 0, {{"fn", "fn_ext", 4, 12, 1, {1, 2}}}}};
    package.options = {{"word", "aGVsbG8=", 2}};
    game.extensions = {std::nullopt, package};
    // Must outlive the chunk view, which refers to these bytes.
    const std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
    const ChunkView chunk = FindChunk(bytes, "EXTN");
    ASSERT_NE(chunk.file, nullptr);
    Extension_Load(chunk);
    ASSERT_EQ(g_ExtensionPackages.size(), 2u);
    EXPECT_EQ(g_ExtensionPackages[0], nullptr);
    const CExtensionPackage& read = *g_ExtensionPackages[1];
    EXPECT_STREQ(read.version.CStr(), "3.1");
    ASSERT_EQ(read.files.size(), 1u);
    EXPECT_STREQ(read.files[0]->initName.CStr(), "start");
    // The missing final name comes back as a null text, unlike "start" above it.
    EXPECT_EQ(read.files[0]->finalName.CStr(), nullptr);
    const CExtensionFunction* function = read.FindFunction("fn");
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->externalName.CStr(), "fn_ext");
    EXPECT_EQ(function->id, 4);
    EXPECT_EQ(function->returnType, 1);
    EXPECT_EQ(function->argumentCount, 2);
    EXPECT_EQ(function->ArgumentType(0), 1);
    qwl::Value value;
    // Package 1 is the slot after the null one, so the writer has to keep empty slots in place.
    Extension_GetOptionValue(1, "word", value.get());
    ASSERT_EQ(RValue_Kind(value.get()), VALUE_STRING);
    EXPECT_STREQ(value->str->m_pText, "hello");
}

}  // namespace extension_records_test
