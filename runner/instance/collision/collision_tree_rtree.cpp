// The R-tree's node pool, insertion, removal and searches.
#include "runner/instance/collision/collision_tree_rtree.h"

#include <algorithm>

#include "runner/core/memory/memory_manager.h"

namespace {

// Far deeper than any tree of 2^31 entries gets with two branches per node.
constexpr int32_t kMaxOrphans = 64;

// Fills the gap with the last branch, so the order of branches is not kept and the index now names
// another branch. A loop over the node must not carry on as if nothing had moved.
void DisconnectBranch(RTreeNode* node, int32_t index)
{
    node->branches[index] = node->branches[node->count - 1];
    --node->count;
}

// Sibling boxes may overlap, so several subtrees can be entered for one query. False means the
// callback ended the search and is passed up unchanged, stopping the loops at all levels above.
bool SearchBox(const RTreeNode* node, const RTreeBox& box, RTreeCallback callback, void* context, int32_t* found)
{
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeBranch& branch = node->branches[i];
        if (!RTreeBox_Overlaps(box, branch.box)) continue;
        if (node->level > 0) {
            if (!SearchBox(branch.child, box, callback, context, found)) return false;
        } else {
            // Counted before the callback runs, so the entry that ends the search is included.
            ++*found;
            if (!callback(branch.instance, context)) return false;
        }
    }
    return true;
}

bool SearchAlongLine(const RTreeNode* node, const RTreeLine& line, RTreeCallback callback, void* context, int32_t* hits)
{
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeBranch& branch = node->branches[i];
        if (!Line_HitsBox(line, branch.box)) continue;
        if (node->level > 0) {
            if (!SearchAlongLine(branch.child, line, callback, context, hits)) return false;
        } else {
            ++*hits;
            if (!callback(branch.instance, context)) return false;
        }
    }
    return true;
}

