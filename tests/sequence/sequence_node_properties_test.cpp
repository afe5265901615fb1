// The script class of evaluation nodes: reached through a sequence
// instance's activeTracks, the transform writes that rebuild the matrix and
// set their bits, the matrix and colour arrays with their errors, the text
// rows that only a text track's node takes, and the read-only kind slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/sequence/sequence_property_access.h"

namespace sequence_properties_test {

using namespace sequence_build;

// Checks how evaluation nodes look to game code, by reading and writing their properties by name
// and then comparing the node's m_values. A test either plays a sequence and fetches nodes through
// activeTracks, or makes loose nodes with Node() and hangs them on one holder instance. Writes are
// judged by the returned error text, by the value read back and by setMask, which records what
// game code has set. Since the mask gathers bits over successive writes, a test that expects one
// exact bit starts from a fresh node.
class NodeProperties : public SequenceProperties {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the holder is made through the manager it prepares.
        SequenceProperties::SetUp();
        m_holder = SequenceManager::CreateInstance();
    }

    // A node for a new track of the type (none for 0), kept alive by an instance.
    TrackEvalNode* Node(int32_t type)
    {
        auto* node = new TrackEvalNode(type != 0 ? SequenceTrack_Create(type) : nullptr);
        // The old first node becomes the next one before the root is replaced; the other way
        // round, nodes made earlier would drop off the holder's list.
        node->m_pNext = m_holder->m_pEvalRoot;
        m_holder->m_pEvalRoot = node;
        return node;
    }

    // The reals of an array a read gives.
    static std::vector<double> GetReals(OVObjectBase* object, const char* name)
    {
        RValue value = Get(object, name);
        std::vector<double> reals;
        EXPECT_EQ(RValue_Kind(&value), VALUE_ARRAY) << name;
        // EXPECT_EQ lets the test run on after a failure, so this return keeps a value that is no
        // array from being read through arr.
        if (RValue_Kind(&value) != VALUE_ARRAY) return reals;
        // Items are read as reals without conversion, so this suits only arrays that hold reals.
        // They are copied out before the array is released.
        for (int32_t i = 0; i < value.arr->m_length; ++i) reals.push_back(value.arr->m_pItems[i].real);
        RValue_Release(&value);
        return reals;
    }

    // Reads one element and hands back only the error text; the value is released even when the
    // read was refused.
    static std::string GetError(OVObjectBase* object, const char* name, int32_t index)
    {
        std::string error;
        RValue value = Get(object, name, index, &error);
        RValue_Release(&value);
        return error;
    }

    // Carries a packed colour as a 64-bit integer. The value starts as a real so that the
    // assignment works on an initialised one.
    static RValue Int64(int64_t integer)
    {
        RValue value;
        RValue_InitReal(&value, 0.0);
        RValue_AssignInt64(&value, integer);
        return value;
    }

    // The caller picks the length, which is how the tests build arrays that are too short or too
    // long.
    static RValue Reals(const std::vector<double>& reals)
    {
        std::vector<RValue> items;
        for (double real : reals) items.push_back(Real(real));
        return ArrayOf(items);
    }

    // The translation sits in elements 12 and 13, so Identity(10, 0) is the matrix expected after
    // posx is set to 10.
    static std::vector<double> Identity(float x = 0.0f, float y = 0.0f)
    {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    }

    // Set anew for each test; Node() writes through it, so no node can be made before SetUp has
    // run.
    CSequenceInstance* m_holder = nullptr;
};

// The one is widened to 64 bits before the shift because the mask reaches bit 33, which a 32-bit
// shift could not give.
constexpr uint64_t Bit(int32_t n) { return uint64_t{1} << n; }

