// Asset names to references and back: the search order, the two numbers of
// backgrounds and tile sets, and the asset built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/audio/ogg_audio.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/json/json_builtins.h"
#include "runner/lookup/asset_builtins.h"
#include "runner/lookup/asset_lookup.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "runner/script/link_record.h"
#include "tests/audio/audio_test_support.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace asset_lookup_test {

using qwl::Value;

// Adds two sprites and two backgrounds by hand, with no game loaded, and calls the built-ins as
// plain C++ functions. The name "twin" is in both tables, so which one a lookup gives shows the
// search order.
class AssetLookup : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        m_ball = Sprite_AddNamed(new CSprite(), "spr_ball");
        m_twinSprite = Sprite_AddNamed(new CSprite(), "twin");
        m_ground = Background_Add(new CBackground(), "ts_ground");
        // Its index isn't kept, but the listing test expects it at m_ground + 1, so it has to be
        // added straight after ts_ground.
        Background_Add(new CBackground(), "twin");
    }
    void TearDown() override
    {
        Background_Clear();
        Sprite_FreeAll();
    }

    // Runs a built-in with exactly one argument and no self or other instance. The argument is
    // taken by value, so it stays alive until the built-in has written its result.
    static Value Call(void (*builtin)(RValue&, CInstance*, CInstance*, int32_t, RValue*), Value arg)
    {
        Value result;
        builtin(*result.get(), nullptr, nullptr, 1, arg.get());
        return result;
    }
    // Builds a reference from the bare numbers without looking the asset up, so a test can also
    // make one that is no asset's, such as a ds_map's.
    static Value Ref(uint32_t type, int32_t index)
    {
        RValue raw{};
        RValue_InitRefTyped(&raw, type, index);
        return Value(raw);
    }

    int32_t m_ball = -1;
    int32_t m_twinSprite = -1;
    int32_t m_ground = -1;
};

TEST_F(AssetLookup, NamesFindTheirKindInSearchOrder)
{
    // A name that is not found, the empty one included, gives -1 both as index and as kind.
    const struct {
        const char* name;
        int32_t kind;
        int32_t index;
    } cases[] = {
        {"spr_ball", 1, m_ball},   {"ts_ground", 9, m_ground},  // a tile set is kind 9, never 4
        {"twin", 1, m_twinSprite},                              // sprites are searched before backgrounds
        {"nothing", -1, -1},       {"", -1, -1},
    };
    for (const auto& c : cases) {
        // 99 is none of the expected kinds, so a lookup that leaves the kind unwritten fails the
        // check, also for a name it can't find.
        int32_t kind = 99;
        EXPECT_EQ(Asset_FindByName(c.name, &kind), c.index) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, Value(c.name)).get()), c.kind) << c.name;
    }
    // The way back takes either number for a background, while the search by name above reports
    // only 9.
    EXPECT_STREQ(Asset_GetName(m_ground, 4), "ts_ground");
    EXPECT_STREQ(Asset_GetName(m_ground, 9), "ts_ground");
    // Index 0 of a kind without assets here has no name: the fixture adds no sounds (2), and -1
    // and 14 are not kinds at all.
    for (const int32_t kind : {-1, 2, 14}) EXPECT_EQ(Asset_GetName(0, kind), nullptr) << kind;
    // An index past the end of the sprites gives null too, so callers have to check the name
    // before using it.
    EXPECT_EQ(Asset_GetName(m_ball + 10, 1), nullptr);
}

TEST_F(AssetLookup, BuiltinsMakeAndReadAssetReferences)
{
    Value ground = Call(F_AssetGetIndex, Value("ts_ground"));
    ASSERT_EQ(RValue_Kind(ground.get()), VALUE_REF);
    // The low byte holds the kind, here 9, and 0x1000000 above it marks the reference as an
    // asset's.
    EXPECT_EQ(RValue_RefType(ground.get()), 0x1000009u);
    EXPECT_EQ(RValue_RefIndex(ground.get()), m_ground);
    // A failed search gives the plain number -1 and not a reference with index -1, so the value's
    // kind tells the two apart.
    Value unknown = Call(F_AssetGetIndex, Value("nothing"));
    EXPECT_EQ(RValue_Kind(unknown.get()), VALUE_REAL);
    EXPECT_EQ(unknown->real, -1.0);

    // A reference gives its kind only when it is an asset's.
    EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, ground).get()), 9.0);
    EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, Ref(REFTYPE_SPRITE, 0)).get()), 1.0);
    EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, Ref(REFTYPE_DS_MAP, 0)).get()), -1.0);

    // Kinds 4 and 9 list the same backgrounds, each under its own number.
    for (const int32_t kind : {4, 9}) {
        // The list holds ts_ground and then twin, at m_ground and m_ground + 1. The type follows
        // the kind asked for: 0x1000004 for 4 and 0x1000009 for 9.
        Value ids = Call(F_AssetGetIds, Value(static_cast<double>(kind)));
        ASSERT_EQ(RValue_Kind(ids.get()), VALUE_ARRAY);
        ASSERT_EQ(ids->arr->m_length, 2) << kind;
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(RValue_RefIndex(&ids->arr->m_pItems[i]), m_ground + i);
            EXPECT_EQ(RValue_RefType(&ids->arr->m_pItems[i]), 0x1000000u + kind);
        }
    }
    // An unknown kind still gives an array, an empty one, which is why its length can be read
    // straight away.
    for (const double kind : {14.0, -1.0}) EXPECT_EQ(Call(F_AssetGetIds, Value(kind))->arr->m_length, 0) << kind;
}

