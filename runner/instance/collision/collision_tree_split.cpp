// The quadratic split of a full R-tree node: the full node's branches and
// the one that did not fit are shared out between the node and a new sibling
// at the same level.
#include "runner/instance/collision/collision_tree_rtree.h"

namespace {

constexpr int32_t kBranchCount = RTREE_MAX_BRANCHES + 1;
constexpr int32_t kGroupLimit = kBranchCount - RTREE_MIN_BRANCHES;

struct Partition {
    RTreeBranch branches[kBranchCount];
    float areas[kBranchCount];
    int32_t group[kBranchCount];  // -1 while unassigned
    RTreeBox cover[2];
    float coverArea[2];
    int32_t count[2];
};

void Classify(Partition* p, int32_t index, int32_t group)
{
    p->group[index] = group;
    p->cover[group] =
        p->count[group] == 0 ? p->branches[index].box : RTreeBox_Combine(p->branches[index].box, p->cover[group]);
    p->coverArea[group] = RTreeBox_Area(p->cover[group]);
    ++p->count[group];
}

// The two branches that would waste the most area together start the groups;
// the first of equal pairs wins.
void PickSeeds(Partition* p, float allArea)
{
    for (int32_t i = 0; i < kBranchCount; ++i) p->areas[i] = RTreeBox_Area(p->branches[i].box);
    float worst = -allArea - 1.0f;
    int32_t seed0 = 0;
    int32_t seed1 = 1;
    for (int32_t i = 0; i < kBranchCount - 1; ++i) {
        for (int32_t j = i + 1; j < kBranchCount; ++j) {
            const float waste =
                RTreeBox_Area(RTreeBox_Combine(p->branches[i].box, p->branches[j].box)) - p->areas[i] - p->areas[j];
            if (waste > worst) {
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }
    }
    Classify(p, seed0, 0);
    Classify(p, seed1, 1);
}

// Each round assigns the branch with the strongest preference for one group;
// on equal preference a later branch wins only for the smaller group.
void DistributeEntries(Partition* p)
{
    while (p->count[0] + p->count[1] < kBranchCount && p->count[0] < kGroupLimit && p->count[1] < kGroupLimit) {
        float biggestDiff = -1.0f;
        int32_t chosen = 0;
        int32_t betterGroup = 0;
        for (int32_t i = 0; i < kBranchCount; ++i) {
            if (p->group[i] != -1) continue;
            const RTreeBox& box = p->branches[i].box;
            const float growth0 = RTreeBox_Area(RTreeBox_Combine(box, p->cover[0])) - p->coverArea[0];
            const float growth1 = RTreeBox_Area(RTreeBox_Combine(box, p->cover[1])) - p->coverArea[1];
            float diff = growth1 - growth0;
            int32_t group = 0;
            if (diff < 0.0f) {
                diff = -diff;
                group = 1;
            }
            if (diff > biggestDiff) {
                biggestDiff = diff;
                chosen = i;
                betterGroup = group;
            } else if (diff == biggestDiff && p->count[group] < p->count[betterGroup]) {
                chosen = i;
                betterGroup = group;
            }
        }
        Classify(p, chosen, betterGroup);
    }
    if (p->count[0] + p->count[1] < kBranchCount) {
        const int32_t rest = p->count[0] >= kGroupLimit ? 1 : 0;
        for (int32_t i = 0; i < kBranchCount; ++i)
            if (p->group[i] == -1) Classify(p, i, rest);
    }
}

}  // namespace

void RTree::SplitNode(RTreeNode* node, const RTreeBranch& extra, RTreeNode** sibling)
{
    Partition p;
    for (int32_t i = 0; i < RTREE_MAX_BRANCHES; ++i) p.branches[i] = node->branches[i];
    p.branches[RTREE_MAX_BRANCHES] = extra;
    RTreeBox all = p.branches[0].box;
    for (int32_t i = 1; i < kBranchCount; ++i) all = RTreeBox_Combine(all, p.branches[i].box);
    for (int32_t i = 0; i < kBranchCount; ++i) p.group[i] = -1;
    p.count[0] = p.count[1] = 0;
    PickSeeds(&p, RTreeBox_Area(all));
    DistributeEntries(&p);

    RTreeNode* other = NewNode();
    other->level = node->level;
    node->count = 0;
    for (int32_t i = 0; i < kBranchCount; ++i) {
        RTreeNode* target = p.group[i] == 0 ? node : other;
        target->branches[target->count++] = p.branches[i];
    }
    *sibling = other;
}
