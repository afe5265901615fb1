// The background and sprite element built-ins as game code calls them:
// what a fresh element reads back, the values getters answer for a missing
// element, index wrapping, lookups by name and the frames of a sprite's own
// sequence.
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/room/sprite_frames.h"
#include "tests/room/layer/layer_builtins_support.h"

namespace element_builtins_test {

using test_support::BuiltinArg;

class ElementBuiltins : public LayerBuiltinFixture {
protected:
    void SetUp() override
    {
        LayerBuiltinFixture::SetUp();
        m_layer = Num("layer_create", {0, BuiltinArg(Text("Sky"))});
        const int32_t sprite = test_support::AddBoxSprite();
        Sprite_Get(sprite)->frameCount = 4;
        m_fourFrames = sprite;
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        LayerBuiltinFixture::TearDown();
    }

    // The getter's answer for the element.
    double Get(const char* getter, double element) { return Num(getter, {element}); }

    double m_layer = -1;
    double m_fourFrames = -1;
};

TEST_F(ElementBuiltins, AFreshBackgroundReadsBackItsDefaults)
{
    const double id = Num("layer_background_create", {m_layer, m_fourFrames});
    EXPECT_GE(id, 0);
    const std::pair<const char*, double> expected[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_sprite", m_fourFrames},
        {"layer_background_get_htiled", 0},  {"layer_background_get_vtiled", 0},
        {"layer_background_get_stretch", 0}, {"layer_background_get_blend", 4294967295.0},
        {"layer_background_get_alpha", 1},   {"layer_background_get_index", 0},
        {"layer_background_get_speed", 1},   {"layer_background_get_xscale", 1},
        {"layer_background_get_yscale", 1},
    };
    for (const auto& [getter, value] : expected) EXPECT_EQ(Get(getter, id), value) << getter;
    EXPECT_EQ(Num("layer_background_exists", {m_layer, id}), 1);
    EXPECT_EQ(Num("layer_background_exists", {BuiltinArg(Text("sky")), id}), 1);
}

TEST_F(ElementBuiltins, SettersChangeOneFieldEach)
{
    const double id = Num("layer_background_create", {m_layer, -1});
    const struct {
        const char* setter;
        double value;
        const char* getter;
        double readBack;
    } cases[] = {
        {"layer_background_visible", 0, "layer_background_get_visible", 0},
        {"layer_background_change", m_fourFrames, "layer_background_get_sprite", m_fourFrames},
        {"layer_background_htiled", 1, "layer_background_get_htiled", 1},
        {"layer_background_vtiled", 1, "layer_background_get_vtiled", 1},
        {"layer_background_stretch", 1, "layer_background_get_stretch", 1},
        {"layer_background_blend", -1, "layer_background_get_blend", 4294967295.0},
        {"layer_background_alpha", 2, "layer_background_get_alpha", 2},  // not clamped
        {"layer_background_speed", 0.5, "layer_background_get_speed", 0.5},
        {"layer_background_xscale", 3, "layer_background_get_xscale", 3},
        {"layer_background_yscale", -1, "layer_background_get_yscale", -1},
        // Indexes wrap into the four frames of the sprite set just above.
        {"layer_background_index", -1, "layer_background_get_index", 3},
        {"layer_background_index", 9, "layer_background_get_index", 1},
        {"layer_background_index", 2.5, "layer_background_get_index", 2.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Num(c.setter, {id, c.value}), -1) << c.setter;
        EXPECT_EQ(Get(c.getter, id), c.readBack) << c.setter << " " << c.value;
    }
    // Without a sprite nothing wraps.
    Call("layer_background_sprite", {id, 4242});
    Call("layer_background_index", {id, -1});
    EXPECT_EQ(Get("layer_background_get_index", id), -1);
}

// An id that names nothing and the id of another kind of element answer alike.
TEST_F(ElementBuiltins, MissingElementsGiveEachGettersDefault)
{
    const double sprite = Num("layer_sprite_create", {m_layer, 0, 0, -1});
    const double background = Num("layer_background_create", {m_layer, -1});
    const std::pair<const char*, double> cases[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_xscale", 1}, {"layer_background_get_yscale", 1},
        {"layer_background_get_alpha", 0},   {"layer_background_get_blend", 0},  {"layer_background_get_speed", 0},
        {"layer_background_get_htiled", 0},  {"layer_background_get_vtiled", 0}, {"layer_background_get_stretch", 0},
        {"layer_background_get_sprite", -1}, {"layer_background_get_index", -1}, {"layer_sprite_get_xscale", 1},
        {"layer_sprite_get_yscale", 1},      {"layer_sprite_get_x", 0},          {"layer_sprite_get_y", 0},
        {"layer_sprite_get_angle", 0},       {"layer_sprite_get_alpha", 0},      {"layer_sprite_get_speed", 0},
        {"layer_sprite_get_blend", 0},       {"layer_sprite_get_sprite", -1},    {"layer_sprite_get_index", -1},
    };
    for (const auto& [getter, value] : cases) {
        const bool backgroundGetter = std::string(getter).find("background") != std::string::npos;
        EXPECT_EQ(Get(getter, 9999), value) << getter;
        EXPECT_EQ(Get(getter, backgroundGetter ? sprite : background), value) << getter << " on another kind";
    }
    EXPECT_EQ(Num("layer_background_get_id", {999}), -1);
    EXPECT_EQ(Num("layer_sprite_get_id", {999, BuiltinArg(Text("x"))}), -1);
    // Setters on a missing element change nothing and answer -1 (layer_sprite_index 0).
    EXPECT_EQ(Num("layer_sprite_x", {background, 5}), -1);
    EXPECT_EQ(Num("layer_sprite_index", {background, 5}), 0);
    EXPECT_EQ(Num("layer_background_alpha", {sprite, 0.5}), -1);
    EXPECT_EQ(Get("layer_background_get_alpha", background), 1);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(ElementBuiltins, CreatingOnAMissingLayerMakesNothing)
{
    const int32_t counter = g_LayerElementIdCounter;
    EXPECT_EQ(ErrorOf("layer_background_create", {999, -1}),
              "layer_background_create() - could not find specified layer in current room");
    EXPECT_EQ(ErrorOf("layer_sprite_create", {999, 0, 0, -1}),
              "layer_sprite_create() - could not find specified layer in current room\n");
    EXPECT_EQ(g_LayerElementIdCounter, counter);
}

TEST_F(ElementBuiltins, ASpriteElementsSettingsReadBack)
{
    const double id = Num("layer_sprite_create", {BuiltinArg(Text("SKY")), 12.5, -3, m_fourFrames});
    const std::pair<const char*, double> fresh[] = {
        {"layer_sprite_get_sprite", m_fourFrames},
        {"layer_sprite_get_x", 12.5},
        {"layer_sprite_get_y", -3},
        {"layer_sprite_get_xscale", 1},
        {"layer_sprite_get_yscale", 1},
        {"layer_sprite_get_alpha", 1},
        {"layer_sprite_get_speed", 1},
        {"layer_sprite_get_angle", 0},
        {"layer_sprite_get_index", 0},
        {"layer_sprite_get_blend", 4294967295.0},
    };
    for (const auto& [getter, value] : fresh) EXPECT_EQ(Get(getter, id), value) << getter;

    const struct {
        const char* setter;
        double value;
        const char* getter;
        double readBack;
    } cases[] = {
        {"layer_sprite_x", 7, "layer_sprite_get_x", 7},
        {"layer_sprite_y", 8, "layer_sprite_get_y", 8},
        {"layer_sprite_xscale", 2, "layer_sprite_get_xscale", 2},
        {"layer_sprite_yscale", -2, "layer_sprite_get_yscale", -2},
        {"layer_sprite_angle", 90, "layer_sprite_get_angle", 90},
        {"layer_sprite_blend", 255, "layer_sprite_get_blend", 255},
        {"layer_sprite_alpha", 3, "layer_sprite_get_alpha", 3},
        {"layer_sprite_speed", 0.25, "layer_sprite_get_speed", 0.25},
        // Without frames of its own sequence the index is kept as given.
        {"layer_sprite_index", 17, "layer_sprite_get_index", 17},
        {"layer_sprite_change", -1, "layer_sprite_get_sprite", -1},
    };
    for (const auto& c : cases) {
        Call(c.setter, {id, c.value});
        EXPECT_EQ(Get(c.getter, id), c.readBack) << c.setter;
    }
    EXPECT_EQ(Get("layer_sprite_get_index", id), 17);  // a new sprite keeps the index
    EXPECT_EQ(Num("layer_sprite_exists", {m_layer, id}), 1);
    EXPECT_EQ(Num("layer_background_exists", {m_layer, id}), 0);
    EXPECT_EQ(Num("layer_sprite_exists", {999, id}), 0);

    // Any family's destroy removes any kind.
    EXPECT_EQ(Num("layer_background_destroy", {id}), -1);
    EXPECT_EQ(Num("layer_sprite_exists", {m_layer, id}), 0);
}

// Lookups by name ignore letter case and stop at the first element of that
// name, whatever its kind.
TEST_F(ElementBuiltins, ElementsAreFoundByName)
{
    const double sprite = Num("layer_sprite_create", {m_layer, 0, 0, -1});
    Room_GetElementById(Room(), static_cast<int32_t>(sprite))->name = "Cloud";
    EXPECT_EQ(Num("layer_sprite_get_id", {m_layer, BuiltinArg(Text("cLOUD"))}), sprite);

    // Newer elements stand first: this background now comes before the sprite.
    const double background = Num("layer_background_create", {m_layer, -1});
    Room_GetElementById(Room(), static_cast<int32_t>(background))->name = "CLOUD";
    EXPECT_EQ(Num("layer_sprite_get_id", {m_layer, BuiltinArg(Text("cloud"))}), -1);

    // A background bears its layer's name; a sprite of that name ahead of it hides it.
    Room_GetElementById(Room(), static_cast<int32_t>(background))->name = "sky";
    EXPECT_EQ(Num("layer_background_get_id", {m_layer}), background);
    const double hider = Num("layer_sprite_create", {m_layer, 0, 0, -1});
    Room_GetElementById(Room(), static_cast<int32_t>(hider))->name = "SKY";
    EXPECT_EQ(Num("layer_background_get_id", {m_layer}), -1);
}

TEST(SpriteFrameKeys, AHeadFindsTheKeyWhoseSpanHoldsIt)
{
    const SpriteFrameKey keys[] = {{0, 1, false}, {1, 1, false}, {3, 1, true}, {5, 2, false}};
    SpriteFrameSequence sequence;
    sequence.keys = keys;
    sequence.keyCount = 4;
    sequence.hasFramesTrack = true;
    sequence.length = 7;
    const std::pair<float, int32_t> cases[] = {
        {-0.5f, -1}, {0, 0},    {0.99f, 0}, {1, 1}, {2.5f, -1},  // a gap between keys
        {3, 2},      {4.9f, 2},                                  // a stretching key runs up to the next
        {6.5f, 3},   {7, 3},                                     // the very end still shows the last key
        {7.5f, -1},
    };
    for (const auto& [head, key] : cases) EXPECT_EQ(SpriteFrames_KeyAtHead(sequence, head), key) << head;

    // An index wraps into the keys and sets the head inside its key.
    float index = 0;
    float head = 0;
    ASSERT_TRUE(SpriteFrames_PlaceIndex(sequence, 5.5f, &index, &head));
    EXPECT_FLOAT_EQ(index, 1.5f);
    EXPECT_FLOAT_EQ(head, 1.5f);
    ASSERT_TRUE(SpriteFrames_PlaceIndex(sequence, -0.5f, &index, &head));
    EXPECT_FLOAT_EQ(index, 3.5f);
    EXPECT_FLOAT_EQ(head, 6.0f);
    // An index that is no finite number names no key: nothing is placed.
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        EXPECT_FALSE(SpriteFrames_PlaceIndex(sequence, bad, &index, &head)) << bad;
        EXPECT_FLOAT_EQ(index, 3.5f);
        EXPECT_FLOAT_EQ(head, 6.0f);
    }
    sequence.keyCount = 0;
    EXPECT_FALSE(SpriteFrames_PlaceIndex(sequence, 2, &index, &head));
}

}  // namespace element_builtins_test
