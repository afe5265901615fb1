// What a soak watches for growth, taken between frames after a full
// collection: the C heap the allocator has handed out (mallinfo2: its small
// blocks and its mapped ones), the runner's pool totals and large blocks,
// and the runner's own counts of what a game makes and may forget to free.
#pragma once

#include <cstdint>
#include <cstdio>

struct SoakTotals {
    int64_t heap = 0;   // mallinfo2 in-use bytes, mapped blocks included
    int64_t pools = 0;  // the memory manager's bytes in use, less its pools' free elements
    int64_t large = 0;  // the memory manager's large blocks
    int32_t instances = 0;  // active in the room
    int32_t ds = 0;         // live lists, maps, grids, queues, stacks and priorities
    int32_t surfaces = 0;
    int32_t buffers = 0;
    int32_t objects = 0;  // collectable objects in the collector's registry

    // Collects every generation first, so what is dead is not counted.
    static SoakTotals Measure();
    void Print(std::FILE* out) const;
};
