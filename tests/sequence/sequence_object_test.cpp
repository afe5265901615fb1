// The sequence object model: change numbers through keys, keyframes, stores
// and curves; track links and their chains; the order of track lists; what
// the collector keeps through a track list; and what a freed track gives up.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "runner/core/memory/memory_manager.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace sequence_object_test {

class SequenceObjects : public test_support::RunnerTest {};

// A keyframe at `at` holding one key on channel 0.
template <typename Key>
CKeyframeBase* AddKey(CKeyFrameStoreBase* store, float at, Key* key)
{
    KeyChannelMap* channels = KeyChannelMap_Create();
    channels->Insert(0, key);
    EXPECT_TRUE(store->AddKeyframe(at, 0.0f, 0, 0, channels));
    for (int32_t i = 0; i < store->m_count; ++i)
        if (store->m_pKeyframes[i]->m_key == at) return store->m_pKeyframes[i];
    return nullptr;
}

TEST_F(SequenceObjects, ANewObjectIsDirtySinceEveryEarlierCounterValue)
{
    const int32_t before = g_SequenceChangeCounter;
    CCurvePoint* point = new CCurvePoint();
    EXPECT_EQ(g_SequenceChangeCounter, before + 1);
    for (int32_t n : {before - 1, before - 1000, INT32_MIN}) EXPECT_TRUE(point->IsDirtySince(n)) << n;
    EXPECT_FALSE(point->IsDirtySince(before));
    EXPECT_EQ(point->MarkDirty(), before + 2);
    EXPECT_TRUE(point->IsDirtySince(before));
}

TEST_F(SequenceObjects, AKeyChangeReachesItsKeyframeAndStore)
{
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    auto* key = new CGraphicTrackKey();
    CKeyframeBase* keyframe = AddKey(store, 0.0f, key);
    const int32_t keyframeOld = keyframe->m_changeNumber;
    const int32_t storeOld = store->m_changeNumber;
    EXPECT_FALSE(store->IsDirtySince(storeOld));

    key->MarkDirty();
    EXPECT_TRUE(keyframe->IsDirtySince(keyframeOld));
    EXPECT_TRUE(store->IsDirtySince(storeOld));
    EXPECT_EQ(keyframe->m_changeNumber, key->m_changeNumber);
    EXPECT_EQ(store->m_changeNumber, key->m_changeNumber);
}

// Real and audio-effect keyframes follow the curves their keys name; a
// colour keyframe follows its keys like the others.
TEST_F(SequenceObjects, ACurveKeyframeTurnsDirtyThroughItsCurveNotItsKey)
{
    CAnimCurve* curve = AnimCurve_Create(&g_AnimCurveTable);

    auto* realStore = new CKeyFrameStore<CRealTrackKey>();
    auto* realKey = new CRealTrackKey();
    realKey->m_curveIndex = curve->m_index;
    CKeyframeBase* real = AddKey(realStore, 0.0f, realKey);

    auto* colourStore = new CKeyFrameStore<CColorTrackKey>();
    auto* colourKey = new CColorTrackKey();
    colourKey->m_curveIndex = curve->m_index;
    CKeyframeBase* colour = AddKey(colourStore, 0.0f, colourKey);

    const int32_t realOld = real->m_changeNumber;
    const int32_t colourOld = colour->m_changeNumber;
    realKey->MarkDirty();
    colourKey->MarkDirty();
    EXPECT_FALSE(real->IsDirtySince(realOld));
    EXPECT_TRUE(colour->IsDirtySince(colourOld));

    curve->MarkDirty();
    EXPECT_TRUE(real->IsDirtySince(realOld));
    EXPECT_EQ(real->m_changeNumber, curve->m_changeNumber);

    // A key naming no curve is skipped.
    realKey->m_curveIndex = 99;
    const int32_t settled = real->m_changeNumber;
    curve->MarkDirty();
    EXPECT_FALSE(real->IsDirtySince(settled));
}

