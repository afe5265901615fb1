// Asset tags: the TAGS chunk, the tag built-ins over run-time changes, and
// chunks the reader must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/lookup/asset_lookup.h"
#include "runner/lookup/asset_tags.h"
#include "runner/lookup/tag_builtins.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "runner/shell/game_data_load.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace asset_tags_test {

using qwl::Value;
using Builtin = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

// Asset kinds as the built-ins take them. The same numbers serve as "kind" in the JSON
// description, in the low bits of a reference type, and as the top byte of an asset record.
constexpr double kSprite = 1;
constexpr double kRoom = 3;

Value Text(const char* text) { return Value(text); }

// The first chunk of the tag in a written file.
bool FindChunk(const std::vector<uint8_t>& bytes, uint32_t tag, ChunkView* out)
{
    // The walker takes a callback and a context pointer, and a lambda with captures could not be
    // passed as a plain function. What the callback needs therefore travels in this struct by
    // address.
    struct Search {
        uint32_t tag;
        ChunkView* out;
        bool found;
    } search{tag, out, false};
    GameData_WalkChunks(
        bytes.data(), static_cast<uint32_t>(bytes.size()),
        [](const ChunkView& chunk, void* context) {
            auto* s = static_cast<Search*>(context);
            // Once found is set, later chunks with the same tag are passed over, so out keeps the
            // first match. With no match, out is left as it was and the function answers false.
            if (chunk.tag != s->tag || s->found) return true;
            *s->out = chunk;
            s->found = true;
            return true;
        },
        &search);
    return search.found;
}

// Builds an array of strings. It starts from a created array so that an empty list gives an array
// of length 0, which the "all of none" and "any of none" cases rely on, and not an undefined
// value.
Value Texts(std::initializer_list<const char*> texts)
{
    RValue empty{};
    empty.arr = Array_Create();
    empty.kind = VALUE_ARRAY;
    Value array(empty);
    // The Value holds the array by now, so the raw handle gives up its own reference. Without this
    // the array would keep one count too many.
    RValue_Release(&empty);
    int32_t i = 0;
    for (const char* text : texts) qwl::StoreElement(array.get(), i++, Value(text));
    return array;
}

std::vector<std::string> StringsOf(const Value& value)
{
    std::vector<std::string> texts;
    // The marker text makes a result of the wrong kind fail the comparison with a readable
    // difference. It also keeps the loop below from reading arr out of a value that holds no
    // array.
    if (RValue_Kind(value.get()) != VALUE_ARRAY) return {"<not an array>"};
    for (int32_t i = 0; i < value.get()->arr->m_length; ++i)
        texts.push_back(RValue_GetStringOrEmpty(&value.get()->arr->m_pItems[i]));
    return texts;
}

// Gives each test two named sprites without tags and one captured console for both output streams.
// Tests reach a sprite by its name or by the index kept in m_ball.
class AssetTags : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gc_test::MakeGlobalObject();
        m_ball = Sprite_AddNamed(new CSprite(), "spr_ball");
        m_wall = Sprite_AddNamed(new CSprite(), "spr_wall");
        // The old consoles are saved before the swap because the replacement is a member of this
        // fixture. TearDown must put them back, or the globals would point into a destroyed
        // object.
        m_savedOutput = g_OutputConsole;
        m_savedDebug = g_DebugConsole;
        g_OutputConsole = &m_console;
        g_DebugConsole = &m_console;
    }
    void TearDown() override
    {
        g_OutputConsole = m_savedOutput;
        g_DebugConsole = m_savedDebug;
        // Tags are kept outside the fixture, so they are dropped here. Otherwise tags added in one
        // test could be found by the next.
        AssetTags_Free();
        Sprite_FreeAll();
    }

    // The result, or "error: <message>" in error when the call raises one.
    static Value Call(Builtin builtin, std::vector<Value> args, std::string* error = nullptr)
    {
        Value result;
        // These are plain copies of the value structs, laid out in a row as a built-in expects.
        // The Values in args keep ownership through the call, so nothing in raw is released.
        std::vector<RValue> raw;
        for (Value& arg : args) raw.push_back(*arg.get());
        g_ErrorsThrow = true;
        try {
            builtin(*result.get(), nullptr, nullptr, static_cast<int32_t>(raw.size()), raw.data());
        } catch (OVQWLException& exception) {
            // The message is copied out first, because the next line releases the value that the
            // exception carries.
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        // The catch ends here too, so throwing is switched off again whether the call reported or
        // not.
        g_ErrorsThrow = false;
        return result;
    }
    // No error string is passed on, so a report raised here is dropped. Tests that care about the
    // message use ErrorOf instead.
    static double Num(Builtin builtin, std::vector<Value> args)
    {
        return RValue_ToReal(Call(builtin, std::move(args)).get());
    }
    static std::string ErrorOf(Builtin builtin, std::vector<Value> args)
    {
        std::string error;
        Call(builtin, std::move(args), &error);
        return error;
    }

    int32_t m_ball = -1;
    int32_t m_wall = -1;
    test_support::CapturingConsole m_console;
    tagIConsole* m_savedOutput = nullptr;
    tagIConsole* m_savedDebug = nullptr;
};

