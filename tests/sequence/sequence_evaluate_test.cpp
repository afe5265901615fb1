// Track evaluation: the node chain matched to tracks by position, local
// matrices about a group's origin, what children inherit, the parameter
// sub-tracks with their override rule, and the key search.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "runner/gfx/matrices.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_manager.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/runner_fixture.h"

namespace sequence_evaluate_test {

using namespace sequence_build;

class TrackEvaluation : public test_support::RunnerTest {
protected:
    // Evaluates the sequence's tracks at the head into the instance's tree.
    TrackEvalNode* Evaluate(float head, bool force = false)
    {
        float matrix[16];
        Matrix_Identity(matrix);
        SequencePath_Push(m_sequence);
        SequenceManager::EvaluateTrackList(&m_played.element, m_sequence, m_played.instance,
                                           &m_played.instance->m_pEvalRoot, m_played.instance, matrix, nullptr,
                                           m_sequence->m_pFirstTrack, head, head, 1.0f, force);
        SequencePath_Pop();
        EXPECT_EQ(g_SequencePath.count, 0);
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << "matrix restored";
        return m_played.instance->m_pEvalRoot;
    }

    static CSequenceColorTrack* ColourTrack(int32_t subType, uint32_t colour)
    {
        auto* track = new CSequenceColorTrack();
        track->m_subType = subType;
        AddKey<CColorTrackKey>(track, 0.0f, 1.0f, 1, [colour](CColorTrackKey* key, int32_t) { key->m_colour = colour; });
        return track;
    }

    CSequence* m_sequence = MakeSequence(60.0f);
    Played m_played{m_sequence};
};

TEST_F(TrackEvaluation, ChildrenTurnAboutTheirGroupsOriginUnlessItsTraitsSayOtherwise)
{
    auto* group = new CSequenceGroupTrack();
    auto* child = new CSequenceGraphicTrack();
    SetSubTracks(group, {RealTrack(16, {{0, {10, 20}}}), RealTrack(8, {{0, {90, 0}}}, 1), child});
    SetTracks(m_sequence, {group});

    TrackEvalNode* groupNode = Evaluate(0.0f);
    ASSERT_NE(groupNode, nullptr);
    TrackEvalNode* childNode = groupNode->m_pFirstChild;
    ASSERT_NE(childNode, nullptr);
    EXPECT_EQ(childNode->m_pTrack, child);
    EXPECT_EQ(childNode->m_pParent, groupNode);
    EXPECT_EQ(childNode->m_values.matrix[12], 10.0f);
    EXPECT_EQ(childNode->m_values.matrix[13], 20.0f);
    // Child then group: the shift by the origin and back cancel, leaving the
    // turn about the group's origin.
    float world[16];
    Matrix_Multiply(world, childNode->m_values.matrix, groupNode->m_values.matrix);
    EXPECT_NEAR(world[12], 0.0f, 1e-4f);
    EXPECT_NEAR(world[13], 0.0f, 1e-4f);
    EXPECT_NEAR(world[1], -1.0f, 1e-6f);

    group->m_traits = 1;
    Evaluate(1.0f);
    EXPECT_EQ(childNode->m_values.matrix[12], 0.0f);
    EXPECT_EQ(childNode->m_values.matrix[13], 0.0f);
    Matrix_Multiply(world, childNode->m_values.matrix, groupNode->m_values.matrix);
    // (-10, -20) turned a quarter: y down, counter-clockwise.
    EXPECT_NEAR(world[12], -20.0f, 1e-4f);
    EXPECT_NEAR(world[13], 10.0f, 1e-4f);
}

TEST_F(TrackEvaluation, ChildrenInheritColourByProductAndImageIndexBySum)
{
    const uint32_t halfAlpha = 0x80ffffffu;
    const float half = 128.0f / 255.0f;
    auto* group = new CSequenceGroupTrack();
    auto* tinted = new CSequenceGraphicTrack();
    auto* plain = new CSequenceGraphicTrack();
    auto* faded = new CSequenceGraphicTrack();
    SetSubTracks(tinted, {ColourTrack(10, halfAlpha), RealTrack(18, {{0, {3, 0}}}, 1)});
    SetSubTracks(faded, {RealTrack(7, {{0, {4, 0}}}, 1), RealTrack(5, {{0, {0.5f, 0}}}, 1)});
    SetSubTracks(group, {ColourTrack(10, halfAlpha), RealTrack(18, {{0, {2, 0}}}, 1), tinted, plain, faded});
    SetTracks(m_sequence, {group});

    TrackEvalNode* tintedNode = Evaluate(0.0f)->m_pFirstChild;
    ASSERT_NE(tintedNode, nullptr);
    TrackEvalNode* plainNode = tintedNode->m_pNext;
    ASSERT_NE(plainNode, nullptr);
    EXPECT_FLOAT_EQ(tintedNode->m_values.colorMultiply[3], half * half);
    EXPECT_EQ(tintedNode->m_values.colorMultiply[0], 1.0f);
    EXPECT_EQ(tintedNode->m_values.imageIndex, 5.0f);
    // Without tracks of its own a child takes the parent's values as they are.
    EXPECT_EQ(plainNode->m_values.colorMultiply[3], half);
    EXPECT_EQ(plainNode->m_values.imageIndex, 2.0f);
    EXPECT_NE(plainNode->m_values.setMask & (uint64_t{1} << 10), 0u);
    // A value only the child has still combines with the parent's field:
    // falloff by the parent's 0, gain by its 1.
    TrackEvalNode* fadedNode = plainNode->m_pNext;
    ASSERT_NE(fadedNode, nullptr);
    EXPECT_EQ(fadedNode->m_values.falloff, 0.0f);
    EXPECT_EQ(fadedNode->m_values.gain, 0.5f);
    EXPECT_EQ(fadedNode->m_values.imageIndex, 2.0f);
}

TEST_F(TrackEvaluation, NodesFollowTheTracksThatAreEvaluated)
{
    auto* hidden = new CSequenceGraphicTrack();
    auto* shown = new CSequenceGraphicTrack();
    // A parameter track at the top level drives nothing and gets no node.
    SetTracks(m_sequence, {RealTrack(14, {{0, {5, 5}}}), hidden, shown});
    TrackEvalNode* root = Evaluate(0.0f);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_pTrack, hidden);
    ASSERT_NE(root->m_pNext, nullptr);
    EXPECT_EQ(root->m_pNext->m_pTrack, shown);
    EXPECT_EQ(root->m_values.posx, 0.0f);

