// RTree: the two-dimensional index behind the collision index. Boxes and
// areas are 32-bit floats; a node holds at most 6 branches and every node but
// the root at least 2; a full node is split quadratically. Entries are
// instances, found again by pointer when they are removed.
#pragma once

#include <cstdint>

class CInstance;

// Boxes put into the tree are normalised: min not above max on each axis.
struct RTreeBox {
    float minX;
    float minY;
    float maxX;
    float maxY;
};

// Touching edges overlap.
inline bool RTreeBox_Overlaps(const RTreeBox& a, const RTreeBox& b)
{
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}
float RTreeBox_Area(const RTreeBox& box);
RTreeBox RTreeBox_Combine(const RTreeBox& a, const RTreeBox& b);

// A line piece given by its start and its offset to the end, dx not negative.
struct RTreeLine {
    float sx;
    float sy;
    float dx;
    float dy;
};
// The line from (x1, y1) to (x2, y2), started at the end with the smaller x.
RTreeLine RTreeLine_Between(float x1, float y1, float x2, float y2);
// Whether the line passes through the box, edges widened by one on the right and bottom.
bool Line_HitsBox(const RTreeLine& line, const RTreeBox& box);

constexpr int32_t RTREE_MAX_BRANCHES = 6;
constexpr int32_t RTREE_MIN_BRANCHES = 2;

struct RTreeNode;

// In an internal node the child is set; in a leaf the instance.
struct RTreeBranch {
    RTreeBox box;
    RTreeNode* child;
    CInstance* instance;
};

struct RTreeNode {
    int32_t count;
    int32_t level;  // 0 for a leaf, one more per level above
    RTreeBranch branches[RTREE_MAX_BRANCHES];
};

// Answers false to end the search.
using RTreeCallback = bool (*)(CInstance* instance, void* context);

class RTree {
public:
    explicit RTree(int32_t nodesPerBlock);
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const RTreeBox& box, CInstance* instance);
    // Removes the instance's entry, looked for under the box only. True when
    // no such entry was found.
    bool Remove(const RTreeBox& box, CInstance* instance);
    // Hands every entry whose box overlaps the query box to the callback, in
    // tree order; answers the number of entries found up to the end.
    int32_t Search(const RTreeBox& box, RTreeCallback callback, void* context) const;
    // As Search, with Line_HitsBox as the test of node and entry boxes; the
    // entries found are added to the hit counter.
    void SearchLine(const RTreeLine& line, int32_t* hits, RTreeCallback callback, void* context) const;
    // The smallest box covering the node's branches.
    static RTreeBox NodeCover(const RTreeNode* node);

    const RTreeNode* Root() const { return m_root; }
    // The extent of the whole tree.
    RTreeBox Cover() const { return NodeCover(m_root); }

private:
    struct NodePool {
        int32_t nodesPerBlock;
        RTreeNode** blocks = nullptr;
        int32_t blockCount = 0;
        int32_t usedInLastBlock = 0;
        RTreeNode* freeList = nullptr;  // linked through branches[0].child
    };

    RTreeNode* NewNode();
    void FreeNode(RTreeNode* node);
    bool InsertAt(const RTreeBranch& branch, RTreeNode* node, RTreeNode** sibling, int32_t level);
    void InsertAtLevel(const RTreeBranch& branch, int32_t level);
    bool AddBranch(const RTreeBranch& branch, RTreeNode* node, RTreeNode** sibling);
    void SplitNode(RTreeNode* node, const RTreeBranch& extra, RTreeNode** sibling);
    bool RemoveFrom(const RTreeBox& box, CInstance* instance, RTreeNode* node, RTreeNode** orphans,
                    int32_t* orphanCount);

    NodePool m_pool;
    RTreeNode* m_root;
};