// The name is read whether the call passes it or not: one left out reads as
// undefined, whose text names an asset like any other.
TEST_F(AssetLookup, ANameLeftOutReadsAsUndefined)
{
    // With a sprite of this name in the table, a missing argument leads to a real asset and can't
    // be confused with a failed search.
    const int32_t named = Sprite_AddNamed(new CSprite(), "undefined");
    for (auto builtin : {F_AssetGetIndex, F_AssetGetType}) {
        Value result;
        // Called directly because the Call helper passes one argument each time. With a count of 0
        // and a null list, the built-in must not read the list.
        builtin(*result.get(), nullptr, nullptr, 0, nullptr);
        // asset_get_type answers with a number, 1 for a sprite, and asset_get_index with a
        // reference, so each needs its own check.
        if (builtin == F_AssetGetType) {
            EXPECT_EQ(RValue_ToReal(result.get()), 1.0);
            continue;
        }
        ASSERT_EQ(RValue_Kind(result.get()), VALUE_REF);
        EXPECT_EQ(RValue_RefIndex(result.get()), named);
    }
}

TEST_F(AssetLookup, JsonNamesAssetReferences)
{
    // The text carries the kind's word and the asset's name, not its index, so parsing it has to
    // search for the name again.
    Value text = Call(F_JsonStringify, Ref(REFTYPE_SPRITE, m_ball));
    EXPECT_STREQ(RValue_GetStringOrEmpty(text.get()), "\"@ref sprite(spr_ball)\"");
    Value back = Call(F_JsonParse, text);
    ASSERT_EQ(RValue_Kind(back.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefIndex(back.get()), m_ball);
    // A name must be found as an asset of the reference's kind; a background
    // is found under either of its two numbers.
    EXPECT_EQ(RValue_Kind(Call(F_JsonParse, Value("\"@ref tiles(spr_ball)\"")).get()), VALUE_UNDEFINED);
    // Both words lead to the same index in the one background table.
    for (const char* ground : {"\"@ref tiles(ts_ground)\"", "\"@ref background(ts_ground)\""}) {
        Value found = Call(F_JsonParse, Value(ground));
        ASSERT_EQ(RValue_Kind(found.get()), VALUE_REF) << ground;
        EXPECT_EQ(RValue_RefIndex(found.get()), m_ground) << ground;
    }
}

// Sounds and particle-system assets of a loaded game, found by the
// built-ins game code calls: snd_twin shares its name with a sprite (found
// first) and snd_shore with a tile set (found after the sounds).
class GameAssetLookup : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Both lists of the link record point at the same single null row, so the game loads with
        // no variable names or built-in references of its own.
        m_record.varNames = m_noRows;
        m_record.builtinRefs = m_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        const std::vector<uint8_t> click = audio_test_support::MakeWav(1, 1, 8000, 16, 800);
        // The order sets the indexes the tests expect: snd_click 0, snd_twin 1, snd_shore 2. The
        // assets are later found by the file name without its extension. All three share one clip,
        // as the sound itself doesn't matter here.
        for (const char* file : {"snd_click.wav", "snd_twin.wav", "snd_shore.wav"}) {
            gamedata::SoundDescription sound;
            sound.fileName = file;
            sound.data = click;
            game.sounds.push_back(sound);
        }
        gamedata::SpriteDescription twin;
        twin.name = "snd_twin";
        twin.width = twin.height = 1;
        twin.frames.resize(1);
        twin.frames[0].pixels = {0xFFFFFFFFu};
        game.sprites = {twin};
        gamedata::BackgroundDescription shore;
        shore.name = "snd_shore";
        shore.width = shore.height = shore.tileWidth = shore.tileHeight = shore.tileColumns = 1;
        shore.pixels = {0xFFFFFFFFu};
        game.backgrounds = {shore};
        // An emitter has a name but is not an asset: searching for pe_spark must give -1, while
        // the system that uses it is found.
        gamedata::ParticleEmitterDescription emitter;
        emitter.name = "pe_spark";
        game.particleEmitters = {emitter};
        gamedata::ParticleSystemDescription spark;
        spark.name = "ps_spark";
        // The index of the emitter in game.particleEmitters.
        spark.emitters = {0};
        game.particleSystems = {spark};
        gamedata::TagsDescription tags;
        tags.tags = {"loud"};
        // Each entry is a kind, an index and the tags: sound 2 is snd_shore, and particle system 0
        // is ps_spark.
        tags.assets = {{2, 2, {"loud"}}, {13, 0, {"loud"}}};
        game.tags = tags;
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Builtin_FreeTable();
        // The tests of this class call built-ins by name, so the table has to be filled before
        // they run.
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override
    {
        Builtin_FreeTable();
        test_support::ReleaseGame();
    }

    // The (kind, index) pairs of an array of asset references.
    std::vector<std::pair<int32_t, int32_t>> RefsOf(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        Value array = Call(name, std::move(args));
        std::vector<std::pair<int32_t, int32_t>> refs;
        // Anything but an array gives an empty list, so the comparison in the test fails instead
        // of the loop reading a value that has no array.
        if (RValue_Kind(array.get()) != VALUE_ARRAY) return refs;
        for (int32_t i = 0; i < array->arr->m_length; ++i) {
            const RValue* ref = &array->arr->m_pItems[i];
            // The mask drops the asset marker and keeps the kind: 0x1000002 becomes 2.
            refs.emplace_back(static_cast<int32_t>(RValue_RefType(ref) & 0xFFu), RValue_RefIndex(ref));
        }
        return refs;
    }

    // g_pLinkRecord points at this record, and the record at m_noRows, so both are members and
    // live as long as the test does.
    OVCLinkRecord m_record{};
    OVCVarRow* m_noRows[1] = {nullptr};
};