    // A disabled track gets no node: the next one takes its place in the chain.
    hidden->SetTag(new TagDisable());
    EXPECT_EQ(Evaluate(1.0f), root);
    EXPECT_EQ(root->m_pTrack, shown);
    EXPECT_EQ(root->m_pNext->m_pTrack, shown);
}

TEST_F(TrackEvaluation, KeysAreFoundByTheTimeTheyCover)
{
    auto* stretched = new CSequenceGraphicTrack();
    for (float at : {0.0f, 10.0f, 20.0f})
        AddKey<CGraphicTrackKey>(stretched, at, 0.0f, 1, [](CGraphicTrackKey*, int32_t) {}, 1);
    auto* last = new CSequenceGraphicTrack();
    AddKey<CGraphicTrackKey>(last, 50.0f, 10.0f, 1, [](CGraphicTrackKey*, int32_t) {});
    const struct {
        CSequenceBaseTrack* track;
        float t;
        int32_t key;
    } cases[] = {
        {stretched, 25.0f, 2}, {stretched, 15.0f, 1}, {stretched, -1.0f, -1}, {stretched, 0.0f, 0},
        {stretched, 9.99f, 0}, {last, 60.0f, 0},      {last, 60.5f, -1},      {last, 49.9f, -1},
        {last, 59.9f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyframeStore_FindKeyAt(c.track->GetKeyframeStore(), c.t, 60.0f), c.key) << c.t;
    EXPECT_EQ(KeyframeStore_FindKeyAt(nullptr, 1.0f, 60.0f), -1);

    EXPECT_EQ(KeyframeStore_GetKeyLength(stretched->GetKeyframeStore(), 1, 60.0f), 9.0f);
    EXPECT_EQ(KeyframeStore_GetKeyLength(stretched->GetKeyframeStore(), 2, 60.0f), 39.0f);
    EXPECT_EQ(KeyframeStore_GetKeyLength(last->GetKeyframeStore(), 0, 60.0f), 10.0f);
    EXPECT_EQ(KeyframeStore_GetKeyLength(last->GetKeyframeStore(), 1, 60.0f), 0.0f);
}

TEST_F(TrackEvaluation, OverridingParameterTracksWinOverLaterOnesAndDescendants)
{
    // Plain tracks: the later sibling wins. Overriding: the first.
    auto* plain = new CSequenceGraphicTrack();
    SetSubTracks(plain, {RealTrack(14, {{0, {1, 1}}}), RealTrack(14, {{0, {2, 2}}})});
    auto* overriding = new CSequenceGraphicTrack();
    SetSubTracks(overriding, {RealTrack(14, {{0, {3, 3}}}, 2, 1), RealTrack(14, {{0, {4, 4}}}, 2, 1)});
    // An overriding group scale skips a child's overriding scale, not a plain one.
    auto* group = new CSequenceGroupTrack();
    auto* skipped = new CSequenceGraphicTrack();
    auto* kept = new CSequenceGraphicTrack();
    SetSubTracks(skipped, {RealTrack(15, {{0, {3, 3}}}, 2, 1)});
    SetSubTracks(kept, {RealTrack(15, {{0, {4, 4}}})});
    SetSubTracks(group, {RealTrack(15, {{0, {2, 2}}}, 2, 1), skipped, kept});
    SetTracks(m_sequence, {plain, overriding, group});

    for (float head : {0.0f, 1.0f}) {
        TrackEvalNode* node = Evaluate(head);
        EXPECT_EQ(node->m_values.posx, 2.0f) << head;
        EXPECT_EQ(node->m_pNext->m_values.posx, 3.0f) << head;
        TrackEvalNode* groupNode = node->m_pNext->m_pNext;
        EXPECT_EQ(groupNode->m_values.scalex, 2.0f) << head;
        EXPECT_EQ(groupNode->m_pFirstChild->m_values.scalex, 1.0f) << head;
        EXPECT_EQ(groupNode->m_pFirstChild->m_pNext->m_values.scalex, 4.0f) << head;
    }
}

TEST_F(TrackEvaluation, AnOverridingTrackKeepsAnimatingAfterItsFirstEvaluation)
{
    auto* graphic = new CSequenceGraphicTrack();
    SetSubTracks(graphic, {RealTrack(14, {{0, {0, 0}}, {10, {100, 50}}}, 2, 1)});
    SetTracks(m_sequence, {graphic});
    EXPECT_EQ(Evaluate(0.0f)->m_values.posx, 0.0f);
    EXPECT_FLOAT_EQ(Evaluate(5.0f)->m_values.posx, 50.0f);
    EXPECT_FLOAT_EQ(Evaluate(10.0f)->m_values.posy, 50.0f);
}

TEST_F(TrackEvaluation, ParametersWithoutKeysGiveTheirStartValues)
{
    auto* graphic = new CSequenceGraphicTrack();
    auto* multiply = new CSequenceColorTrack();
    multiply->m_subType = 10;
    auto* add = new CSequenceColorTrack();
    add->m_subType = 9;
    auto* speed = RealTrack(17, {{0, {2, 0}}}, 1);
    SetSubTracks(graphic, {multiply, add, speed});
    SetTracks(m_sequence, {graphic});
    const TrackEvalValues& values = Evaluate(3.0f)->m_values;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(values.colorMultiply[i], 1.0f) << i;
        EXPECT_EQ(values.colorAdd[i], 0.0f) << i;
    }
    EXPECT_NE(values.setMask & (uint64_t{1} << 10), 0u);
    EXPECT_NE(values.setMask & (uint64_t{1} << 9), 0u);
    // The graphic track has no key under the head: no image time.
    EXPECT_EQ(values.imageSpeed, 2.0f);
    EXPECT_EQ(values.imageTime, -1.0f);
    EXPECT_EQ(values.originFlags & 4, 4);
}

