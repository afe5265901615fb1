// What track kinds do while a sequence plays: the area under a parameter
// channel, the frame a sprite-frames track shows at a time, instance tracks
// placing, colouring, showing and hiding their instances, particle tracks
// bursting again on every wrap, text tracks switching their effects on, and
// graphic tracks taking their sprite's origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/gfx/matrices.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/shell/startup.h"
#include "tests/room/layer/layer_builtins_support.h"
#include "tests/sequence/sequence_build_support.h"

namespace sequence_track_kinds_test {

using namespace sequence_build;

class TrackKinds : public LayerBuiltinFixture {
protected:
    void TearDown() override
    {
        g_SequenceServiceHooks = SequenceServiceHooks{};
        LayerBuiltinFixture::TearDown();
    }

    // A node of its own for a track, kept alive by the instance.
    TrackEvalValues& NodeFor(CSequenceBaseTrack* track)
    {
        auto* node = new TrackEvalNode(track);
        node->m_pNext = m_played.instance->m_pEvalRoot;
        m_played.instance->m_pEvalRoot = node;
        return node->m_values;
    }

    // An instance track with a key of one channel per span, each channel
    // driving an instance of its own as the instance map records it.
    CSequenceInstanceTrack* InstanceTrack(std::initializer_list<std::pair<float, float>> spans,
                                          std::vector<CInstance*>* driven)
    {
        auto* track = new CSequenceInstanceTrack();
        for (const auto& [at, length] : spans)
            AddKey<CInstanceTrackKey>(track, at, length, 1, [](CInstanceTrackKey* key, int32_t) { key->m_objectIndex = 0; });
        CKeyFrameStoreBase* store = Store(track);
        for (int32_t k = 0; k < store->m_count; ++k) {
            CKeyframeBase* keyframe = store->m_pKeyframes[k];
            CTrackKeyBase* data = TrackKey_FirstChannelEntry(keyframe);
            CInstance* live = Make(0, 0.0f);
            driven->push_back(live);
            SequencePath_Push(keyframe);
            SequencePath_Push(data);
            SequencePathKey key;
            SequencePathKey_FromPath(&key);
            m_played.instance->m_pInstanceMap->Insert(key, SequenceInstanceEntry{data, 0, live->i_id, 0});
            SequencePath_Pop();
            SequencePath_Pop();
        }
        return track;
    }