TEST_F(GameAssetLookup, SoundsAndParticleSystemsAreFoundCountedAndListed)
{
    const struct {
        const char* name;
        int32_t kind;
        int32_t index;
    } cases[] = {
        {"snd_click", 2, 0},  {"snd_twin", 1, 0},  // sprites come before sounds
        {"snd_shore", 2, 2},                       // sounds come before tile sets
        {"ps_spark", 13, 0},                       // particle systems come last
        {"pe_spark", -1, -1},
    };
    for (const auto& c : cases) {
        Value ref = Call("asset_get_index", {Value(c.name)});
        EXPECT_EQ(Num("asset_get_type", {Value(c.name)}), c.kind) << c.name;
        // There is no reference to look into when the name isn't found, so only the -1 is checked.
        if (c.index < 0) {
            EXPECT_EQ(RValue_ToReal(ref.get()), -1.0) << c.name;
            continue;
        }
        ASSERT_EQ(RValue_Kind(ref.get()), VALUE_REF) << c.name;
        EXPECT_EQ(RValue_RefType(ref.get()), ASSET_REF_MARKER | static_cast<uint32_t>(c.kind)) << c.name;
        EXPECT_EQ(RValue_RefIndex(ref.get()), c.index) << c.name;
    }

    // Streams take ids of their own range, listed after the sound assets.
    ASSERT_EQ(Audio_CreateStreamRecord("music.ogg"), 300000);
    using Refs = std::vector<std::pair<int32_t, int32_t>>;
    // snd_twin is listed as sound 1 although a search for its name gives the sprite: listing reads
    // the kind's own table and doesn't go by name.
    EXPECT_EQ(RefsOf("asset_get_ids", {2}), (Refs{{2, 0}, {2, 1}, {2, 2}, {2, 300000}}));
    EXPECT_EQ(RefsOf("asset_get_ids", {13}), (Refs{{13, 0}}));

    // Tags and JSON names reach both kinds through the same lookups.
    EXPECT_EQ(Num("asset_has_tags", {Value("snd_shore"), Value("loud")}), 1.0);
    EXPECT_EQ(Num("asset_has_tags", {Value("ps_spark"), Value("loud")}), 1.0);
    // ps_spark has the same tag, but the kind given as second argument leaves it out.
    EXPECT_EQ(RefsOf("tag_get_asset_ids", {Value("loud"), 2}), (Refs{{2, 2}}));
    Value text = Call("json_stringify", {Call("asset_get_index", {Value("snd_click")})});
    EXPECT_STREQ(RValue_GetStringOrEmpty(text.get()), "\"@ref sound(snd_click)\"");
    Value back = Call("json_parse", {Value("\"@ref sound(snd_shore)\"")});
    ASSERT_EQ(RValue_Kind(back.get()), VALUE_REF);
    // 2 is the sound's index; the tile set of that name is the only background and would not give
    // it.
    EXPECT_EQ(RValue_RefIndex(back.get()), 2);
}

}  // namespace asset_lookup_test