TEST_F(TrackEvaluation, ImageTimeIsTheSpeedIntegratedOverTheActiveKey)
{
    auto* graphic = new CSequenceGraphicTrack();
    AddKey<CGraphicTrackKey>(graphic, 2.0f, 20.0f, 1, [](CGraphicTrackKey*, int32_t) {});
    // Speed rising from 0 at frame 2 to 2 at frame 4, then holding 2.
    CSequenceRealTrack* speed = RealTrack(17, {{2, {0, 0}}, {4, {2, 0}}}, 1);
    SetSubTracks(graphic, {speed});
    // A speed track linked to that one takes its speed, but has no points of
    // its own to integrate: no image time.
    auto* mirrored = new CSequenceGraphicTrack();
    AddKey<CGraphicTrackKey>(mirrored, 2.0f, 20.0f, 1, [](CGraphicTrackKey*, int32_t) {});
    auto* linked = new CSequenceRealTrack();
    linked->m_subType = 17;
    linked->SetTag(new TagLink(speed->m_id));
    SetSubTracks(mirrored, {linked});
    SetTracks(m_sequence, {graphic, mirrored});
    EXPECT_FLOAT_EQ(Evaluate(4.0f)->m_values.imageTime, 2.0f);
    TrackEvalNode* root = Evaluate(6.0f);
    EXPECT_FLOAT_EQ(root->m_values.imageTime, 6.0f);
    ASSERT_NE(root->m_pNext, nullptr);
    EXPECT_EQ(root->m_pNext->m_values.imageSpeed, 2.0f);
    EXPECT_EQ(root->m_pNext->m_values.imageTime, -1.0f);
}