    CSequence* m_sequence = MakeSequence(80.0f);
    Played m_played{m_sequence};
};

TEST_F(TrackKinds, TheParameterIntegralIsTheAreaUnderTheChannelsPoints)
{
    const struct {
        int32_t interpolation;
        std::vector<ParameterPoint> points;
        float from, to, area;
    } cases[] = {
        {1, {{0, 0}, {1, 2}}, 0.0f, 1.0f, 1.0f},
        {1, {{0, 0}, {1, 2}}, 0.5f, 1.0f, 0.75f},
        {0, {{0, 2}, {1, 4}}, 0.0f, 1.0f, 2.0f},
        // Before the first point its value holds, after the last point the last.
        {1, {{1, 2}, {2, 2}}, 0.0f, 3.0f, 6.0f},
        {0, {{0, 3}}, 2.0f, 4.0f, 6.0f},
        // One point is a constant, a negative one too.
        {1, {{0, -3}}, 2.0f, 4.0f, -6.0f},
        {1, {{0, 0}, {1, 2}}, 1.0f, 1.0f, 0.0f},
        {1, {{0, 0}, {1, 2}}, 1.0f, 0.5f, 0.0f},
        // Never below 0 from two points on.
        {0, {{0, -1}, {1, -1}}, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        auto* track = RealTrack(17, {{0, {1, 0}}}, 1);
        track->m_interpolation = c.interpolation;
        for (const ParameterPoint& point : c.points) *track->AddChannelPoint(0) = point;
        float area = -1.0f;
        EXPECT_TRUE(SequenceParameterTrack_IntegrateChannel(track, 0, c.from, c.to, &area));
        EXPECT_FLOAT_EQ(area, c.area) << c.from << ".." << c.to;
    }

    // No answer without an output, points, keys or when disabled.
    auto* track = RealTrack(17, {{0, {1, 0}}}, 1);
    float area = 0.0f;
    EXPECT_FALSE(SequenceParameterTrack_IntegrateChannel(track, 0, 0.0f, 1.0f, &area));
    *track->AddChannelPoint(0) = {0, 1};
    EXPECT_FALSE(SequenceParameterTrack_IntegrateChannel(track, 0, 0.0f, 1.0f, nullptr));
    EXPECT_FALSE(SequenceParameterTrack_IntegrateChannel(track, 1, 0.0f, 1.0f, &area));
    track->SetTag(new TagDisable());
    EXPECT_FALSE(SequenceParameterTrack_IntegrateChannel(track, 0, 0.0f, 1.0f, &area));
    auto* keyless = new CSequenceRealTrack();
    *keyless->AddChannelPoint(0) = {0, 1};
    EXPECT_FALSE(SequenceParameterTrack_IntegrateChannel(keyless, 0, 0.0f, 1.0f, &area));
}

TEST_F(TrackKinds, SpriteFramesTracksGiveTheFrameBetweenKeysOrAcrossTheLastKey)
{
    struct Key {
        float at, length;
        int32_t frame;
        uint8_t stretch;
    };
    const struct {
        std::vector<Key> keys;
        float t, frame;
    } cases[] = {
        {{{0, 4, 3, 0}, {4, 1, 7, 0}}, 2.0f, 5.0f},
        {{{0, 0, 3, 1}}, 0.5f, 3.5f},
        {{{0, 2, 3, 0}}, 1.0f, 3.5f},
        {{{0, 1, 3, 0}}, 2.0f, -1.0f},
        {{{5, 1, 3, 0}}, 1.0f, -1.0f},
        {{}, 0.0f, -1.0f},
    };
    for (const auto& c : cases) {
        auto* track = new CSequenceSpriteFramesTrack();
        for (const Key& k : c.keys)
            AddKey<CSpriteFramesTrackKey>(
                track, k.at, k.length, 1, [&k](CSpriteFramesTrackKey* key, int32_t) { key->m_imageIndex = k.frame; },
                k.stretch);
        EXPECT_FLOAT_EQ(track->GetFrameAtTime(c.t), c.frame) << c.t;
    }
}

// The instance's transform rebuilt from what the track gave it is the world
// matrix; a mirrored matrix is taken apart with the y scale flipped when its
// angle is the node's own rotation, else with the x scale flipped and the
// angle turned by -180 degrees.
TEST_F(TrackKinds, InstanceTracksTakeTheirWorldMatrixApart)
{
    std::vector<CInstance*> driven;
    CSequenceInstanceTrack* track = InstanceTrack({{0.0f, 80.0f}}, &driven);
    TrackEvalValues& node = NodeFor(track);
    node.setMask = (uint64_t{1} << 8) | (uint64_t{1} << 14) | (uint64_t{1} << 15);
    const struct {
        float xScale, yScale, angle, nodeRotation;
        bool xFlipped;
    } cases[] = {
        {2.0f, 3.0f, 30.0f, 0.0f, false},
        {1.0f, -1.0f, 0.0f, 0.0f, false},
        {-1.0f, 1.0f, 30.0f, 0.0f, true},
        {1.0f, -2.0f, 30.0f, 30.0f, false},
    };
    for (const auto& c : cases) {
        float world[16];
        Matrix_Identity(world);
        SequenceTrack_BuildTransform(world, 5.0f, 7.0f, c.xScale, c.yScale, c.angle, 0.0f, 0.0f);
        node.rotation = c.nodeRotation;
        SequenceInstanceTrack_Evaluate(&m_played.element, m_sequence, m_played.instance, &node, world, track, 10.0f);
        const CInstance* live = driven[0];
        EXPECT_EQ(node.instanceId, live->i_id);
        EXPECT_EQ(live->i_imagescalex < 0.0f, c.xFlipped) << c.xScale;
        EXPECT_EQ(live->i_imagescaley < 0.0f, !c.xFlipped && c.xScale * c.yScale < 0.0f) << c.xScale;
        float rebuilt[16];
        Matrix_Identity(rebuilt);
        SequenceTrack_BuildTransform(rebuilt, live->i_x, live->i_y, live->i_imagescalex, live->i_imagescaley,
                                     live->i_imageangle, 0.0f, 0.0f);
        for (int32_t i : {0, 1, 4, 5, 12, 13}) EXPECT_NEAR(rebuilt[i], world[i], 1e-4f) << c.xScale << " " << i;
    }
}

TEST_F(TrackKinds, InstanceColoursWrapInTheBlendColour)
{
    std::vector<CInstance*> driven;
    CSequenceInstanceTrack* track = InstanceTrack({{0.0f, 80.0f}}, &driven);
    TrackEvalValues& node = NodeFor(track);
    node.setMask = uint64_t{1} << 10;
    const float multiply[4] = {1.2f, 0.5f, 1.0f, 0.5f};
    std::copy(std::begin(multiply), std::end(multiply), node.colorMultiply);
    float world[16];
    Matrix_Identity(world);
    SequenceInstanceTrack_Evaluate(&m_played.element, m_sequence, m_played.instance, &node, world, track, 0.0f);
    // 1.2 x 255 = 306, whose low 8 bits are 50; 0.5 x 255 truncates to 127.
    EXPECT_EQ(driven[0]->i_imageblend, 50u | (127u << 8) | (255u << 16));
    EXPECT_FLOAT_EQ(driven[0]->i_imagealpha, 0.5f);

    // The element's colour scales each component.
    m_played.element.image_blend = 0x0000ff;
    m_played.element.image_alpha = 0.5f;
    node.setMask = 0;
    node.colorMultiply[0] = 1.0f;
    SequenceInstanceTrack_Evaluate(&m_played.element, m_sequence, m_played.instance, &node, world, track, 0.0f);
    EXPECT_EQ(driven[0]->i_imageblend, 255u);
    EXPECT_FLOAT_EQ(driven[0]->i_imagealpha, 0.25f);

    // Components game code wrote that are no numbers or beyond the integers.
    m_played.element.image_blend = 0xffffff;
    const float written[3] = {std::numeric_limits<float>::quiet_NaN(), 1e30f, -0.5f};
    std::copy(std::begin(written), std::end(written), node.colorMultiply);
    node.setMask = uint64_t{1} << 10;
    SequenceInstanceTrack_Evaluate(&m_played.element, m_sequence, m_played.instance, &node, world, track, 0.0f);
    // -0.5 x 255 truncates to -127, whose low 8 bits are 129.
    EXPECT_EQ(driven[0]->i_imageblend, 129u << 16);
}

// An animated image speed moves an instance whose sprite's frames are its own
// sequence through that sequence's keys, at the ratio of the two speeds
// (60 against 30: twice the image time); an animated index wins.
TEST_F(TrackKinds, ImageSpeedStepsASpritesOwnSequenceAtTheRatioOfTheSpeeds)
{
    CSequence* own = MakeSequence(8.0f, SEQUENCE_LOOP, 60.0f);
    auto* frames = new CSequenceSpriteFramesTrack();
    for (const auto& [at, frame] : {std::pair{0.0f, 3}, std::pair{4.0f, 7}})
        AddKey<CSpriteFramesTrackKey>(frames, at, 4.0f, 1, [frame](CSpriteFramesTrackKey* key, int32_t) { key->m_imageIndex = frame; });
    SetTracks(own, {frames});
    auto* sprite = new CSprite();
    sprite->frameCount = 8;
    sprite->sequence = own;
    const int32_t index = Sprite_Add(sprite);
    std::vector<CInstance*> driven;
    CSequenceInstanceTrack* track = InstanceTrack({{0.0f, 80.0f}}, &driven);
    driven[0]->i_spriteindex = index;
    TrackEvalValues& node = NodeFor(track);
    node.setMask = uint64_t{1} << 17;
    node.imageIndex = 5.0f;
    float world[16];
    Matrix_Identity(world);
    const struct {
        float imageTime;
        bool indexAnimated;
        float frame;
    } cases[] = {{1.0f, false, 3.0f}, {3.0f, false, 7.0f}, {5.0f, false, 3.0f}, {3.0f, true, 5.0f},
                 {-2.0f, false, 5.0f}};  // a negative image time leaves the frame alone
    for (const auto& c : cases) {
        node.imageTime = c.imageTime;
        node.setMask = (uint64_t{1} << 17) | (c.indexAnimated ? uint64_t{1} << 18 : 0);
        SequenceInstanceTrack_Evaluate(&m_played.element, m_sequence, m_played.instance, &node, world, track, 0.0f);
        EXPECT_EQ(driven[0]->i_imageindex, c.frame) << c.imageTime;
    }
    // The sprite does not own the sequence of the table.
    sprite->sequence = nullptr;
    Sprite_FreeAll();
}

// An instance whose sprite's frames are its own sequence steps its head by
// its image speed at the sequence's rate, its frame following the keys, the
// head wrapping by the sequence's mode.
TEST_F(TrackKinds, InstancesOfSequenceSpritesStepThroughTheSpritesSequence)
{
    Sequence_InstallLayerHooks();
    SetGameSpeed(60.0);
    CSequence* own = MakeSequence(8.0f, SEQUENCE_LOOP, 120.0f);  // 2 frames a step
    auto* frames = new CSequenceSpriteFramesTrack();
    for (const auto& [at, frame] : {std::pair{0.0f, 3}, std::pair{4.0f, 7}})
        AddKey<CSpriteFramesTrackKey>(frames, at, 4.0f, 1, [frame](CSpriteFramesTrackKey* key, int32_t) { key->m_imageIndex = frame; });
    SetTracks(own, {frames});
    auto* sprite = new CSprite();
    sprite->frameCount = 8;
    sprite->sequence = own;
    CInstance* live = Make(0, 0.0f);
    live->i_spriteindex = Sprite_Add(sprite);
    live->i_imageindex = 3.0f;
    std::vector<float> heads;
    std::vector<float> indexes;
    SpriteAnimationWalk walk;
    for (int32_t step = 0; step < 5; ++step) {
        Run_UpdateSpriteAnimation(live, &walk);
        heads.push_back(live->i_sequencePos);
        indexes.push_back(live->i_imageindex);
    }
    EXPECT_EQ(heads, (std::vector<float>{2, 4, 6, 0, 2}));
    EXPECT_EQ(indexes, (std::vector<float>{5, 7, 7.5f, 3, 5}));
    // Half the image speed, half the step.
    live->i_imagespeed = 0.5f;
    Run_UpdateSpriteAnimation(live, &walk);
    EXPECT_EQ(live->i_sequencePos, 3.0f);
    sprite->sequence = nullptr;
    g_InstanceSequenceAnimation = nullptr;
    g_SpriteSequenceFirstKey = nullptr;
    Sprite_FreeAll();
}

// A change to a sequence sprite from a frame it does not have puts the head on
// the first key of the sprite's frames track; a frame it has keeps the head.
TEST_F(TrackKinds, ChangingToASequenceSpritePastItsFramesStartsTheHeadAtItsFirstKey)
{
    Sequence_InstallLayerHooks();
    CSequence* own = MakeSequence(8.0f, SEQUENCE_LOOP, 60.0f);
    auto* frames = new CSequenceSpriteFramesTrack();
    for (const auto& [at, frame] : {std::pair{2.5f, 1}, std::pair{5.0f, 0}})
        AddKey<CSpriteFramesTrackKey>(frames, at, 2.5f, 1, [frame](CSpriteFramesTrackKey* key, int32_t) { key->m_imageIndex = frame; });
    SetTracks(own, {frames});
    auto* sequenced = new CSprite();
    sequenced->frameCount = 2;
    sequenced->sequence = own;
    const int32_t index = Sprite_Add(sequenced);
    const struct {
        float imageIndex;
        float head;
        float imageAfter;
    } cases[] = {{5.0f, 2.5f, 0.0f}, {2.0f, 2.5f, 0.0f}, {1.5f, 7.0f, 1.5f}};
    for (const auto& c : cases) {
        CInstance* live = Make(0, 0.0f);
        live->i_imageindex = c.imageIndex;
        live->i_sequencePos = 7.0f;
        Instance_SetSpriteIndex(live, index);
        EXPECT_EQ(live->i_sequencePos, c.head) << c.imageIndex;
        EXPECT_EQ(live->i_imageindex, c.imageAfter) << c.imageIndex;
    }
    sequenced->sequence = nullptr;
    g_InstanceSequenceAnimation = nullptr;
    g_SpriteSequenceFirstKey = nullptr;
    Sprite_FreeAll();
}

// Keys at 0 and 30, 30 long each, in a sequence 80 long: the key under the
// head shows its instance and hides the other's; past both, both hide.
TEST_F(TrackKinds, OnlyTheInstanceOfTheKeyUnderTheHeadIsShown)
{
    std::vector<CInstance*> driven;
    CSequenceInstanceTrack* track = InstanceTrack({{0.0f, 30.0f}, {30.0f, 30.0f}}, &driven);
    TrackEvalValues& node = NodeFor(track);
    float world[16];
    Matrix_Identity(world);
    const struct {
        float head;
        bool first, second;
    } cases[] = {{40.0f, false, true}, {10.0f, true, false}, {65.0f, false, false}};
    for (const auto& c : cases) {
        SequenceInstanceTrack_Evaluate(&m_played.element, m_sequence, m_played.instance, &node, world, track, c.head);
        EXPECT_EQ((driven[0]->m_Instflags & INSTANCE_VISIBLE) != 0, c.first) << c.head;
        EXPECT_EQ((driven[1]->m_Instflags & INSTANCE_VISIBLE) != 0, c.second) << c.head;
        EXPECT_EQ(node.instanceId, c.first ? driven[0]->i_id : c.second ? driven[1]->i_id : -4) << c.head;
        for (CInstance* live : driven) {
            EXPECT_EQ(live->m_pSequenceInstance, m_played.instance);
            EXPECT_NE(live->m_Instflags & INSTANCE_SEQUENCE_CONTROLLED, 0u);
        }
    }
}

// A looping sequence whose particle track holds a system with a burst
// emitter fires the burst again every time the head wraps, and only then.
TEST_F(TrackKinds, ALoopingParticleTrackBurstsAgainOnEveryWrap)
{
    Runner_InstallSequenceHooks();
    SetGameSpeed(60.0);
    CSequence* sequence = MakeSequence(10.0f, SEQUENCE_LOOP, 120.0f);  // 2 frames a step
    auto* track = new CSequenceParticleTrack();
    AddKey<CParticleTrackKey>(track, 0.0f, 10.0f, 1, [](CParticleTrackKey* key, int32_t) { key->m_particleSystemIndex = 0; });
    SetTracks(sequence, {track});
    const int32_t system = ParticleSystem_Create(-1, true, nullptr);
    ParticleSystem_SetAutoUpdate(system, false);
    const int32_t emitter = ParticleEmitter_Create(system);
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 1000, 1000);
    CParticleEmitter* record = ParticleEmitter_Get(system, emitter);
    record->mode = 1;
    record->number = 4.0f;
    record->particleType = type;
    Played played(sequence, 5.0f);
    played.instance->m_pParticleSystemMap->Insert(track->m_id, system);

    std::vector<int32_t> counts;
    for (int32_t step = 0; step < 8; ++step) {
        played.Step();
        counts.push_back(ParticleSystem_CountParticles(system));
    }
    // Heads 7, 9, 1 (wrapped), 3, 5, 7, 9, 1 (wrapped).
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 4, 4, 4, 4, 4, 8}));
    ParticleSystem_Destroy(system);
}

