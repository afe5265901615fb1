// Keyframe stores: sorted insertion, refusal of equal keys, capacity
// doubling, and which keyframes a move of the play head crosses under each
// playback mode.
#include <gtest/gtest.h>

#include <vector>

#include "runner/sequence/keyframe_store.h"
#include "tests/support/runner_fixture.h"

namespace keyframe_store_test {

// Checks the store through its public surface: keys go in with AddKeyframe, then the tests read
// the sorted array, the count and the capacity, or ask GetKeyframeRanges which keys a head move
// crosses. That query answers with two pairs of indices into the sorted array, so the crossing
// results depend on the ordering the first test establishes. The playback cases are rows of one
// table, each run against a store built for it.
class KeyframeStore : public test_support::RunnerTest {};

// The default for stretch lets a row give just the key, as in {10}.
struct KeyAt {
    float key;
    bool stretch = false;
};

// Adds the keys in the order given, so a list may be unsorted but must hold no equal keys. EXPECT
// is used because ASSERT returns without a value, which would not compile here.
CKeyFrameStoreBase* StoreOf(const std::vector<KeyAt>& keys)
{
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    // Length is 0 for each key and there is no channel map: position and stretch alone tell the
    // keys apart.
    for (const KeyAt& at : keys) EXPECT_TRUE(store->AddKeyframe(at.key, 0.0f, at.stretch ? 1 : 0, 0, nullptr));
    return store;
}

TEST_F(KeyframeStore, KeysAreSortedAndAnEqualKeyIsRefused)
{
    CKeyFrameStoreBase* store = StoreOf({{10}, {0}, {5}});
    ASSERT_EQ(store->GetKeyframeCount(), 3);
    EXPECT_EQ(store->m_pKeyframes[0]->m_key, 0.0f);
    EXPECT_EQ(store->m_pKeyframes[1]->m_key, 5.0f);
    EXPECT_EQ(store->m_pKeyframes[2]->m_key, 10.0f);
    const int32_t capacity = store->m_capacity;

    KeyChannelMap* refused = KeyChannelMap_Create();
    // The refused add must leave the map alone, or the delete below would free it twice.
    EXPECT_FALSE(store->AddKeyframe(5.0f, 1.0f, 0, 0, refused));
    EXPECT_EQ(store->GetKeyframeCount(), 3);
    EXPECT_EQ(store->m_capacity, capacity);
    delete refused;  // still the caller's

    EXPECT_TRUE(store->AddKeyframe(7.0f, 0.0f, 0, 1, nullptr));
    // 7 lands between 5 and 10, so the new keyframe is at index 2 and 10 moves up to 3.
    EXPECT_EQ(store->m_pKeyframes[2]->m_disabled, 1);
    EXPECT_EQ(store->m_pKeyframes[2]->m_objectKind, OBJECT_KIND_KEYFRAME);
}

TEST_F(KeyframeStore, CapacityDoublesFromOne)
{
    auto* store = new CKeyFrameStore<CRealTrackKey>();
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {2, 2}, {3, 4}, {5, 8}};
    int32_t added = 0;
    // The counter carries over between rows, so each adds just the missing keys: the third add
    // finds 2 slots full and goes to 4, the fifth goes from 4 to 8.
    for (const auto& [count, capacity] : expected) {
        while (added < count) store->AddKeyframe(static_cast<float>(added++), 0.0f, 0, 0, nullptr);
        EXPECT_EQ(store->m_capacity, capacity) << count;
    }
}

TEST_F(KeyframeStore, AnEmptyStoreCrossesNothing)
{
    CKeyFrameStoreBase* store = StoreOf({});
    // Filled with 7 so that the -1s below can come only from the call, which must write both pairs
    // even when it returns false.
    int32_t first[2] = {7, 7}, last[2] = {7, 7};
    EXPECT_FALSE(store->GetKeyframeRanges(0, 1.0f, 10.0f, 0.0f, 5.0f, 1.0f, first, last, 1, 0));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(first[i], -1);
        EXPECT_EQ(last[i], -1);
    }
}

// One call's arguments and the answer expected from it.
struct Crossing {
    const char* name;
    std::vector<KeyAt> keys;
    int32_t mode;
    float frameTime;
    float length;
    float from;
    float to;
    float direction;
    uint8_t includeEdge;
    uint8_t wrapped;
    // True when either pair is filled; a bounce can leave pair 0 at -1 and fill pair 1.
    bool found;
    // Both ends are inclusive, and first is above last when the head runs backward.
    int32_t first0, last0, first1, last1;
};

