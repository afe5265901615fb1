#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "runner/instance/collision/collision_tree_rtree.h"

namespace collision_tree_rtree_test {

// The tree never looks inside its entries: distinct addresses stand for instances.
struct alignas(16) FakeInstance {
    char unused;
};

CInstance* Entry(FakeInstance* fakes, int32_t index) { return reinterpret_cast<CInstance*>(&fakes[index]); }

bool Collect(CInstance* instance, void* found)
{
    static_cast<std::set<CInstance*>*>(found)->insert(instance);
    return true;
}

std::set<CInstance*> SearchAll(const RTree& tree, const RTreeBox& box)
{
    std::set<CInstance*> found;
    tree.Search(box, Collect, &found);
    return found;
}

bool Contains(const RTreeBox& outer, const RTreeBox& inner)
{
    return outer.minX <= inner.minX && outer.minY <= inner.minY && outer.maxX >= inner.maxX && outer.maxY >= inner.maxY;
}

// Fill limits, levels, and boxes that are exactly their subtrees' covers; collects the entries.
void CheckNode(const RTreeNode* node, bool isRoot, std::vector<CInstance*>* entries)
{
    ASSERT_LE(node->count, RTREE_MAX_BRANCHES);
    if (!isRoot) {
        ASSERT_GE(node->count, RTREE_MIN_BRANCHES);
    }
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeBranch& branch = node->branches[i];
        if (node->level == 0) {
            entries->push_back(branch.instance);
            continue;
        }
        ASSERT_EQ(branch.child->level, node->level - 1);
        const RTreeBox cover = RTree::NodeCover(branch.child);
        ASSERT_TRUE(Contains(branch.box, cover) && Contains(cover, branch.box));
        CheckNode(branch.child, false, entries);
    }
}

std::vector<CInstance*> CheckTree(const RTree& tree)
{
    std::vector<CInstance*> entries;
    CheckNode(tree.Root(), true, &entries);
    return entries;
}

std::vector<CInstance*> LeafEntries(const RTreeNode* leaf)
{
    std::vector<CInstance*> entries;
    for (int32_t i = 0; i < leaf->count; ++i) entries.push_back(leaf->branches[i].instance);
    return entries;
}

// Unit boxes in a row at x = 0, 10, ..., 60.
RTreeBox RowBox(int32_t i)
{
    const float x = static_cast<float>(10 * i);
    return {x, 0.0f, x + 1.0f, 1.0f};
}

TEST(RTree, TheSeventhEntryOfAFullLeafSplitsItQuadratically)
{
    FakeInstance fakes[7];
    RTree tree(1024);
    for (int32_t i = 0; i < 6; ++i) tree.Insert(RowBox(i), Entry(fakes, i));
    EXPECT_EQ(tree.Root()->level, 0);
    EXPECT_EQ(tree.Root()->count, 6);

    tree.Insert(RowBox(6), Entry(fakes, 6));
    const RTreeNode* root = tree.Root();
    ASSERT_EQ(root->level, 1);
    ASSERT_EQ(root->count, 2);
    // The two ends seed the groups; the middle goes to the first group, which
    // the old node keeps, in buffer order.
    const std::vector<CInstance*> first = {Entry(fakes, 0), Entry(fakes, 1), Entry(fakes, 2), Entry(fakes, 3)};
    const std::vector<CInstance*> second = {Entry(fakes, 4), Entry(fakes, 5), Entry(fakes, 6)};
    EXPECT_EQ(LeafEntries(root->branches[0].child), first);
    EXPECT_EQ(LeafEntries(root->branches[1].child), second);
    const RTreeBox firstCover = {0.0f, 0.0f, 31.0f, 1.0f};
    const RTreeBox secondCover = {40.0f, 0.0f, 61.0f, 1.0f};
    EXPECT_TRUE(Contains(root->branches[0].box, firstCover) && Contains(firstCover, root->branches[0].box));
    EXPECT_TRUE(Contains(root->branches[1].box, secondCover) && Contains(secondCover, root->branches[1].box));
}