// The branch whose box grows least in area to take the box in; then the
// smaller area; then the lowest index.
int32_t ChooseSubtree(const RTreeBox& box, const RTreeNode* node)
{
    int32_t best = 0;
    float bestGrowth = 0.0f;
    float bestArea = 0.0f;
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeBox& current = node->branches[i].box;
        const float area = RTreeBox_Area(current);
        // A 2 by 2 box that must stretch to 4 by 2 grows by 4, while a 10 by 10 box already
        // holding the new one grows by 0 and wins despite its larger area.
        const float growth = RTreeBox_Area(RTreeBox_Combine(box, current)) - area;
        if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
            best = i;
            bestGrowth = growth;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

float RTreeBox_Area(const RTreeBox& box) { return (box.maxX - box.minX) * (box.maxY - box.minY); }

RTreeBox RTreeBox_Combine(const RTreeBox& a, const RTreeBox& b)
{
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

RTree::RTree(int32_t nodesPerBlock)
{
    // Must be set before NewNode, which sizes the first block by it.
    m_pool.nodesPerBlock = nodesPerBlock;
    m_root = NewNode();
    m_root->level = 0;
}

RTree::~RTree()
{
    // Nodes live inside the blocks, whether in use or on the free list, so none is freed singly.
    // The instances are not owned by the tree.
    for (int32_t i = 0; i < m_pool.blockCount; ++i) MM_Free(m_pool.blocks[i]);
    MM_Free(m_pool.blocks);
}

RTreeNode* RTree::NewNode()
{
    RTreeNode* node = m_pool.freeList;
    if (node != nullptr) {
        m_pool.freeList = node->branches[0].child;
    } else {
        // With 4 nodes per block, the fifth node taken without recycling opens the second block.
        if (m_pool.blockCount == 0 || m_pool.usedInLastBlock == m_pool.nodesPerBlock) {
            // Only the array of block pointers may move; the blocks stay where they are, so
            // pointers to nodes remain valid.
            m_pool.blocks = static_cast<RTreeNode**>(
                MM_ReAlloc(m_pool.blocks, sizeof(RTreeNode*) * static_cast<uint64_t>(m_pool.blockCount + 1)));
            m_pool.blocks[m_pool.blockCount++] =
                static_cast<RTreeNode*>(MM_AllocClear(sizeof(RTreeNode) * static_cast<uint64_t>(m_pool.nodesPerBlock)));
            m_pool.usedInLastBlock = 0;
        }
        node = &m_pool.blocks[m_pool.blockCount - 1][m_pool.usedInLastBlock++];
    }
    // A recycled node still holds old branches, which the zero count hides. The level stays at -1
    // until the caller sets it.
    node->count = 0;
    node->level = -1;
    return node;
}

void RTree::FreeNode(RTreeNode* node)
{
    node->count = 0;
    // The link overwrites the first child pointer, so callers must have taken what they need from
    // the branches before freeing a node.
    node->branches[0].child = m_pool.freeList;
    m_pool.freeList = node;
}

RTreeBox RTree::NodeCover(const RTreeNode* node)
{
    if (node->count == 0) return {0.0f, 0.0f, 0.0f, 0.0f};
    // Starting from the first branch instead of a zero box keeps the origin from being drawn into
    // the cover.
    RTreeBox cover = node->branches[0].box;
    for (int32_t i = 1; i < node->count; ++i) cover = RTreeBox_Combine(cover, node->branches[i].box);
    return cover;
}

bool RTree::AddBranch(const RTreeBranch& branch, RTreeNode* node, RTreeNode** sibling)
{
    if (node->count < RTREE_MAX_BRANCHES) {
        node->branches[node->count++] = branch;
        return false;
    }
    // The node already holds 6 branches, so 7 are shared out between it and the new sibling. The
    // sibling pointer is written in this case alone.
    SplitNode(node, branch, sibling);
    return true;
}

// Adds the branch to a node at the level below this node; true when this
// node was split, with the new sibling in *sibling.
bool RTree::InsertAt(const RTreeBranch& branch, RTreeNode* node, RTreeNode** sibling, int32_t level)
{
    // Level 0 places an instance; a higher level hangs a whole subtree back at its old height. The
    // level must not exceed that of the root, or the descent would miss it.
    if (node->level == level) return AddBranch(branch, node, sibling);
    const int32_t index = ChooseSubtree(branch.box, node);
    RTreeNode* childSibling = nullptr;
    RTreeBranch& chosen = node->branches[index];
    if (!InsertAt(branch, chosen.child, &childSibling, level)) {
        // The child has only gained something, so widening its box by the new one is enough.
        chosen.box = RTreeBox_Combine(branch.box, chosen.box);
        return false;
    }
    // A split moved some of the child's branches away, so its box is computed afresh. This comes
    // before AddBranch, which may split this node and rearrange the branch referred to.
    chosen.box = NodeCover(chosen.child);
    return AddBranch({NodeCover(childSibling), childSibling, nullptr}, node, sibling);
}

void RTree::InsertAtLevel(const RTreeBranch& branch, int32_t level)
{
    RTreeNode* sibling = nullptr;
    if (!InsertAt(branch, m_root, &sibling, level)) return;
    // The root itself was split. Growing the tree at the top keeps all leaves at level 0 and
    // equally deep.
    RTreeNode* root = NewNode();
    root->level = m_root->level + 1;
    root->branches[0] = {NodeCover(m_root), m_root, nullptr};
    root->branches[1] = {NodeCover(sibling), sibling, nullptr};
    root->count = 2;
    m_root = root;
}

void RTree::Insert(const RTreeBox& box, CInstance* instance) { InsertAtLevel({box, nullptr, instance}, 0); }

// True when the entry was not found under the node. Children left with fewer
// than the minimum of branches are cut off and collected as orphans.
bool RTree::RemoveFrom(const RTreeBox& box, CInstance* instance, RTreeNode* node, RTreeNode** orphans,
                       int32_t* orphanCount)
{
    if (node->level == 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->branches[i].instance != instance) continue;
            DisconnectBranch(node, i);
            return false;
        }
        return true;
    }
    for (int32_t i = 0; i < node->count; ++i) {
        RTreeBranch& branch = node->branches[i];
        if (!RTreeBox_Overlaps(box, branch.box)) continue;
        // Boxes of siblings can overlap, so a miss in one child does not rule out the next.
        if (RemoveFrom(box, instance, branch.child, orphans, orphanCount)) continue;
        if (branch.child->count >= RTREE_MIN_BRANCHES) {
            branch.box = NodeCover(branch.child);
        } else {
            // Children are collected as the recursion returns, lowest level first. If a leaf with
            // 2 entries loses one, it is cut off; a parent that had 2 branches is then down to 1
            // and follows it.
            if (*orphanCount < kMaxOrphans) orphans[(*orphanCount)++] = branch.child;
            DisconnectBranch(node, i);
        }
        // Leaving at once matters, since the cut may have moved the last branch into slot i.
        return false;
    }
    return true;
}