TEST_F(SequenceObjects, ALinkToAMissingTrackResolvesOnceTheTrackExists)
{
    CSequenceBaseTrack* linked = SequenceTrack_Create(TRACK_REAL);
    AddKey<CRealTrackKey>(static_cast<CKeyFrameStoreBase*>(linked->GetKeyframeStore()), 0.0f, new CRealTrackKey());
    const int32_t missing = g_NextTrackId + 1;
    linked->SetTag(new TagLink(missing));

    EXPECT_EQ(linked->GetLinkedTrack(), nullptr);
    EXPECT_EQ(linked->ResolveKeyframeStore(), linked->GetKeyframeStore());
    EXPECT_EQ(linked->GetNumKeyframes(), 1);

    SequenceTrack_Create(TRACK_GROUP);
    CSequenceBaseTrack* target = SequenceTrack_Create(TRACK_REAL);
    ASSERT_EQ(target->m_id, missing);
    auto* targetStore = static_cast<CKeyFrameStoreBase*>(target->GetKeyframeStore());
    for (float at : {0.0f, 1.0f, 2.0f}) AddKey<CRealTrackKey>(targetStore, at, new CRealTrackKey());

    EXPECT_EQ(linked->GetLinkedTrack(), target);
    EXPECT_EQ(static_cast<TagLink*>(linked->FindTag(TRACK_TAG_LINK))->m_pTarget, target);
    EXPECT_EQ(linked->ResolveKeyframeStore(), targetStore);
    EXPECT_EQ(linked->GetNumKeyframes(), 3);
}

// Keys of another kind are of another class: a link to such a track is
// still the track's link, but what reads keys through it counts it as none,
// and a chain stops at the last track of its own kind.
TEST_F(SequenceObjects, ALinkToATrackOfAnotherKindLeadsToNoKeys)
{
    const struct {
        int32_t from, to;
    } cases[] = {{TRACK_AUDIO, TRACK_BOOL}, {TRACK_TEXT, TRACK_STRING}, {TRACK_REAL, TRACK_COLOUR},
                 {TRACK_GRAPHIC, TRACK_INSTANCE}, {TRACK_GROUP, TRACK_REAL}};
    for (const auto& c : cases) {
        CSequenceBaseTrack* linked = SequenceTrack_Create(c.from);
        CSequenceBaseTrack* other = SequenceTrack_Create(c.to);
        linked->SetTag(new TagLink(other->m_id));
        EXPECT_EQ(linked->GetLinkedTrack(), other) << c.from << " -> " << c.to;
        EXPECT_EQ(linked->GetLinkedTrackOfItsKind(), nullptr) << c.from << " -> " << c.to;
        EXPECT_EQ(linked->ResolveKeyframeStore(), linked->GetKeyframeStore()) << c.from << " -> " << c.to;
    }
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* colour = SequenceTrack_Create(TRACK_COLOUR);
    a->SetTag(new TagLink(b->m_id));
    b->SetTag(new TagLink(colour->m_id));
    EXPECT_EQ(a->ResolveKeyframeStore(), b->GetKeyframeStore());
}

TEST_F(SequenceObjects, AChainOfLinksResolvesToItsLastTrack)
{
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* c = SequenceTrack_Create(TRACK_REAL);
    a->SetTag(new TagLink(b->m_id));
    b->SetTag(new TagLink(c->m_id));
    EXPECT_EQ(a->ResolveKeyframeStore(), c->GetKeyframeStore());
    EXPECT_EQ(b->ResolveKeyframeStore(), c->GetKeyframeStore());
    // A kind without keys has no store, and neither does a link to one.
    CSequenceBaseTrack* group = SequenceTrack_Create(TRACK_GROUP);
    EXPECT_EQ(group->GetKeyframeStore(), nullptr);
    EXPECT_EQ(group->GetNumKeyframes(), 0);
}

// A chain that comes back on itself would be followed for ever; it counts
// as no link, and the track keeps its own store.
TEST_F(SequenceObjects, ACycleOfLinksCountsAsNoLink)
{
    CSequenceBaseTrack* self = SequenceTrack_Create(TRACK_REAL);
    self->SetTag(new TagLink(self->m_id));
    EXPECT_EQ(self->ResolveKeyframeStore(), self->GetKeyframeStore());

    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* c = SequenceTrack_Create(TRACK_REAL);
    a->SetTag(new TagLink(b->m_id));
    b->SetTag(new TagLink(c->m_id));
    c->SetTag(new TagLink(b->m_id));
    EXPECT_EQ(a->ResolveKeyframeStore(), a->GetKeyframeStore());
    EXPECT_EQ(c->GetNumKeyframes(), 0);
}

TEST_F(SequenceObjects, TracksAddedABCAreListedCBA)
{
    auto* sequence = new CSequence();
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_AUDIO);
    CSequenceBaseTrack* c = SequenceTrack_Create(TRACK_TEXT);
    for (CSequenceBaseTrack* track : {a, b, c}) sequence->AddTrack(track);

    std::string order;
    for (CSequenceBaseTrack* track = sequence->m_pFirstTrack; track != nullptr; track = track->m_pNext)
        order += track == a ? 'A' : track == b ? 'B' : 'C';
    EXPECT_EQ(order, "CBA");
    EXPECT_EQ(sequence->m_pLastTrack, a);
    EXPECT_EQ(a->m_pPrevious, b);
    EXPECT_EQ(c->m_pPrevious, nullptr);
}