// One key of a negative image speed runs the image time back from the key's
// start: below 0, where the instance track steps no sprite frame.
TEST_F(TrackEvaluation, ASingleNegativeImageSpeedGivesANegativeImageTime)
{
    auto* graphic = new CSequenceGraphicTrack();
    AddKey<CGraphicTrackKey>(graphic, 2.0f, 20.0f, 1, [](CGraphicTrackKey*, int32_t) {});
    SetSubTracks(graphic, {RealTrack(17, {{2, {-2, 0}}}, 1)});
    SetTracks(m_sequence, {graphic});
    const TrackEvalValues& values = Evaluate(5.0f)->m_values;
    EXPECT_EQ(values.imageSpeed, -2.0f);
    EXPECT_FLOAT_EQ(values.imageTime, -6.0f);
}

// A key from 10 lasting 20 nests a sequence playing twice as fast: at the
// outer head 15 its head is 10, folded by its own mode.
TEST_F(TrackEvaluation, NestedSequencesPlayFromTheirKeysStartAtTheirOwnSpeed)
{
    const struct {
        float length;
        int32_t mode;
        float head;
    } cases[] = {{100, SEQUENCE_PLAY_ONCE, 10}, {8, SEQUENCE_LOOP, 2}, {8, SEQUENCE_PLAY_ONCE, 8},
                 {6, SEQUENCE_PING_PONG, 2}, {0, SEQUENCE_PING_PONG, 10}};
    for (const auto& c : cases) {
        CSequence* nested = MakeSequence(c.length, c.mode, 60.0f);
        nested->m_xOrigin = 3.0f;
        SetTracks(nested, {new CSequenceGraphicTrack()});
        auto* track = new CSequenceSequenceTrack();
        const int32_t index = nested->m_index;
        AddKey<CSequenceTrackKey>(track, 10.0f, 20.0f, 1,
                                  [index](CSequenceTrackKey* key, int32_t) { key->m_sequenceIndex = index; });
        m_sequence->m_pFirstTrack = m_sequence->m_pLastTrack = nullptr;
        m_played.instance->m_pEvalRoot = nullptr;
        SetTracks(m_sequence, {track});
        TrackEvalNode* node = Evaluate(15.0f);
        ASSERT_NE(node->m_pFirstChild, nullptr) << c.length;
        EXPECT_EQ(node->m_pFirstChild->m_values.lastHead, c.head) << c.length;
        EXPECT_EQ(node->m_values.nestedSequence, nested);
        EXPECT_EQ(node->m_values.xorigin, 3.0f);
        // Before the key's start (the head truncated) nothing is nested.
        EXPECT_EQ(Evaluate(9.9f)->m_values.nestedSequence, nullptr);
    }
}

// A sequence nesting itself, directly or through another, stops at the
// second visit: once on the path, a sequence is not entered again.
TEST_F(TrackEvaluation, ASequenceThatNestsItselfIsEvaluatedOnce)
{
    CSequence* other = MakeSequence(60.0f, SEQUENCE_PLAY_ONCE);
    for (auto [from, to] : {std::pair{m_sequence, m_sequence}, std::pair{m_sequence, other}, std::pair{other, m_sequence}}) {
        auto* track = new CSequenceSequenceTrack();
        const int32_t index = to->m_index;
        AddKey<CSequenceTrackKey>(track, 0.0f, 60.0f, 1,
                                  [index](CSequenceTrackKey* key, int32_t) { key->m_sequenceIndex = index; });
        from->AddTrack(track);
    }
    TrackEvalNode* root = Evaluate(5.0f);
    // The outer list: the track to the other sequence, then the one to itself.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_values.nestedSequence, other);
    EXPECT_EQ(root->m_pNext->m_values.nestedSequence, nullptr);
    TrackEvalNode* inner = root->m_pFirstChild;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_values.nestedSequence, nullptr);
    EXPECT_EQ(inner->m_pFirstChild, nullptr);
}

TEST_F(TrackEvaluation, BuildTransformPlacesScalesAndTurnsAboutTheOrigin)
{
    float m[16];
    Matrix_Identity(m);
    SequenceTrack_BuildTransform(m, 5.0f, 7.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m[13], 7.0f);

    // The origin (4, 0) of a sprite scaled by 3 lands on the position.
    Matrix_Identity(m);
    SequenceTrack_BuildTransform(m, 5.0f, 7.0f, 3.0f, 3.0f, 0.0f, 4.0f, 0.0f);
    EXPECT_EQ(4.0f * m[0] + m[12], 5.0f);
    EXPECT_EQ(m[13], 7.0f);
}

}  // namespace sequence_evaluate_test
