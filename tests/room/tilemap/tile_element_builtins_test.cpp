// The legacy tile element built-ins as game code calls them: what a fresh
// tile reads back, what each setter changes, the answers for missing tiles
// and other kinds, the two forms of layer_tile_exists and a create on a
// missing layer.
#include <cmath>
#include <iterator>

#include "tests/room/layer/layer_builtins_support.h"

namespace tile_element_builtins_test {

using test_support::BuiltinArg;

// Each test starts with two empty layers, "Tiles" and "Other", made through layer_create itself,
// so a tile can be placed on one layer and looked for on the other. The tests reach the code under
// test by built-in name, with the helpers of the base fixture.
class TileElementBuiltins : public LayerBuiltinFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready first, since the layer_create calls below already go
        // through it.
        LayerBuiltinFixture::SetUp();
        m_layer = Num("layer_create", {0, BuiltinArg(Text("Tiles"))});
        m_otherLayer = Num("layer_create", {10, BuiltinArg(Text("Other"))});
    }

    // Covers the getters that take only the element id and answer with a number; get_region
    // returns an array and is read with Reals instead.
    double Get(const char* getter, double element) { return Num(getter, {element}); }

    // Layer ids are kept as doubles because they are passed back to the built-ins as ordinary real
    // arguments. The -1 stands until SetUp has made the layers.
    double m_layer = -1;
    double m_otherLayer = -1;
};