TEST_F(NodeProperties, GameCodeReachesTheNodesOfAPlayingInstance)
{
    auto* group = SequenceTrack_Create(TRACK_GROUP);
    auto* child = SequenceTrack_Create(TRACK_GRAPHIC);
    auto* other = SequenceTrack_Create(TRACK_GROUP);
    SetSubTracks(group, {child});
    CSequence* sequence = MakeSequence(10.0f);
    SetTracks(sequence, {group, other});
    Played played(sequence);
    // The step evaluates the tracks, and that gives the instance the nodes read below.
    played.Step();

    const std::vector<OVObjectBase*> top = GetObjects(played.instance, "activeTracks");
    // Two, not three: the graphic track is a child and appears only under its group's node.
    ASSERT_EQ(top.size(), 2u);
    OVObjectBase* groupNode = top[0];
    EXPECT_STREQ(groupNode->m_pClassName, "SequenceEvalNode");
    EXPECT_STREQ(groupNode->m_pPrototype->m_pClassName, "SequenceEvalNodePrototype");
    EXPECT_EQ(groupNode->m_pPrototype, top[1]->m_pPrototype);
    EXPECT_EQ(Get(groupNode, "track").obj, group);
    // A node at the top has no parent node, and this reads as the real -1 rather than as the
    // instance.
    EXPECT_EQ(GetReal(groupNode, "parent"), -1.0);

    const std::vector<OVObjectBase*> children = GetObjects(groupNode, "activeTracks");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(Get(groupNode, "activeTracks", 0).obj, children[0]);
    EXPECT_EQ(Get(children[0], "track").obj, child);
    EXPECT_EQ(Get(children[0], "parent").obj, groupNode);
    // A node without children gives an empty array, not an error; only an index into it is
    // refused, with the real element count in the text.
    EXPECT_TRUE(GetObjects(children[0], "activeTracks").empty());
    EXPECT_TRUE(GetObjects(top[1], "activeTracks").empty());
    EXPECT_EQ(GetError(groupNode, "activeTracks", 1), "trying to access index 1 from an array with 1 elements");
    EXPECT_EQ(GetError(top[1], "activeTracks", 0), "trying to access index 0 from an array with 0 elements");
    EXPECT_EQ(GetReal(Node(0), "track"), -1.0);
}