TEST_F(AssetTags, AddingRemovingAndQueryingAtRunTime)
{
    // The answer says whether anything changed: three new tags give 1, while a tag already held
    // and an empty text both give 0. The list read back afterwards is still in the order of
    // adding.
    EXPECT_EQ(Num(F_AssetAddTags, {Text("spr_ball"), Texts({"red", "round", "small"})}), 1.0);
    EXPECT_EQ(Num(F_AssetAddTags, {Text("spr_ball"), Text("red")}), 0.0);
    EXPECT_EQ(Num(F_AssetAddTags, {Text("spr_ball"), Text("")}), 0.0);
    EXPECT_EQ(StringsOf(Call(F_AssetGetTags, {Text("spr_ball")})), (std::vector<std::string>{"red", "round", "small"}));

    // The last tag takes the removed one's place.
    EXPECT_EQ(Num(F_AssetRemoveTags, {Text("spr_ball"), Text("red")}), 1.0);
    EXPECT_EQ(Num(F_AssetRemoveTags, {Text("spr_ball"), Text("red")}), 0.0);
    // Removing "red" from {red, round, small} empties slot 0 and "small" moves into it, which
    // leaves {small, round}. This lookup names the sprite by index, so it has to pass the kind as
    // well.
    EXPECT_EQ(StringsOf(Call(F_AssetGetTags, {Value(static_cast<double>(m_ball)), Value(kSprite)})),
              (std::vector<std::string>{"small", "round"}));

    // The sprite holds {small, round} for all of these rows. An empty list asks nothing of "has
    // all", which answers 1, and offers nothing to "has any", which answers 0.
    struct Case {
        const char* what;
        Builtin builtin;
        Value tags;
        double answer;
    } cases[] = {
        {"all of none", F_AssetHasTags, Texts({}), 1},
        {"any of none", F_AssetHasAnyTag, Texts({}), 0},
        {"all, one never used", F_AssetHasTags, Texts({"round", "never"}), 0},
        {"all held", F_AssetHasTags, Texts({"round", "small"}), 1},
        {"any, one held", F_AssetHasAnyTag, Texts({"never", "small"}), 1},
        {"case matters", F_AssetHasAnyTag, Text("Small"), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Num(c.builtin, {Text("spr_ball"), c.tags}), c.answer);
    }
    // The same empty query answered 1 for spr_ball. Nothing has been added to the wall yet, and
    // that alone turns the answer to 0.
    EXPECT_EQ(Num(F_AssetHasTags, {Text("spr_wall"), Texts({})}), 0.0);  // no tag list

    // A tag made at run time is the same tag on another asset.
    EXPECT_EQ(Num(F_AssetAddTags, {Text("spr_wall"), Text("small")}), 1.0);
    // The ball still holds "small" and the wall has just been given it, hence two names.
    EXPECT_EQ(StringsOf(Call(F_TagGetAssets, {Text("small")})).size(), 2u);

    EXPECT_EQ(Num(F_AssetClearTags, {Text("spr_ball")}), 1.0);
    // A cleared asset still answers with an array of length 0. An undefined result would come back
    // from StringsOf as its marker text and fail here.
    EXPECT_EQ(StringsOf(Call(F_AssetGetTags, {Text("spr_ball")})), std::vector<std::string>{});
    // Room 5 has no tags to clear, and an index of -1 names no sprite. Both calls change nothing
    // and answer 0.
    EXPECT_EQ(Num(F_AssetClearTags, {Value(5.0), Value(kRoom)}), 0.0);
    EXPECT_EQ(Num(F_AssetAddTags, {Value(-1.0), Text("x"), Value(kSprite)}), 0.0);
}