TEST_F(TrackKinds, TextTracksSwitchTheirEffectsOnFromThePresentParameters)
{
    auto* track = new CSequenceTextTrack();
    AddKey<CTextTrackKey>(track, 0.0f, 10.0f, 1, [](CTextTrackKey* key, int32_t) { key->SetText("hello"); });
    TrackEvalValues& node = NodeFor(track);
    TextEffectRecord& effects = *node.textEffects;
    const auto bit = [](int32_t p) { return uint64_t{1} << p; };
    const struct {
        uint64_t set;
        float thickness, outline, offsetX;
        uint8_t on, glow, outlined, shadow;
    } cases[] = {
        {0, 1, 1, 1, 0, 0, 0, 0},
        {bit(24), 2, 0, 0, 1, 0, 0, 0},
        {bit(24), 0, 0, 0, 0, 0, 0, 0},
        {bit(29), 0, 1, 0, 1, 0, 1, 0},
        {bit(32), 0, 0, 3, 1, 0, 0, 1},
        // A colour alone switches nothing on.
        {bit(30), 0, 1, 0, 0, 0, 0, 0},
        {bit(26), 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        node.setMask = c.set;
        effects.thickness = c.thickness;
        effects.outlineDist = c.outline;
        effects.shadowOffsetX = c.offsetX;
        effects.glowStart = 0.0f;
        effects.effects = 7;
        SequenceTextTrack_Evaluate(&node, track, 5.0f, 80.0f);
        EXPECT_EQ(effects.effects, c.on) << c.set;
        if (c.set != 0) {
            EXPECT_EQ(effects.glow, c.glow) << c.set;
            EXPECT_EQ(effects.outline, c.outlined) << c.set;
            EXPECT_EQ(effects.dropShadow, c.shadow) << c.set;
        }
    }
    // No key under the head: the record stays as it is.
    effects.effects = 7;
    SequenceTextTrack_Evaluate(&node, track, 20.0f, 80.0f);
    EXPECT_EQ(effects.effects, 7);
}

TEST_F(TrackKinds, GraphicTracksTakeTheirSpriteAndItsOriginUnlessGameCodeSetIt)
{
    auto* sprite = new CSprite();
    sprite->frameCount = 1;
    sprite->xOrigin = 16;
    sprite->yOrigin = 8;
    const int32_t index = Sprite_Add(sprite);
    auto* track = new CSequenceGraphicTrack();
    AddKey<CGraphicTrackKey>(track, 0.0f, 10.0f, 1, [index](CGraphicTrackKey* key, int32_t) { key->m_spriteIndex = index; });
    TrackEvalValues& node = NodeFor(track);
    const struct {
        uint8_t flags;
        float head;
        int32_t sprite;
        float x, y;
    } cases[] = {{0, 5, index, 16, 8}, {1, 5, index, 0, 8}, {3, 5, index, 0, 0}, {0, 20, -1, 0, 0}};
    for (const auto& c : cases) {
        node.originFlags = c.flags;
        node.xorigin = node.yorigin = 0.0f;
        SequenceGraphicTrack_Evaluate(&node, m_played.instance, track, 60.0f, 1.0f, c.head, c.head, 80.0f);
        EXPECT_EQ(node.spriteIndex, c.sprite) << c.head;
        EXPECT_EQ(node.xorigin, c.x) << static_cast<int>(c.flags);
        EXPECT_EQ(node.yorigin, c.y) << static_cast<int>(c.flags);
    }
    Sprite_FreeAll();
}

}  // namespace sequence_track_kinds_test