bool RTree::Remove(const RTreeBox& box, CInstance* instance)
{
    RTreeNode* orphans[kMaxOrphans];
    int32_t orphanCount = 0;
    // Nothing has been changed when the entry is not found.
    if (RemoveFrom(box, instance, m_root, orphans, &orphanCount)) return true;

    // Nearest the root first: the cut-off nodes come back at their own level.
    for (int32_t i = orphanCount - 1; i >= 0; --i) {
        RTreeNode* orphan = orphans[i];
        // Each branch goes back at the orphan's own level, so subtrees below it stay whole.
        for (int32_t b = 0; b < orphan->count; ++b) InsertAtLevel(orphan->branches[b], orphan->level);
        FreeNode(orphan);
    }
    // Shortening waits until the orphans are back, so the root is still above their levels while
    // they are inserted. A leaf root with one entry is left alone.
    if (m_root->level > 0 && m_root->count == 1) {
        RTreeNode* oldRoot = m_root;
        m_root = oldRoot->branches[0].child;
        FreeNode(oldRoot);
    }
    return false;
}

int32_t RTree::Search(const RTreeBox& box, RTreeCallback callback, void* context) const
{
    int32_t found = 0;
    SearchBox(m_root, box, callback, context, &found);
    return found;
}

void RTree::SearchLine(const RTreeLine& line, int32_t* hits, RTreeCallback callback, void* context) const
{
    SearchAlongLine(m_root, line, callback, context, hits);
}

RTreeLine RTreeLine_Between(float x1, float y1, float x2, float y2)
{
    // From (5, 1) to (2, 7) the result starts at (2, 7) with offset (3, -6). Equal x values take
    // the second return, with dx 0.
    if (x2 > x1) return {x1, y1, x2 - x1, y2 - y1};
    return {x2, y2, x1 - x2, y1 - y2};
}

bool Line_HitsBox(const RTreeLine& line, const RTreeBox& box)
{
    float sx = line.sx;
    float sy = line.sy;
    float ex = line.sx + line.dx;
    float ey = line.sy + line.dy;
    if (sx >= box.maxX + 1.0f || box.minX > ex) return false;
    if (std::min(sy, ey) >= box.maxY + 1.0f || box.minY > std::max(sy, ey)) return false;

    // The check above ensured that the line reaches box.minX, so a start left of it means ex is
    // greater than sx and the division is sound.
    if (box.minX > sx) {
        sy += (box.minX - sx) * (ey - sy) / (ex - sx);
        sx = box.minX;
    }
    // A vertical line just right of the box (within the widened edge) has no
    // x extent to clip, and clipping it would divide by zero.
    if (ex > box.maxX && ex > sx) ey += (box.maxX - ex) * (ey - sy) / (ex - sx);
    // The bounding ranges can overlap although the line passes by. For a box from (0, 0) to (10,
    // 10) and a line from (-10, 8) to (10, 28), clipping lifts the start to y 18; both ends are
    // then at or beyond 11, a miss.
    if (sy < box.minY && ey < box.minY) return false;
    return !(sy >= box.maxY + 1.0f && ey >= box.maxY + 1.0f);
}