TEST_F(AssetTags, ArgumentsAreChecked)
{
    // Messages are compared whole, including the singular asset_has_tag that F_AssetHasTags
    // reports.
    EXPECT_EQ(ErrorOf(F_AssetAddTags, {Text("spr_ball")}), "asset_add_tags() - wrong number of arguments");
    EXPECT_EQ(ErrorOf(F_AssetHasTags, {Text("spr_ball")}), "asset_has_tag() - wrong number of arguments");
    EXPECT_EQ(ErrorOf(F_TagGetAssetIds, {Text("x")}), "tag_get_asset_ids() - wrong number of arguments");
    // A bare index is ambiguous, since sprite 0 and room 0 share it, so the kind must follow. A
    // name needs no kind, as the other calls show.
    EXPECT_EQ(ErrorOf(F_AssetGetTags, {Value(0.0)}), "asset_get_tags() - asset type argument is required");
    EXPECT_EQ(ErrorOf(F_AssetHasAnyTag, {Value(0.0), Text("x")}),
              "asset_has_any_tag() - asset type argument is required");
    // A reference carries its kind.
    RValue reference{};
    // The type word joins the marker with kind 1, so this call passes with two arguments where a
    // bare index was refused. The lookup by name afterwards shows that the tag landed on the same
    // sprite.
    RValue_InitRefTyped(&reference, ASSET_REF_MARKER | 1u, m_ball);
    EXPECT_EQ(Num(F_AssetAddTags, {Value(reference), Text("x")}), 1.0);
    EXPECT_EQ(Num(F_AssetHasTags, {Text("spr_ball"), Text("x")}), 1.0);

    // Tags of the wrong type do not raise an error: the call answers 0 and writes a line to the
    // console. The line counts parameters from 1, so the tags are parameter 2.
    EXPECT_EQ(Num(F_AssetAddTags, {Text("spr_ball"), Value(3.0)}), 0.0);
    EXPECT_NE(m_console.text.find("asset_add_tags: parameter 2 should be string or array of strings\n"),
              std::string::npos);
}

// Two assets of different kinds share a tag; each is listed once however many
// of the asked tags it has.
TEST_F(AssetTags, TheGameDataGivesTagsFoundAcrossKinds)
{
    gamedata::GameDescription game;
    std::string error;
    // The sprite's index is spliced in at run time because Sprite_AddNamed chooses it. Room 7 is
    // only an entry in the tag data, with no room behind it.
    const std::string json = R"({"tags": {"tags": ["enemy", "boss", "level"], "assets": [
        {"kind": 1, "index": )" +
                             std::to_string(m_ball) + R"(, "tags": ["enemy", "boss"]},
        {"kind": 3, "index": 7, "tags": ["enemy", "level"]}]}})";
    ASSERT_TRUE(gamedata::ParseGameDescription(json, &game, &error)) << error;
    std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
    ChunkView chunk;
    ASSERT_TRUE(FindChunk(bytes, ChunkTag("TAGS"), &chunk));
    ASSERT_TRUE(TAGS_Load(chunk));

    EXPECT_EQ(StringsOf(Call(F_AssetGetTags, {Text("spr_ball")})), (std::vector<std::string>{"enemy", "boss"}));
    // A kind of -1 asks for assets of any kind. The sprite matches two of the three tags and the
    // room matches two, yet the result must hold two references and not four.
    Value all = Call(F_TagGetAssetIds, {Texts({"enemy", "boss", "level"}), Value(-1.0)});
    ASSERT_EQ(RValue_Kind(all.get()), VALUE_ARRAY);
    std::vector<std::pair<uint32_t, int32_t>> found;
    for (int32_t i = 0; i < all->arr->m_length; ++i)
        found.emplace_back(RValue_RefType(&all->arr->m_pItems[i]), RValue_RefIndex(&all->arr->m_pItems[i]));
    // Sorting makes the check independent of the order in which assets are found. Pairs compare
    // the type first, so the sprite's kind 1 comes before the room's kind 3.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found,
              (std::vector<std::pair<uint32_t, int32_t>>{{ASSET_REF_MARKER | 1u, m_ball}, {ASSET_REF_MARKER | 3u, 7}}));
    // Both assets hold "enemy", so the kind argument is what leaves room 7 alone in the result.
    Value rooms = Call(F_TagGetAssetIds, {Text("enemy"), Value(kRoom)});
    ASSERT_EQ(rooms->arr->m_length, 1);
    EXPECT_EQ(RValue_RefIndex(&rooms->arr->m_pItems[0]), 7);
    // Room 7 does not exist: only the sprite has a name.
    EXPECT_EQ(StringsOf(Call(F_TagGetAssets, {Text("enemy")})), std::vector<std::string>{"spr_ball"});
}