TEST(RTree, AnUnderfullLeafIsDissolvedAndARootWithOneChildGivesWay)
{
    FakeInstance fakes[7];
    RTree tree(1024);
    for (int32_t i = 0; i < 7; ++i) tree.Insert(RowBox(i), Entry(fakes, i));
    ASSERT_EQ(tree.Root()->level, 1);

    EXPECT_FALSE(tree.Remove(RowBox(4), Entry(fakes, 4)));
    EXPECT_EQ(tree.Root()->level, 1);
    // The second leaf is left with one entry: it goes back in through the
    // first leaf, and the root, left with one child, is replaced by it.
    EXPECT_FALSE(tree.Remove(RowBox(5), Entry(fakes, 5)));
    ASSERT_EQ(tree.Root()->level, 0);
    std::vector<CInstance*> entries = CheckTree(tree);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<CInstance*>{Entry(fakes, 0), Entry(fakes, 1), Entry(fakes, 2), Entry(fakes, 3),
                                                Entry(fakes, 6)}));
}

TEST(RTree, RemoveFindsAnEntryOnlyUnderItsBoxAndReportsWhatItDidNotFind)
{
    FakeInstance fakes[20];
    RTree tree(1024);
    tree.Insert({0.0f, 0.0f, 10.0f, 10.0f}, Entry(fakes, 0));
    for (int32_t i = 1; i < 20; ++i) tree.Insert(RowBox(i), Entry(fakes, i));
    EXPECT_TRUE(tree.Remove({100.0f, 100.0f, 110.0f, 110.0f}, Entry(fakes, 0)));  // nowhere near its box
    EXPECT_EQ(SearchAll(tree, {0.0f, 0.0f, 10.0f, 10.0f}).count(Entry(fakes, 0)), 1u);
    // The cover of the whole tree is under every box.
    EXPECT_FALSE(tree.Remove(tree.Cover(), Entry(fakes, 0)));
    EXPECT_TRUE(tree.Remove(tree.Cover(), Entry(fakes, 0)));
}