TEST_F(SequenceObjects, EveryKindHasItsTypeAndStore)
{
    const struct {
        int32_t type;
        bool keyed;
    } kinds[] = {{1, true},  {2, true},   {3, true},   {4, true},  {5, true},  {6, true},  {7, true},  {8, false},
                 {9, false}, {10, false}, {11, false}, {13, true}, {14, true}, {17, true}, {18, true}, {19, true}};
    for (const auto& kind : kinds) {
        CSequenceBaseTrack* track = SequenceTrack_Create(kind.type);
        ASSERT_NE(track, nullptr) << kind.type;
        EXPECT_EQ(track->m_type, kind.type);
        EXPECT_EQ(track->m_objectKind, OBJECT_KIND_SEQUENCE_TRACK);
        EXPECT_EQ(track->GetKeyframeStore() != nullptr, kind.keyed) << kind.type;
    }
    for (int32_t none : {0, 12, 15, 16, 20}) EXPECT_EQ(SequenceTrack_Create(none), nullptr) << none;
}

// Freeing runs PreFree and then Free; the curve leaves the table once.
TEST_F(SequenceObjects, AFreedTrackGivesUpItsCurvesAndIdOnce)
{
    CAnimCurve* kept = AnimCurve_Create(&g_AnimCurveTable);
    CAnimCurve* owned = AnimCurve_Create(&g_AnimCurveTable);
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_REAL);
    track->AddOwnedCurve(owned);
    const int32_t id = track->m_id;
    const int32_t live = g_AnimCurveTable.count;

    track->PreFree();
    track->Free(false);
    EXPECT_EQ(g_AnimCurveTable.count, live - 1);
    EXPECT_EQ(AnimCurve_Get(&g_AnimCurveTable, owned->m_index), nullptr);
    EXPECT_EQ(AnimCurve_Get(&g_AnimCurveTable, kept->m_index), kept);
    EXPECT_EQ(g_SequenceTrackMap->Find(id), nullptr);
}

// The texts of string, message, moment and text keys are the keys' own:
// replaced ones and the last ones are given back.
TEST_F(SequenceObjects, KeyTextsAreFreedWhenReplacedAndWithTheKey)
{
    const std::string text(4000, 'x');
    const char* texts[] = {text.c_str(), text.c_str()};
    auto cycle = [&] {
        auto* value = new CStringTrackKey();
        value->SetValue(texts[0]);
        value->SetValue(texts[1]);
        auto* messages = new CMessageEventKey();
        messages->SetMessages(texts, 2);
        messages->SetMessages(texts, 1);
        auto* moment = new CMomentEventKey();
        moment->SetEventName(texts[0]);
        moment->SetEventName(texts[1]);
        auto* words = new CTextTrackKey();
        words->SetText(texts[0]);
        words->SetText(texts[1]);
        for (CSequenceBaseClass* key : std::initializer_list<CSequenceBaseClass*>{value, messages, moment, words})
            key->Free(false);
    };
    cycle();  // the registry and pools reach their size
    int64_t before = 0, after = 0, unused = 0;
    MemoryManager::GetTotals(&before, &unused, &unused);
    cycle();
    MemoryManager::GetTotals(&after, &unused, &unused);
    EXPECT_LT(after - before, static_cast<int64_t>(text.size()));
}

class SequenceCollection : public gc_test::World {};

// Marking a track greys the tracks after it in its list, not those before.
TEST_F(SequenceCollection, ARootedTrackKeepsTheTracksAfterItOnly)
{
    auto* sequence = new CSequence();
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* c = SequenceTrack_Create(TRACK_GRAPHIC);
    for (CSequenceBaseTrack* track : {a, b, c}) sequence->AddTrack(track);  // listed C, B, A
    const int32_t freedId = c->m_id;
    GC_AddRoot(b);
    gc_test::Watch after(a), before(c), store(b->GetKeyframeStore());

    Settle();
    EXPECT_TRUE(after.Alive());
    EXPECT_TRUE(store.Alive());
    EXPECT_FALSE(before.Alive());
    EXPECT_EQ(g_SequenceTrackMap->Find(freedId), nullptr);
    EXPECT_NE(g_SequenceTrackMap->Find(a->m_id), nullptr);
    GC_RemoveRoot(b);
}

}  // namespace sequence_object_test