TEST_F(TileElementBuiltins, AFreshTileReadsBackItsArgumentsAndDefaults)
{
    // Integer arguments are truncated toward zero.
    const double id = Num("layer_tile_create", {BuiltinArg(Text("tILES")), 12.5, -3, 7, 16.9, 32, 8, -4});
    // A failed create answers -1, and every check below would then read a missing tile, so the
    // test stops here. Success also shows that the layer name is matched without regard to case:
    // "tILES" found "Tiles".
    ASSERT_GE(id, 0);
    // Position keeps its fraction and sign (12.5 and -3), while the sprite comes from the fourth
    // argument. Scale, alpha and blend are not arguments of the create, so these rows pin their
    // defaults. The default blend has all 32 bits set and reads back unsigned, as 4294967295 and
    // not as -1.
    const std::pair<const char*, double> expected[] = {
        {"layer_tile_get_visible", 1}, {"layer_tile_get_sprite", 7},           {"layer_tile_get_x", 12.5},
        {"layer_tile_get_y", -3},      {"layer_tile_get_xscale", 1},           {"layer_tile_get_yscale", 1},
        {"layer_tile_get_alpha", 1},   {"layer_tile_get_blend", 4294967295.0},
    };
    for (const auto& [getter, value] : expected) EXPECT_EQ(Get(getter, id), value) << getter;
    // The region is left, top, width, height: 16.9 has become 16, and the height of -4 is kept as
    // given, neither clamped nor made positive.
    EXPECT_EQ(Reals("layer_tile_get_region", {id}), (std::vector<double>{16, 32, 8, -4}));
    // Read straight from the element in the room: a tile made by game code carries the runtimeData
    // mark.
    EXPECT_TRUE(Room_GetElementById(Room(), static_cast<int32_t>(id))->runtimeData);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(TileElementBuiltins, SettersChangeOneFieldEach)
{
    // The four region values differ from one another, so a setter that mixed up two of them would
    // show in the region checks below.
    const double id = Num("layer_tile_create", {m_layer, 0, 0, 7, 1, 2, 3, 4});
    // The rows run in order on one tile, so each starts from what the row before left. Visibility
    // goes back to 0 before each nonzero value; otherwise a setter that did nothing would still
    // read back 1. NaN counts as visible because it does not compare equal to 0.
    const struct {
        const char* setter;
        double value;
        const char* getter;
        double readBack;
    } cases[] = {
        // Only exactly 0 hides a tile.
        {"layer_tile_visible", 0, "layer_tile_get_visible", 0},
        {"layer_tile_visible", -1, "layer_tile_get_visible", 1},
        {"layer_tile_visible", 0, "layer_tile_get_visible", 0},
        {"layer_tile_visible", 0.25, "layer_tile_get_visible", 1},
        {"layer_tile_visible", 0, "layer_tile_get_visible", 0},
        {"layer_tile_visible", std::nan(""), "layer_tile_get_visible", 1},
        {"layer_tile_x", 7.5, "layer_tile_get_x", 7.5},
        {"layer_tile_y", -8, "layer_tile_get_y", -8},
        {"layer_tile_xscale", 2, "layer_tile_get_xscale", 2},
        {"layer_tile_yscale", -0.5, "layer_tile_get_yscale", -0.5},
        {"layer_tile_blend", -1, "layer_tile_get_blend", 4294967295.0},
        {"layer_tile_blend", 255, "layer_tile_get_blend", 255},
        {"layer_tile_alpha", 3, "layer_tile_get_alpha", 3},  // not clamped
        {"layer_tile_change", 42, "layer_tile_get_sprite", 42},
    };
    for (const auto& c : cases) {
        // Setters answer -1 even when they succeed, so only the getter on the next line tells
        // whether the value arrived.
        EXPECT_EQ(Num(c.setter, {id, c.value}), -1) << c.setter;
        EXPECT_EQ(Get(c.getter, id), c.readBack) << c.setter << " " << c.value;
    }
    // A new sprite keeps the region.
    EXPECT_EQ(Reals("layer_tile_get_region", {id}), (std::vector<double>{1, 2, 3, 4}));
    // Region values are truncated but not limited: 6.7 becomes 6, while -5, the zero width and the
    // height of 1000 stay as they are.
    EXPECT_EQ(Num("layer_tile_region", {id, -5, 6.7, 0, 1000}), -1);
    EXPECT_EQ(Reals("layer_tile_get_region", {id}), (std::vector<double>{-5, 6, 0, 1000}));
}

// An id that names nothing and the id of another kind of element answer alike.
TEST_F(TileElementBuiltins, MissingTilesGiveEachGettersDefault)
{
    // This id does name an element, on the same layer, so a lookup that skipped the kind check
    // would find it and read a sprite as a tile.
    const double sprite = Num("layer_sprite_create", {m_layer, 5, 6, -1});
    // These answers are not the defaults of a fresh tile: scale is 1 in both cases, but visible,
    // blend and alpha are 0 here. get_region gives the plain number -1 instead of an array.
    const std::pair<const char*, double> cases[] = {
        {"layer_tile_get_visible", 0}, {"layer_tile_get_sprite", -1}, {"layer_tile_get_x", 0},
        {"layer_tile_get_y", 0},       {"layer_tile_get_xscale", 1},  {"layer_tile_get_yscale", 1},
        {"layer_tile_get_blend", 0},   {"layer_tile_get_alpha", 0},   {"layer_tile_get_region", -1},
    };
    for (const auto& [getter, value] : cases) {
        for (const double id : {9999.0, sprite}) {
            // Call is used instead of Num so that the kind can be checked as well; for get_region
            // that tells a real -1 from an array.
            qwl::Value result = Call(getter, {id});
            EXPECT_EQ(RValue_Kind(result.get()), VALUE_REAL) << getter << " " << id;
            EXPECT_EQ(RValue_ToReal(result.get()), value) << getter << " " << id;
        }
    }
    // Setters aimed at the sprite element leave it alone.
    const std::pair<const char*, int> setters[] = {{"layer_tile_x", 2},      {"layer_tile_y", 2},
                                                   {"layer_tile_alpha", 2},  {"layer_tile_blend", 2},
                                                   {"layer_tile_change", 2}, {"layer_tile_region", 5}};
    // The count includes the element id. It has to be the exact number the setter takes, or the
    // call would be refused for its arguments before the kind of the element mattered.
    for (const auto& [setter, count] : setters) {
        // Everything after the id is 0, a value that none of the sprite fields checked below
        // holds, so a write that reached the sprite would be seen.
        std::vector<BuiltinArg> args(static_cast<size_t>(count), BuiltinArg(0.0));
        args[0] = BuiltinArg(sprite);
        EXPECT_EQ(RValue_ToReal(Call(setter, args).get()), -1) << setter;
    }
    // Position is what the create above was given; alpha and blend are the sprite element's own
    // defaults.
    const std::pair<const char*, double> untouched[] = {{"layer_sprite_get_x", 5},
                                                        {"layer_sprite_get_y", 6},
                                                        {"layer_sprite_get_alpha", 1},
                                                        {"layer_sprite_get_blend", 4294967295.0},
                                                        {"layer_sprite_get_sprite", -1}};
    for (const auto& [getter, value] : untouched) EXPECT_EQ(Get(getter, sprite), value) << getter;
    // Neither the getters nor the setters write a line about a missing tile.
    EXPECT_EQ(TakeConsole(), "");
}

// With one argument any element of the room counts; with a layer only a
// tile on that layer does.
TEST_F(TileElementBuiltins, ExistsTakesAnIdOrALayerAndAnId)
{
    // Three elements cover the cases: a tile and a sprite on the first layer, and a tile on the
    // second.
    const double tile = Num("layer_tile_create", {m_layer, 0, 0, -1, 0, 0, 8, 8});
    const double sprite = Num("layer_sprite_create", {m_layer, 0, 0, -1});
    const double elsewhere = Num("layer_tile_create", {m_otherLayer, 0, 0, -1, 0, 0, 8, 8});
    // A sprite passes with one argument and fails with its own layer named, which is the
    // difference between the two forms. A layer may be given by id or by name in any case, and an
    // unknown layer answers 0 without raising an error.
    const struct {
        std::vector<BuiltinArg> args;
        double result;
    } cases[] = {
        {{tile}, 1},
        {{sprite}, 1},
        {{9999}, 0},
        {{m_layer, tile}, 1},
        {{BuiltinArg(Text("TILES")), tile}, 1},
        {{m_layer, sprite}, 0},
        {{m_layer, elsewhere}, 0},
        {{m_otherLayer, elsewhere}, 1},
        {{999, tile}, 0},
        {{BuiltinArg(Text("nowhere")), tile}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Declared inside the loop so that the text of one row cannot be taken for the error of
        // the next.
        std::string error;
        EXPECT_EQ(RValue_ToReal(Call("layer_tile_exists", cases[i].args, &error).get()), cases[i].result) << i;
        EXPECT_EQ(error, "") << i;
    }
    EXPECT_EQ(TakeConsole(), "");
    // No arguments and three arguments are the counts just outside the accepted one and two.
    EXPECT_EQ(ErrorOf("layer_tile_exists", {}), "layer_tile_exists() - takes one or two parameters");
    EXPECT_EQ(ErrorOf("layer_tile_exists", {m_layer, tile, 0}), "layer_tile_exists() - takes one or two parameters");

    EXPECT_EQ(Num("layer_tile_destroy", {tile}), -1);
    EXPECT_EQ(Num("layer_tile_exists", {tile}), 0);
    // Any kind goes, and a missing id does nothing.
    EXPECT_EQ(Num("layer_tile_destroy", {sprite}), -1);
    // The destroy above removed a sprite element, so layer_tile_destroy does not check the kind,
    // unlike the setters.
    EXPECT_EQ(Num("layer_tile_exists", {sprite}), 0);
    EXPECT_EQ(Num("layer_tile_destroy", {sprite}), -1);
}

TEST_F(TileElementBuiltins, CreatingOnAMissingLayerOnlyWritesALine)
{
    // Remembered so that the end of the test can show that a refused create uses up no element id.
    const int32_t counter = g_LayerElementIdCounter;
    std::string error;
    // No layer has the id 999. The failure is a console line and the answer -1, not an error, so
    // the calling game code carries on.
    qwl::Value result = Call("layer_tile_create", {999, 0, 0, -1, 0, 0, 8, 8}, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(RValue_ToReal(result.get()), -1);
    EXPECT_EQ(TakeConsole(), "layer_tile_create() - could not find specified layer in current room\n");
    EXPECT_EQ(g_LayerElementIdCounter, counter);
}

// Too few arguments are refused as firmly as too many, every member with its
// name quoted, but create, destroy, region and get_region plain.
TEST_F(TileElementBuiltins, WrongCountsNameTheBuiltin)
{
    // A real tile is needed so that the setter rows fail for their argument count and nothing
    // else, and so that its fields can be checked afterwards.
    const double id = Num("layer_tile_create", {m_layer, 0, 0, -1, 0, 0, 8, 8});
    // The quotes around a name are part of the expected text. The element id counts as an
    // argument, so the region row with four values is one short of the five it needs.
    const struct {
        const char* name;
        std::vector<BuiltinArg> args;
        const char* text;
    } cases[] = {
        {"layer_tile_alpha", {id}, "\"layer_tile_alpha\"() - wrong number of arguments"},
        {"layer_tile_get_x", {}, "\"layer_tile_get_x\"() - wrong number of arguments"},
        {"layer_tile_region", {id, 0, 0, 0}, "layer_tile_region() - wrong number of arguments"},
        {"layer_tile_create", {m_layer}, "layer_tile_create() - wrong number of arguments"},
        {"layer_tile_destroy", {}, "layer_tile_destroy() - wrong number of arguments"},
        {"layer_tile_get_region", {id, 0}, "layer_tile_get_region() - wrong number of arguments"},
        {"layer_tile_get_visible", {}, "\"layer_tile_get_visible\"() - wrong number of arguments"},
        {"layer_tile_get_sprite", {id, 0}, "\"layer_tile_get_sprite\"() - wrong number of arguments"},
        {"layer_tile_get_y", {}, "\"layer_tile_get_y\"() - wrong number of arguments"},
        {"layer_tile_get_xscale", {}, "\"layer_tile_get_xscale\"() - wrong number of arguments"},
        {"layer_tile_get_yscale", {}, "\"layer_tile_get_yscale\"() - wrong number of arguments"},
        {"layer_tile_get_blend", {}, "\"layer_tile_get_blend\"() - wrong number of arguments"},
        {"layer_tile_get_alpha", {}, "\"layer_tile_get_alpha\"() - wrong number of arguments"},
        {"layer_tile_visible", {id}, "\"layer_tile_visible\"() - wrong number of arguments"},
        {"layer_tile_change", {id}, "\"layer_tile_change\"() - wrong number of arguments"},
        {"layer_tile_x", {id}, "\"layer_tile_x\"() - wrong number of arguments"},
        {"layer_tile_y", {id, 0, 0}, "\"layer_tile_y\"() - wrong number of arguments"},
        {"layer_tile_xscale", {id}, "\"layer_tile_xscale\"() - wrong number of arguments"},
        {"layer_tile_yscale", {id}, "\"layer_tile_yscale\"() - wrong number of arguments"},
        {"layer_tile_blend", {id}, "\"layer_tile_blend\"() - wrong number of arguments"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.name, c.args), c.text);
    // The refused calls must not have applied what they were given: the short layer_tile_region
    // call would have turned the width of 8 into 0.
    EXPECT_EQ(Get("layer_tile_get_alpha", id), 1);
    EXPECT_EQ(Reals("layer_tile_get_region", {id}), (std::vector<double>{0, 0, 8, 8}));
}

}  // namespace tile_element_builtins_test