// Each write sets exactly its bit (and origin flag); a transform component
// rebuilds the matrix from all of them, the other values leave it alone.
TEST_F(NodeProperties, ValueWritesSetTheirBitAndRebuildTheMatrix)
{
    struct Case {
        const char* name;
        double value;
        uint64_t bits;
        uint8_t originFlags;
        std::vector<double> matrix;  // empty: left as it was
    };
    // Paired components share a bit: posx and posy use 14, the scales 15 and the origins 16. For
    // the origins, flags 1 and 2 tell x from y. An origin moves the picture the other way, so
    // xorigin 8 puts -8 into element 12.
    const Case cases[] = {
        {"posx", 10, Bit(14), 0, Identity(10, 0)},
        {"posy", 7, Bit(14), 0, Identity(0, 7)},
        {"rotation", 180, Bit(8), 0, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"scalex", 2, Bit(15), 0, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"scaley", 3, Bit(15), 0, {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"xorigin", 8, Bit(16), 1, Identity(-8, 0)},
        {"yorigin", 4, Bit(16), 2, Identity(0, -4)},
        {"gain", 0.5, Bit(5), 0, {}},
        {"pitch", 2, Bit(6), 0, {}},
        {"falloff", 3, Bit(7), 0, {}},
        {"imageindex", 3, Bit(18), 8, {}},
        {"imagespeed", 2, Bit(17), 4, {}},
    };
    for (const Case& c : cases) {
        // A fresh node for each row keeps the bits of earlier rows out of the exact mask
        // comparison.
        TrackEvalNode* node = Node(TRACK_GRAPHIC);
        // A matrix left by evaluation that the components do not give.
        node->m_values.matrix[1] = 5.0f;
        const std::vector<double> left = GetReals(node, "matrix");
        EXPECT_EQ(Set(node, c.name, Real(c.value)), "") << c.name;
        EXPECT_EQ(GetReal(node, c.name), c.value) << c.name;
        EXPECT_EQ(node->m_values.setMask, c.bits) << c.name;
        EXPECT_EQ(node->m_values.originFlags, c.originFlags) << c.name;
        // The 5 in element 1 tells the two kinds of write apart: after gain it must still be
        // there, while after posx the rebuild must have put 0 in its place.
        const std::vector<double>& matrix = c.matrix.empty() ? left : c.matrix;
        const std::vector<double> read = GetReals(node, "matrix");
        ASSERT_EQ(read.size(), 16u) << c.name;
        // The tolerance is for rotation: the sine of 180 degrees does not come out as exactly 0 in
        // floating point.
        for (size_t k = 0; k < 16; ++k) EXPECT_NEAR(read[k], matrix[k], 1e-6) << c.name << " element " << k;
    }

    // A scale and an origin together: the origin shift is scaled.
    TrackEvalNode* node = Node(TRACK_GRAPHIC);
    Set(node, "scalex", Real(2));
    Set(node, "xorigin", Real(8));
    Set(node, "posx", Real(100));
    // The last write rebuilds from all three components: 100 - 2 * 8 = 84, where an unscaled
    // origin would give 92.
    EXPECT_FLOAT_EQ(node->m_values.matrix[12], 84.0f);
}

TEST_F(NodeProperties, ScalarsRefuseAnIndexAndKindSlotsAreReadOnly)
{
    TrackEvalNode* node = Node(TRACK_GRAPHIC);
    EXPECT_EQ(GetError(node, "posx", 0), "trying to index a property which is not an array");
    EXPECT_EQ(GetError(node, "spriteIndex", 0), "trying to index a property which is not an array");
    // A refused write must leave no trace: gain keeps its default of 1 and the mask stays 0.
    EXPECT_EQ(Set(node, "gain", Real(0.5), 0), "trying to index a property which is not an array");
    EXPECT_EQ(node->m_values.gain, 1.0f);
    EXPECT_EQ(node->m_values.setMask, 0u);
    // Writing a read-only property answers with an error instead of being dropped in silence, and
    // spriteIndex still holds 0 afterwards, not 3.
    for (const char* name : {"spriteIndex", "emitterIndex", "soundIndex", "instanceID", "sequenceID", "sequence",
                             "track", "parent", "activeTracks"})
        EXPECT_EQ(Set(node, name, Real(3)), "Unable to set property") << name;
    EXPECT_EQ(node->m_values.spriteIndex, 0);
}

// A node starts from the defaults of its values; what its kind drove reads
// as "none" once its track is evaluated.
TEST_F(NodeProperties, ANewNodeStartsFromItsDefaults)
{
    TrackEvalNode* node = Node(TRACK_INSTANCE);
    // The matrix of a new node is all zeros, not the identity; the identity appears once the track
    // is evaluated or a component is written.
    EXPECT_EQ(GetReals(node, "matrix"), std::vector<double>(16, 0.0));
    EXPECT_EQ(GetReals(node, "colormultiply"), std::vector<double>(4, 1.0));
    EXPECT_EQ(GetReals(node, "coloradd"), std::vector<double>(4, 0.0));
    for (const char* name : {"scalex", "scaley", "gain", "pitch", "imagespeed"})
        EXPECT_EQ(GetReal(node, name), 1.0) << name;
    for (const char* name : {"posx", "posy", "rotation", "xorigin", "yorigin", "falloff", "imageindex"})
        EXPECT_EQ(GetReal(node, name), 0.0) << name;
    const TrackEvalValues& v = node->m_values;
    EXPECT_EQ(v.lastHead, -1.0f);
    EXPECT_EQ(v.imageTime, 0.0f);
    EXPECT_EQ(v.instanceId, 0);
    EXPECT_EQ(v.spriteIndex, 0);
    EXPECT_EQ(v.emitterId, 0);
    EXPECT_EQ(v.nestedSequenceId, 0);
    // The text effects record is there on this instance track's node too, so its presence does not
    // mark a text node.
    ASSERT_NE(v.textEffects, nullptr);

    auto* track = SequenceTrack_Create(TRACK_INSTANCE);
    CSequence* sequence = MakeSequence(10.0f);
    SetTracks(sequence, {track});
    Played played(sequence);
    played.Step();
    const std::vector<OVObjectBase*> nodes = GetObjects(played.instance, "activeTracks");
    ASSERT_EQ(nodes.size(), 1u);
    // The track has no keys, so evaluating it drives no instance and the id goes from the initial
    // 0 to -4.
    EXPECT_EQ(GetReal(nodes[0], "instanceID"), -4.0);
    EXPECT_EQ(GetReals(nodes[0], "matrix"), Identity());
}

// Each kind slot shows its value only on a node of its track kind.
TEST_F(NodeProperties, KindSlotsShowWhatTheirTrackKindDrove)
{
    CSequence* nested = MakeSequence(5.0f);
    struct Case {
        const char* name;
        int32_t kind;
        double own;
        double none;
    };
    // The own column is read on a node of the matching kind, the none column on a group node. For
    // an instance none is -4, for the other rows -1; soundIndex shows the voiceId field.
    const Case cases[] = {
        {"spriteIndex", TRACK_GRAPHIC, 4, -1}, {"emitterIndex", TRACK_AUDIO, 2, -1},
        {"soundIndex", TRACK_AUDIO, 7, -1},    {"instanceID", TRACK_INSTANCE, 100012, -4},
        {"sequenceID", TRACK_SEQUENCE, 1, -1},
    };
    for (const Case& c : cases) {
        for (int32_t kind : {c.kind, static_cast<int32_t>(TRACK_GROUP)}) {
            TrackEvalNode* node = Node(kind);
            TrackEvalValues& v = node->m_values;
            // All five fields are filled on both nodes, so a none on the group node can only come
            // from the check of its kind, not from an empty field.
            v.spriteIndex = 4;
            v.emitterId = 2;
            v.voiceId = 7;
            v.instanceId = 100012;
            v.nestedSequenceId = 1;
            EXPECT_EQ(GetReal(node, c.name), kind == c.kind ? c.own : c.none) << c.name << " kind " << kind;
        }
    }

    TrackEvalNode* sequenceNode = Node(TRACK_SEQUENCE);
    // Even the right kind reads -1 while the pointer is null; the group node below reads -1
    // although its pointer is set.
    EXPECT_EQ(GetReal(sequenceNode, "sequence"), -1.0);
    sequenceNode->m_values.nestedSequence = nested;
    EXPECT_EQ(Get(sequenceNode, "sequence").obj, nested);
    TrackEvalNode* groupNode = Node(TRACK_GROUP);
    groupNode->m_values.nestedSequence = nested;
    EXPECT_EQ(GetReal(groupNode, "sequence"), -1.0);
}

TEST_F(NodeProperties, MatrixWritesKeepTheComponentsAndCheckTheirArray)
{
    TrackEvalNode* node = Node(TRACK_GRAPHIC);
    std::vector<double> written(16);
    // Sixteen different values expose swapped elements, and halves this small are exact in a
    // float, so the comparison can be exact.
    for (int32_t k = 0; k < 16; ++k) written[static_cast<size_t>(k)] = k + 0.5;
    EXPECT_EQ(Set(node, "matrix", Reals(written)), "");
    EXPECT_EQ(GetReals(node, "matrix"), written);
    // A whole matrix marks rotation, position and scale together, but not the origin's bit 16.
    EXPECT_EQ(node->m_values.setMask, Bit(8) | Bit(14) | Bit(15));
    // A matrix write does not flow back into the components: element 12 now holds 12.5 while posx
    // stays 0.
    EXPECT_EQ(node->m_values.posx, 0.0f);
    EXPECT_EQ(Set(node, "matrix", Real(-2), 3), "");
    EXPECT_EQ(Get(node, "matrix", 3).real, -2.0);

    const std::vector<double> before = GetReals(node, "matrix");
    EXPECT_EQ(Set(node, "matrix", Reals(std::vector<double>(15, 1.0))), "Invalid array passed to matrix property");
    EXPECT_EQ(Set(node, "matrix", Real(1)), "Invalid array passed to matrix property");
    // Refused writes say "Trying" and refused reads "trying"; both spellings are part of what is
    // checked.
    EXPECT_EQ(Set(node, "matrix", Real(1), 16), "Trying to access index 16 from an array with 16 elements");
    EXPECT_EQ(Set(node, "matrix", Real(1), -1), "Trying to access index -1 from an array with 16 elements");
    EXPECT_EQ(GetError(node, "matrix", 16), "trying to access index 16 from an array with 16 elements");
    EXPECT_EQ(GetReals(node, "matrix"), before);

    // The next component write rebuilds the matrix and drops what was written.
    Set(node, "posy", Real(6));
    EXPECT_EQ(GetReals(node, "matrix"), Identity(0, 6));
}

// Node colours are shown [alpha, red, green, blue]; a whole colour marks
// the colour given, one component does not.
TEST_F(NodeProperties, ColourWritesAndReads)
{
    TrackEvalNode* node = Node(TRACK_GRAPHIC);
    // The packed integer holds alpha in its top byte, then red, green and blue: 0x80 gives 128/255
    // and 0xFF gives a red of 1. It is written under one spelling and read under the other, since
    // both name the same property.
    EXPECT_EQ(Set(node, "colormultiply", Int64(0x80FF0000)), "");
    const std::vector<double> tint = GetReals(node, "colourmultiply");
    ASSERT_EQ(tint.size(), 4u);
    EXPECT_FLOAT_EQ(static_cast<float>(tint[0]), 128.0f / 255.0f);
    EXPECT_EQ((std::vector<double>{tint[1], tint[2], tint[3]}), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(node->m_values.setMask, Bit(10));

    EXPECT_EQ(Set(node, "colouradd", Reals({0.25, 2, -1, 0.5})), "");  // unclamped
    EXPECT_EQ(GetReals(node, "coloradd"), (std::vector<double>{0.25, 2, -1, 0.5}));
    // The array leads with alpha, so its first element, 0.25, lands in the last place of the
    // stored colour.
    EXPECT_EQ(node->m_values.colorAdd[3], 0.25f);  // kept red, green, blue, alpha
    EXPECT_EQ(node->m_values.setMask, Bit(10) | Bit(9));

    TrackEvalNode* fresh = Node(TRACK_GRAPHIC);
    // The index follows the order shown to game code, so 2 is green, although green is stored in
    // place 1.
    EXPECT_EQ(Set(fresh, "coloradd", Real(0.5), 2), "");
    EXPECT_EQ(GetReals(fresh, "coloradd"), (std::vector<double>{0, 0, 0.5, 0}));
    EXPECT_EQ(Get(fresh, "coloradd", 2).real, 0.5);
    EXPECT_EQ(fresh->m_values.setMask, 0u);

    struct Refusal {
        const char* name;
        std::vector<double> array;  // empty: the real 1
        int32_t index;
        const char* error;
    };
    // Both spellings give the same error text. ARRAY_INDEX_NO_INDEX stands for a write of the
    // whole property and differs from -1, which is treated as an index and refused.
    const Refusal refusals[] = {
        {"colormultiply", {1, 1, 1}, ARRAY_INDEX_NO_INDEX, "Invalid array passed to colorMultiply property"},
        {"colouradd", {1, 1, 1, 1, 1}, ARRAY_INDEX_NO_INDEX, "Invalid array passed to colorAdd property"},
        {"coloradd", {}, 4, "Trying to access index 4 from an array with 4 elements"},
        {"colormultiply", {}, -1, "Trying to access index -1 from an array with 4 elements"},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(Set(fresh, r.name, r.array.empty() ? Real(1) : Reals(r.array), r.index), r.error) << r.name;
    // No refusal may change a colour: the 0.5 written earlier and the default tint are both still
    // there.
    EXPECT_EQ(GetReals(fresh, "coloradd"), (std::vector<double>{0, 0, 0.5, 0}));
    EXPECT_EQ(GetReals(fresh, "colormultiply"), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(GetError(fresh, "colormultiply", 4), "trying to access index 4 from an array with 4 elements");
}

// Text effect colours keep red in the low byte and an alpha of their own;
// only a text track's node shows or takes them.
TEST_F(NodeProperties, TextColoursOnlyOnTextNodes)
{
    TrackEvalNode* graphic = Node(TRACK_GRAPHIC);
    EXPECT_EQ(GetReals(graphic, "coreColour"), (std::vector<double>{0, 0, 0, 0}));
    // For text colours the kind is checked before the index, so on a graphic node even index 9
    // reads 0 and the writes below are dropped without an error. The scalar text properties check
    // the other way round.
    EXPECT_EQ(Get(graphic, "coreColor", 9).real, 0.0);
    EXPECT_EQ(Set(graphic, "coreColour", Reals({1, 1})), "");
    EXPECT_EQ(Set(graphic, "glowColour", Real(1), 9), "");
    EXPECT_EQ(graphic->m_values.setMask, 0u);
    // The record still holds its default, so the zeros read above do not come from it.
    EXPECT_EQ(graphic->m_values.textEffects->coreColour, 0xFFFFFFFFu);

    TrackEvalNode* text = Node(TRACK_TEXT);
    const TextEffectRecord& effects = *text->m_values.textEffects;
    EXPECT_EQ(Set(text, "coreColour", Reals({0.5, 1, 0, 0.5})), "");
    // Red 1 fills the low byte, green is 0, and blue 0.5 * 255 = 127.5 is cut to 0x7F. The alpha
    // goes to coreAlpha and leaves the top byte 0.
    EXPECT_EQ(effects.coreColour, 0x007F00FFu);
    EXPECT_EQ(effects.coreAlpha, 0.5f);
    // Blue comes back as 127/255 because it was stored in a byte, while alpha keeps its exact 0.5.
    EXPECT_EQ(GetReals(text, "coreColor"), (std::vector<double>{0.5, 1, 0, 127.0 / 255.0}));

    EXPECT_EQ(Set(text, "glowColor", Int64(0x80FF0010)), "");
    // Of 0x80FF0010, red 0xFF moves to the low byte and blue 0x10 to the third, while alpha 0x80
    // goes to glowAlpha as 128/255.
    EXPECT_EQ(effects.glowColour, 0x001000FFu);
    EXPECT_FLOAT_EQ(effects.glowAlpha, 128.0f / 255.0f);

    // A component is times 255, truncated toward zero, its low 8 bits; the
    // other bytes stay.
    EXPECT_EQ(Set(text, "outlineColour", Reals({1, 1, 0, 0.5})), "");
    EXPECT_EQ(effects.outlineColour, 0x007F00FFu);
    struct Component {
        int32_t index;
        double value;
        uint32_t colour;
    };
    // The rows build on one another from 0x007F00FF, so their order matters. Red 1.5 * 255 = 382
    // is 0x17E and keeps 0x7E; green -0.5 * 255 is cut to -127, whose low byte is 0x81. NaN and
    // 1e300 both leave a zero byte.
    const Component components[] = {
        {3, 1.0, 0x00FF00FFu},   {1, 1.5, 0x00FF007Eu},
        {2, -0.5, 0x00FF817Eu},  {1, std::numeric_limits<double>::quiet_NaN(), 0x00FF8100u},
        {2, 1e300, 0x00FF0000u},
    };
    for (const Component& c : components) {
        EXPECT_EQ(Set(text, "outlineColour", Real(c.value), c.index), "") << c.value;
        EXPECT_EQ(effects.outlineColour, c.colour) << c.value;
    }
    // Index 0 is the alpha, which has a field of its own, so shadowColour keeps its default
    // 0xFF000000 to the end of the test.
    EXPECT_EQ(Set(text, "shadowColour", Real(0.25), 0), "");
    EXPECT_EQ(effects.shadowAlpha, 0.25f);
    // All four colours are marked, though the shadow was written by a single component; the node
    // colours coloradd and colormultiply need a whole colour for that.
    EXPECT_EQ(text->m_values.setMask, Bit(25) | Bit(28) | Bit(30) | Bit(33));

    EXPECT_EQ(Set(text, "shadowColor", Reals({1, 1, 1})), "Invalid array passed to colorMultiply property");
    EXPECT_EQ(Set(text, "shadowColor", Real(1), 4), "Trying to access index 4 from an array with 4 elements");
    EXPECT_EQ(GetError(text, "shadowColor", 4), "trying to access index 4 from an array with 4 elements");
    EXPECT_EQ(effects.shadowColour, 0xFF000000u);
}

TEST_F(NodeProperties, TextMetricsAndEffectsOnlyOnTextNodes)
{
    struct Case {
        const char* name;
        double value;
        uint64_t bits;
        double otherNode;
    };
    // The frame sizes share bit 20 and the shadow offsets bit 32, while the four switches mark
    // nothing. On a node of another kind the frame and spacing rows read -1 and the effect rows 0.
    const Case cases[] = {
        {"frameSizeX", 120, Bit(20), -1},     {"frameSizeY", 40, Bit(20), -1},
        {"characterSpacing", 2, Bit(21), -1}, {"lineSpacing", 3, Bit(22), -1},
        {"paragraphSpacing", 4, Bit(23), -1}, {"thickness", 0.5, Bit(24), 0},
        {"glowStart", 4, Bit(26), 0},         {"glowEnd", 40, Bit(27), 0},
        {"outlineDist", 2, Bit(29), 0},       {"shadowSoftness", 3, Bit(31), 0},
        {"shadowOffsetX", -2, Bit(32), 0},    {"shadowOffsetY", 5, Bit(32), 0},
        {"effectsEnabled", 1, 0, 0},          {"glowEnabled", 1, 0, 0},
        {"outlineEnabled", 1, 0, 0},          {"dropShadowEnabled", 1, 0, 0},
    };
    for (const Case& c : cases) {
        TrackEvalNode* text = Node(TRACK_TEXT);
        EXPECT_EQ(Set(text, c.name, Real(c.value)), "") << c.name;
        EXPECT_EQ(GetReal(text, c.name), c.value) << c.name;
        EXPECT_EQ(text->m_values.setMask, c.bits) << c.name;

        TrackEvalNode* graphic = Node(TRACK_GRAPHIC);
        // A write to the wrong kind of node reports success but changes nothing, so only the value
        // and the mask below reveal it.
        EXPECT_EQ(Set(graphic, c.name, Real(c.value)), "") << c.name;
        EXPECT_EQ(GetReal(graphic, c.name), c.otherNode) << c.name;
        EXPECT_EQ(graphic->m_values.setMask, 0u) << c.name;
        // The index is refused before the kind is looked at.
        EXPECT_EQ(Set(graphic, c.name, Real(c.value), 0), "trying to index a property which is not an array") << c.name;
    }

    // A text node without its effects reads the defaults; a write makes them.
    TrackEvalNode* bare = Node(TRACK_TEXT);
    delete bare->m_values.textEffects;
    // The pointer is cleared along with the delete, because the node would otherwise go on reading
    // freed memory.
    bare->m_values.textEffects = nullptr;
    // Without a record the read gives 0 and must not make one, which is why the write further down
    // still finds the pointer null.
    EXPECT_EQ(GetReal(bare, "glowEnd"), 0.0);
    EXPECT_EQ(GetReals(bare, "glowColour"), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Set(bare, "thickness", Real(2)), "");
    ASSERT_NE(bare->m_values.textEffects, nullptr);
    EXPECT_EQ(GetReal(bare, "thickness"), 2.0);
    // The write of thickness makes a whole record, so glowEnd now shows the record's own default
    // of 32 instead of the 0 read without one.
    EXPECT_EQ(GetReal(bare, "glowEnd"), 32.0);
}

}  // namespace sequence_properties_test
