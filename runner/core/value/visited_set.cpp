/*
 * Keeps the keys in one process-wide sorted array, so that a lookup is a binary search while an
 * insert or removal shifts the tail. All of them depend on the order Int64_Compare gives. Equal
 * keys lie side by side, and the storage is kept when the set becomes empty.
 */
#include "runner/core/value/visited_set.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/int64_compare.h"

namespace {

struct VisitedSet {
    uint64_t* keys = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

VisitedSet s_visited;

constexpr int32_t kInitialCapacity = 10;

// First position whose key is not below the key.
int32_t LowerBound(uint64_t key)
{
    int32_t low = 0;
    int32_t high = s_visited.count;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        if (Int64_Compare(&s_visited.keys[middle], &key) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

int32_t VisitedSet_Insert(uint64_t key)
{
    if (s_visited.count == s_visited.capacity) {
        // Grows 10, 15, 22, 33; the first size must be at least 2, since 1 * 3 / 2 stays 1.
        const int32_t capacity = s_visited.capacity == 0 ? kInitialCapacity : s_visited.capacity * 3 / 2;
        s_visited.keys = static_cast<uint64_t*>(MM_ReAlloc(s_visited.keys, sizeof(uint64_t) * capacity));
        s_visited.capacity = capacity;
    }
    const int32_t position = LowerBound(key);
    std::memmove(&s_visited.keys[position + 1], &s_visited.keys[position],
                 sizeof(uint64_t) * (s_visited.count - position));
    s_visited.keys[position] = key;
    ++s_visited.count;
    return position;
}

bool VisitedSet_Contains(uint64_t key)
{
    // Before the first insert the array is null and must not reach bsearch.
    if (s_visited.count == 0) return false;
    return std::bsearch(&key, s_visited.keys, s_visited.count, sizeof(uint64_t), Int64_Compare) != nullptr;
}

void VisitedSet_Remove(int32_t positionHint, uint64_t key)
{
    int32_t position = positionHint;
    // The hint goes stale when a smaller key comes or goes: a key at 2 moves to 3 after such an
    // insert.
    if (position < 0 || position >= s_visited.count || s_visited.keys[position] != key) {
        position = LowerBound(key);
        if (position == s_visited.count || s_visited.keys[position] != key) {
            g_DebugConsole->Output("This should not happen\n");
            return;
        }
    }
    // Lowered first, so that count - position is the number of keys behind the gap: removing
    // position 1 of 5 moves 3.
    --s_visited.count;
    std::memmove(&s_visited.keys[position], &s_visited.keys[position + 1],
                 sizeof(uint64_t) * (s_visited.count - position));
}

int32_t VisitedSet_Count() { return s_visited.count; }
