// The sequence and instance tables, the track map, the path stack with its
// keys, and the shutdown that empties every table.
#include <gtest/gtest.h>

#include <vector>

#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"
#include "tests/support/runner_fixture.h"

namespace sequence_manager_test {

// Checks how the global sequence and instance tables hand out slots, how the path stack and its
// keys behave, how a track map copes with a removal, and what shutdown leaves behind. An object's
// m_index is its slot, so numbering and lookup are checked against each other. The tests work
// straight on shared state such as SequenceManager::s_sequenceLength and g_SequencePath. Expected
// numbers like index 0 or a path count of 5 therefore hold only if a test starts with those tables
// empty.
class SequenceTables : public test_support::RunnerTest {};

TEST_F(SequenceTables, SequencesAreNumberedByTheirSlotAndSlotsAreReused)
{
    std::vector<CSequence*> placed;
    for (int32_t i = 0; i < 3; ++i) placed.push_back(SequenceManager::CreateSequence());
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(placed[i]->m_index, i);
        EXPECT_EQ(SequenceManager::GetSequence(i), placed[i]);
    }
    // The length counts slots, not sequences: 0 to 2 are taken and slot 3 is still empty.
    EXPECT_EQ(SequenceManager::s_sequenceLength, 4);

    SequenceManager::RemoveSequence(placed[1]);
    EXPECT_EQ(SequenceManager::s_sequenceCount, 2);
    // 4 is the first index past the table, -1 lies below it, and 1 is the slot just emptied.
    for (int32_t none : {4, -1, 1}) EXPECT_EQ(SequenceManager::GetSequence(none), nullptr) << none;

    CSequence* again = SequenceManager::CreateSequence();
    // Slots 1 and 3 are both free here; the lower one is taken, so the table need not grow.
    EXPECT_EQ(again->m_index, 1);
    EXPECT_EQ(SequenceManager::s_sequenceLength, 4);

    // Removing what is not in the table leaves it alone.
    SequenceManager::RemoveSequence(placed[1]);
    EXPECT_EQ(SequenceManager::s_sequenceCount, 3);
}

TEST_F(SequenceTables, InstancesHaveATableOfTheirOwn)
{
    CSequenceInstance* first = SequenceManager::AddInstance(new CSequenceInstance());
    CSequenceInstance* second = SequenceManager::AddInstance(new CSequenceInstance());
    EXPECT_EQ(first->m_index, 0);
    EXPECT_EQ(second->m_index, 1);
    // Removal empties slot 0 without moving the second instance, whose index must stay 1.
    SequenceManager::RemoveInstance(first);
    EXPECT_EQ(SequenceManager::GetInstance(0), nullptr);
    EXPECT_EQ(SequenceManager::GetInstance(1), second);
    EXPECT_EQ(SequenceManager::GetInstance(2), nullptr);
}

TEST_F(SequenceTables, ThePathStackGrowsByDoublingAndPopsNoFurtherThanEmpty)
{
    std::vector<CSequence*> objects;
    for (int32_t i = 0; i < 5; ++i) {
        objects.push_back(new CSequence());
        SequencePath_Push(objects.back());
    }
    EXPECT_EQ(g_SequencePath.count, 5);
    // The fifth push no longer fits four slots, so doubling gives 8.
    EXPECT_EQ(g_SequencePath.capacity, 8);

    // A key copies the path; equal paths find one entry of a path-keyed map.
    SequencePathKey key, copy;
    SequencePathKey_FromPath(&key);
    SequencePathKey::Assign(&copy, &key);
    // Assigning a key to itself must not free the entries it is about to copy; the count of 5
    // below would show the loss.
    SequencePathKey::Assign(&copy, &copy);
    EXPECT_EQ(copy.count, 5);
    EXPECT_TRUE(SequencePathKeyTraits::Equal(key, copy));
    SequenceAudioMap map(8);
    map.Insert(key, SequenceAudioEntry{3, 1, -1});
    ASSERT_NE(map.Find(copy), nullptr);
    EXPECT_EQ(map.Find(copy)->voice, 3);

    // Six pops answer five pushes: the last one meets an empty path and must leave the count at 0,
    // not -1.
    for (int32_t i = 0; i < 6; ++i) SequencePath_Pop();
    EXPECT_EQ(g_SequencePath.count, 0);
    SequencePathKey shorter;
    SequencePathKey_FromPath(&shorter);
    EXPECT_EQ(map.Find(shorter), nullptr);
    // The keys are released by hand, and a released key holds a null entries pointer.
    for (SequencePathKey* owned : {&key, &copy, &shorter}) SequencePathKey::Release(owned);
    EXPECT_EQ(copy.entries, nullptr);
}

// Ids that share a home slot sit displaced behind one another; removing the
// first moves the others back, and each is still found.
TEST_F(SequenceTables, RemovingATrackIdKeepsDisplacedIdsFindable)
{
    SequenceTrackMap map(8);
    std::vector<int32_t> colliding;
    // The mask 7 gives the home slot in a table of 8, so it has to match the capacity passed to
    // the map.
    const uint32_t home = SequenceTrackMap::HashOf(0) & 7u;
    for (int32_t id = 0; colliding.size() < 4; ++id)
        if ((SequenceTrackMap::HashOf(id) & 7u) == home) colliding.push_back(id);
    // These track pointers are made-up addresses that are only compared, never followed. Adding
    // the id gives each entry its own value, so a mix-up between slots would show.
    auto* marker = reinterpret_cast<CSequenceBaseTrack*>(0x1000);
    for (int32_t id : colliding) map.Insert(id, marker + id);

    EXPECT_TRUE(map.Delete(colliding[0]));
    EXPECT_EQ(map.Find(colliding[0]), nullptr);
    for (size_t i = 1; i < colliding.size(); ++i) {
        CSequenceBaseTrack** found = map.Find(colliding[i]);
        ASSERT_NE(found, nullptr) << colliding[i];
        EXPECT_EQ(*found, marker + colliding[i]);
    }
}

TEST_F(SequenceTables, ShutdownEmptiesEveryTable)
{
    SequenceManager::CreateSequence();
    SequenceManager::CreateSequence();
    SequenceManager::AddInstance(new CSequenceInstance());
    AnimCurve_Create(&g_AnimCurveTable);

    Sequence_Shutdown();
    // Removing a sequence leaves the length as it was, but shutdown takes the length to 0 as well
    // as the count.
    EXPECT_EQ(SequenceManager::s_sequenceLength, 0);
    EXPECT_EQ(SequenceManager::s_sequenceCount, 0);
    EXPECT_EQ(SequenceManager::s_instanceLength, 0);
    EXPECT_EQ(SequenceManager::s_instanceCount, 0);
    EXPECT_EQ(g_AnimCurveTable.length, 0);
    EXPECT_EQ(g_AnimCurveTable.count, 0);
    EXPECT_EQ(SequenceManager::GetSequence(0), nullptr);
    EXPECT_EQ(AnimCurve_Get(&g_AnimCurveTable, 0), nullptr);
    // Numbering starts again.
    EXPECT_EQ(SequenceManager::CreateSequence()->m_index, 0);
}

}  // namespace sequence_manager_test