// A chunk of another version, or with counts or offsets outside the file, is
// reported and leaves no tags.
TEST_F(AssetTags, BadChunksLeaveNoTags)
{
    // Each row departs from a valid chunk in one field, so the message can be tied to that field.
    struct Case {
        const char* what;
        uint32_t version;
        uint32_t tagCount;      // as written; one real tag follows
        uint32_t recordOffset;  // 0: the real record
        // The largest count used here, 0x40000000, times 4 bytes per offset is 2^32. In 32 bits
        // that product wraps to 0, so a size check done in that width would let it through.
        uint32_t recordTags;    // as written; one real tag offset follows
        uint32_t tagOffset;     // 0: the real text
        const char* message;
    } cases[] = {
        {"version 2", 2, 1, 0, 1, 0, "unknown TAGS_VERSION:2 expected:1\n"},
        {"tag count past the chunk", 1, 1000, 0, 1, 0, "TAGS: the tag count does not fit in the chunk"},
        {"record past the file", 1, 1, 0xFFFFFFF0u, 1, 0, "TAGS: an asset record runs past the end of the file"},
        {"record tag count past the file", 1, 1, 0, 0x40000000u, 0, "TAGS: an asset record runs past"},
        {"tag text outside the file", 1, 1, 0, 1, 0x7FFFFFFFu, "TAGS: a tag text of an asset lies outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so that a message left by an earlier one cannot satisfy the
        // search.
        m_console.text.clear();
        ChunkFile file;
        file.Word(c.version);
        file.Word(c.tagCount);
        // Slots are written as 0 and patched further down, since an offset is known only once its
        // target has been placed. The order is version, tag count, tag offsets, record count,
        // record offsets, and then the record and the text.
        const uint32_t tagSlot = file.Word(0);
        file.Word(1);
        const uint32_t recordSlot = file.Word(0);
        // A record opens with the kind in the top byte and the index in the low 24 bits. Index 5
        // of kind 1 would be 0x01000005.
        const uint32_t record = file.Word((m_ball & 0xFFFFFF) | 1u << 24);
        file.Word(c.recordTags);
        const uint32_t recordTag = file.Word(0);
        const uint32_t text = file.Text("enemy");
        file.Patch(tagSlot, text);
        file.Patch(recordSlot, c.recordOffset != 0 ? c.recordOffset : record);
        file.Patch(recordTag, c.tagOffset != 0 ? c.tagOffset : text);
        // The loader answers true even for a chunk it refuses, so the refusal has to be seen in
        // the console text and in the empty lookups below.
        EXPECT_TRUE(TAGS_Load(file.View()));
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
        // Both directions are asked, from asset to tag and from tag to asset, because a
        // half-loaded chunk could fill one and not the other.
        EXPECT_EQ(Num(F_AssetHasAnyTag, {Text("spr_ball"), Text("enemy")}), 0.0);
        EXPECT_EQ(StringsOf(Call(F_TagGetAssets, {Text("enemy")})), std::vector<std::string>{});
    }
}

}  // namespace asset_tags_test