TEST_F(KeyframeStore, CrossingsUnderEachPlaybackMode)
{
    // The open high end keeps adjoining moves from crossing a key twice: with keys 0 and 10, the
    // move 0->10 of 20 gives index 0 alone, and 10->20 then gives index 1. At the length no later
    // move would pick the key up, so the edge flag closes the range. Backward from 10 to 5 the
    // start counts: keys 10, 8 and 6 give 3 down to 1.
    const Crossing cases[] = {
        // Play once, forward: the high end is open unless the head reached the length with the edge included.
        {"once 0->10 of 20", {{0}, {10}}, 0, 1.0f, 20.0f, 0.0f, 10.0f, 1.0f, 1, 0, true, 0, 0, -1, -1},
        {"once 10->20 of 20", {{0}, {10}}, 0, 1.0f, 20.0f, 10.0f, 20.0f, 1.0f, 1, 0, true, 1, 1, -1, -1},
        {"once 0->10 of 10", {{0}, {10}}, 0, 1.0f, 10.0f, 0.0f, 10.0f, 1.0f, 1, 0, true, 0, 1, -1, -1},
        {"once 0->10 of 10 no edge", {{0}, {10}}, 0, 1.0f, 10.0f, 0.0f, 10.0f, 1.0f, 0, 0, true, 0, 0, -1, -1},
        {"once 9->10 reaches the end", {{10}}, 0, 1.0f, 10.0f, 9.0f, 10.0f, 1.0f, 1, 0, true, 0, 0, -1, -1},
        {"once 9->10 no edge", {{10}}, 0, 1.0f, 10.0f, 9.0f, 10.0f, 1.0f, 0, 0, false, -1, -1, -1, -1},
        // Backward: the range runs from the highest index down.
        {"once back 10->5", {{2}, {6}, {8}, {10}}, 0, 1.0f, 20.0f, 10.0f, 5.0f, -1.0f, 1, 0, true, 3, 1, -1, -1},
        // Loop wrapping past the end: [58, 60) then [0, 2); with the edge the key at 60 joins range 0.
        {"loop 58->2", {{1}, {59}, {60}}, 1, 1.0f, 60.0f, 58.0f, 2.0f, 1.0f, 0, 1, true, 1, 1, 0, 0},
        {"loop 58->2 edge", {{1}, {59}, {60}}, 1, 1.0f, 60.0f, 58.0f, 2.0f, 1.0f, 1, 1, true, 1, 2, 0, 0},
        {"loop 10->20 no wrap", {{1}, {15}}, 1, 1.0f, 60.0f, 10.0f, 20.0f, 1.0f, 1, 0, true, 1, 1, -1, -1},
        // Ping-pong: a move under 0.99 of a step is a bounce off the start.
        {"pingpong short move", {{0}, {5}}, 2, 1.0f, 10.0f, 0.6f, 0.9f, 1.0f, 1, 0, true, -1, -1, 0, 0},
        {"pingpong full move", {{0}, {5}}, 2, 1.0f, 10.0f, 0.6f, 2.0f, 1.0f, 1, 0, false, -1, -1, -1, -1},
        {"pingpong bounce off end", {{9}}, 2, 1.0f, 10.0f, 9.5f, 8.5f, -1.0f, 0, 1, true, -1, -1, 0, 0},
        // A stretching last key still ends at its own length.
        {"stretched last 50->60", {{0}, {5, true}}, 0, 1.0f, 100.0f, 50.0f, 60.0f, 1.0f, 1, 0, false, -1, -1, -1, -1},
        {"plain last 50->60", {{0}, {5}}, 0, 1.0f, 100.0f, 50.0f, 60.0f, 1.0f, 1, 0, false, -1, -1, -1, -1},
        {"unknown mode", {{0}}, 3, 1.0f, 10.0f, 0.0f, 5.0f, 1.0f, 1, 0, false, -1, -1, -1, -1},
    };
    for (const Crossing& c : cases) {
        CKeyFrameStoreBase* store = StoreOf(c.keys);
        // Left unset, since the call fills all four values even for an unknown mode.
        int32_t first[2], last[2];
        const bool found = store->GetKeyframeRanges(c.mode, c.frameTime, c.length, c.from, c.to, c.direction, first,
                                                    last, c.includeEdge, c.wrapped);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(first[0], c.first0) << c.name;
        EXPECT_EQ(last[0], c.last0) << c.name;
        EXPECT_EQ(first[1], c.first1) << c.name;
        EXPECT_EQ(last[1], c.last1) << c.name;
    }
}

}  // namespace keyframe_store_test