TEST(RTree, TouchingBoxesOverlapAndAFalseFromTheCallbackEndsTheSearch)
{
    FakeInstance fakes[3];
    RTree tree(1024);
    tree.Insert({0.0f, 0.0f, 10.0f, 10.0f}, Entry(fakes, 0));
    tree.Insert({10.0f, 0.0f, 20.0f, 10.0f}, Entry(fakes, 1));
    tree.Insert({0.0f, 10.0f, 10.0f, 20.0f}, Entry(fakes, 2));
    EXPECT_EQ(SearchAll(tree, {10.0f, 10.0f, 10.0f, 10.0f}).size(), 3u);  // the shared corner
    EXPECT_EQ(SearchAll(tree, {10.5f, 10.5f, 30.0f, 30.0f}).size(), 0u);

    int32_t calls = 0;
    const int32_t found = tree.Search(
        {0.0f, 0.0f, 20.0f, 20.0f},
        [](CInstance*, void* count) {
            ++*static_cast<int32_t*>(count);
            return false;
        },
        &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(found, 1);
}

TEST(RTree, LineHitsBoxWithTheRightAndBottomEdgesWidenedByOne)
{
    const RTreeBox box = {10.0f, 10.0f, 20.0f, 20.0f};
    struct Case {
        float x1, y1, x2, y2;
        bool hits;
    };
    const Case cases[] = {
        {0, 15, 30, 15, true},      // straight through
        {30, 15, 0, 15, true},      // the same, drawn the other way
        {0, 15, 10, 15, true},      // ends on the left edge
        {0, 15, 9, 15, false},      // ends before it
        {20.5f, 15, 30, 15, true},  // starts inside the widened right edge
        {21, 15, 30, 15, false},    // starts beyond it
        {0, 20.5f, 30, 20.5f, true}, {0, 21, 30, 21, false},
        {0, 9, 30, 9, false},        {15, 15, 15, 15, true},  // a point inside
        {15, 0, 15, 30, true},                                // vertical through
        {20.5f, 0, 20.5f, 30, true},                          // vertical inside the widened edge: nothing to clip
        {0, 0, 40, 40, true},                                 // the diagonal
        {0, 30, 30, 0, true},                                 // the other diagonal
        {15, 30, 30, 15, false},                              // passes below-right of the corner
        {0, 12, 12, 0, false},                                // passes above-left of the corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line_HitsBox(RTreeLine_Between(c.x1, c.y1, c.x2, c.y2), box), c.hits)
            << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
    }
}

// Inserts, moves (remove under the old box, insert the new one), removals,
// and removals under a stale box that fall back to the whole tree's cover;
// every so often the tree's structure is checked and searches by box and by
// line are compared with a scan of every entry.
TEST(RTree, AgreesWithADirectScanThroughInsertsMovesAndRemovals)
{
    constexpr int32_t kSlots = 400;
    constexpr int32_t kSteps = 6000;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        auto coordinate = [&](int32_t limit) { return static_cast<float>(random() % static_cast<uint32_t>(limit)); };
        auto randomBox = [&] {
            const float x = coordinate(1000);
            const float y = coordinate(1000);
            return RTreeBox{x, y, x + coordinate(60), y + coordinate(60)};
        };

        std::vector<FakeInstance> fakes(kSlots);
        std::vector<bool> present(kSlots, false);
        std::vector<RTreeBox> boxes(kSlots);
        RTree tree(16);  // small blocks, so the pool grows and recycles
        int32_t count = 0;

        for (int32_t step = 0; step < kSteps; ++step) {
            const int32_t slot = static_cast<int32_t>(random() % kSlots);
            CInstance* instance = Entry(fakes.data(), slot);
            const uint32_t action = random() % 10;
            if (!present[slot]) {
                boxes[slot] = randomBox();
                tree.Insert(boxes[slot], instance);
                present[slot] = true;
                ++count;
            } else if (action < 5) {
                ASSERT_FALSE(tree.Remove(boxes[slot], instance));
                boxes[slot] = randomBox();
                tree.Insert(boxes[slot], instance);
            } else if (action < 8) {
                ASSERT_FALSE(tree.Remove(boxes[slot], instance));
                present[slot] = false;
                --count;
            } else {
                if (tree.Remove(randomBox(), instance)) {
                    ASSERT_FALSE(tree.Remove(tree.Cover(), instance));
                }
                present[slot] = false;
                --count;
            }

            if (step % 50 != 0) continue;
            ASSERT_EQ(static_cast<int32_t>(CheckTree(tree).size()), count) << "seed " << seed << ", step " << step;
            const RTreeBox query = randomBox();
            const RTreeLine line =
                RTreeLine_Between(coordinate(1000), coordinate(1000), coordinate(1000), coordinate(1000));
            std::set<CInstance*> byBox;
            std::set<CInstance*> byLine;
            for (int32_t i = 0; i < kSlots; ++i) {
                if (!present[i]) continue;
                if (RTreeBox_Overlaps(query, boxes[i])) byBox.insert(Entry(fakes.data(), i));
                if (Line_HitsBox(line, boxes[i])) byLine.insert(Entry(fakes.data(), i));
            }
            ASSERT_EQ(SearchAll(tree, query), byBox) << "seed " << seed << ", step " << step;
            std::set<CInstance*> found;
            int32_t hits = 0;
            tree.SearchLine(line, &hits, Collect, &found);
            ASSERT_EQ(found, byLine) << "seed " << seed << ", step " << step;
            ASSERT_EQ(hits, static_cast<int32_t>(byLine.size()));
        }
    }
}

}  // namespace collision_tree_rtree_test
