// The keyframe data classes: each key class its own prototype and members,
// the text keys' alignment halves, curve keys' values and sequence keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "tests/sequence/sequence_property_access.h"

namespace sequence_properties_test {

using KeyData = SequenceProperties;

// Each row pairs a fresh key with the class name and the members its prototype must offer. The
// loop only checks that the listed members exist, so an extra member on a prototype would pass
// unnoticed.
TEST_F(KeyData, EachKeyClassCarriesItsOwnMembers)
{
    struct Case {
        CTrackKeyBase* key;
        const char* className;
        std::vector<const char*> members;
    };
    // Made in an order unlike the table's, twice each for the shared prototype.
    const Case cases[] = {
        {new CTextTrackKey(), "SequenceTextKeyframeData",
         {"channel", "text", "wrap", "alignmentV", "alignmentH", "fontIndex"}},
        {new CParticleTrackKey(), "SequenceParticleKeyframeData", {"channel", "particleSystemIndex"}},
        {new CInstanceTrackKey(), "SequenceInstanceKeyframeData", {"channel", "objectIndex"}},
        {new CTrackKeyBase(), "SequenceKeyframeData", {"channel"}},
        {new CMomentEventKey(), "SequenceKeyframeData", {"channel"}},
        {new CGraphicTrackKey(), "SequenceGraphicKeyframeData", {"channel", "spriteIndex"}},
        {new CSequenceTrackKey(), "SequenceSequenceKeyframeData", {"channel", "sequence"}},
        {new CSpriteFramesTrackKey(), "SequenceSpriteFramesKeyframeData", {"channel", "imageIndex"}},
        {new CBoolTrackKey(), "SequenceBoolKeyframeData", {"channel", "value"}},
        {new CStringTrackKey(), "SequenceStringKeyframeData", {"channel", "value"}},
        {new CAudioTrackKey(), "SequenceAudioKeyframeData", {"channel", "soundIndex", "emitterIndex", "playbackMode"}},
        {new CMessageEventKey(), "SequenceMessageEventKeyframeData", {"channel", "events"}},
        {new CRealTrackKey(), "SequenceRealKeyframeData", {"channel", "value", "curve"}},
        {new CColorTrackKey(), "SequenceColourKeyframeData", {"channel", "color", "colour", "curve"}},
        {new CAudioEffectTrackKey(), "SequenceAudioEffectKeyframeData", {"channel", "value", "curve"}},
    };
    // Filled in row order, so the indices used after the loop are row numbers of the table: 1 is
    // the particle key, 2 the instance key, 3 the plain base key and 4 the moment key. A row
    // inserted above them shifts all of these.
    std::vector<OVObjectBase*> prototypes;
    for (const Case& c : cases) {
        EXPECT_STREQ(c.key->m_pClassName, c.className);
        EXPECT_EQ(std::string(c.key->m_pPrototype->m_pClassName), std::string(c.className) + "Prototype");
        for (const char* member : c.members)
            EXPECT_NE(OVObjectBase_FindMember(c.key->m_pPrototype, member), nullptr) << c.className << "." << member;
        prototypes.push_back(c.key->m_pPrototype);
    }
    EXPECT_EQ(prototypes[3], prototypes[4]);  // the moment key shows the plain data
    // A key made after the loop must get the very pointer the earlier one had, so the prototype
    // belongs to the class and is not built anew for each key.
    EXPECT_EQ((new CParticleTrackKey())->m_pPrototype, prototypes[1]);
    EXPECT_NE(prototypes[1], prototypes[2]);

    // The cast holds only while row 1 is the particle key. An accepted write gives back an empty
    // error text, and the field is then read directly to show that the write reached it.
    auto* particle = static_cast<CParticleTrackKey*>(cases[1].key);
    EXPECT_EQ(Set(particle, "particleSystemIndex", Real(7)), "");
    EXPECT_EQ(Set(particle, "channel", Real(3)), "");
    EXPECT_EQ(particle->m_particleSystemIndex, 7);
    EXPECT_EQ(GetReal(particle, "channel"), 3.0);
}

// The low byte holds the horizontal half and everything from bit 8 up the vertical half. Each
// write must leave the other half alone.
TEST_F(KeyData, AlignmentHalvesKeepTheOtherBits)
{
    auto* key = new CTextTrackKey();
    // Bit 16 is set on purpose: it counts as part of the vertical half, so writing 2 replaces it.
    // 2 << 8 is 0x200, and with the kept low byte 0x01 that gives 0x201.
    key->m_alignment = 0x00010001;
    EXPECT_EQ(Set(key, "alignmentV", Real(2)), "");
    EXPECT_EQ(key->m_alignment, 0x00000201);
    // Only the low byte of the value is used: 0x1FF becomes 0xFF, and its ninth bit must not spill
    // into the vertical half, which stays 0x200.
    EXPECT_EQ(Set(key, "alignmentH", Real(0x1FF)), "");
    EXPECT_EQ(key->m_alignment, 0x000002FF);
    RValue vertical = Get(key, "alignmentV");
    EXPECT_EQ(RValue_Kind(&vertical), VALUE_INT32);
    EXPECT_EQ(vertical.v32, 2);
    // With the top bit set the stored word is negative. The vertical half is read by a shift that
    // keeps the sign, so 0xFFFF0103 gives 0xFFFFFF01 rather than 0x00FFFF01.
    key->m_alignment = static_cast<int32_t>(0xFFFF0103u);
    EXPECT_EQ(Get(key, "alignmentV").v32, static_cast<int32_t>(0xFFFFFF01u));
    EXPECT_EQ(Get(key, "alignmentH").v32, 3);
}

TEST_F(KeyData, AValueWriteDropsTheCurveAndSequenceKeysNeedASequence)
{
    auto* real = new CRealTrackKey();
    // The curve fields are set directly, so no curve 4 has to exist. The write must reset both the
    // index and the embedded flag, or the key would still refer to a curve beside its new value.
    real->m_curveIndex = 4;
    real->m_embeddedFlag = 1;
    EXPECT_EQ(Set(real, "value", Real(0.25)), "");
    EXPECT_EQ(real->m_value, 0.25f);
    EXPECT_EQ(real->m_curveIndex, -1);
    EXPECT_EQ(real->m_embeddedFlag, 0);

    // Made only so that more than one sequence exists: the object write below picks the second,
    // the later write of 0 goes by index.
    SequenceManager::CreateSequence();
    CSequence* second = SequenceManager::CreateSequence();
    auto* key = new CSequenceTrackKey();
    EXPECT_EQ(GetReal(key, "sequence"), -1.0);
    EXPECT_EQ(Set(key, "sequence", Object(second)), "");
    EXPECT_EQ(Get(key, "sequence").obj, second);
    EXPECT_EQ(Set(key, "sequence", Real(0)), "");
    EXPECT_EQ(key->m_sequenceIndex, 0);
    // One value is an index with no sequence behind it, the other an object of the wrong kind.
    // Both give the same message, and the index 0 from the last accepted write has to survive
    // them.
    for (RValue refused : {Real(5), Object(real)})
        EXPECT_EQ(Set(key, "sequence", refused), "Invalid sequence passed to sequence property of keyframe channel");
    EXPECT_EQ(key->m_sequenceIndex, 0);
}

// Texts take any value converted to text, as an argument that must be a
// string does: a number written to a name reads back as its digits.
TEST_F(KeyData, TextPropertiesTakeNumbersAsText)
{
    struct Case {
        OVObjectBase* object;
        const char* property;
    };
    const Case cases[] = {
        {SequenceManager::CreateSequence(), "name"},
        {new CStringTrackKey(), "value"},
        {new CTextTrackKey(), "text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.object, c.property, Real(42)), "") << c.property;
        RValue text = Get(c.object, c.property);
        EXPECT_STREQ(RValue_GetStringOrEmpty(&text), "42") << c.property;
        // Released only after the comparison, since the characters compared are taken from this
        // value.
        RValue_Release(&text);
    }
}

}  // namespace sequence_properties_test
