/*
 * Hands cell indexes out in the order they came in, from one ring shared by the whole program.
 * Equal read and write positions mean empty, so Push grows the ring before a write could make a
 * full ring look empty. Reset forgets the contents but keeps the storage; Free gives it back.
 */
#include "runner/paths/motion_grid_queue.h"

#include <memory>

namespace {

std::unique_ptr<int32_t[]> s_ring;
uint32_t s_capacity = 0;  // a power of two; the ring holds at most capacity - 1
uint32_t s_read = 0;
uint32_t s_write = 0;

void Grow()
{
    const uint32_t capacity = s_capacity == 0 ? 4096 : s_capacity * 2;
    auto ring = std::make_unique<int32_t[]>(capacity);
    uint32_t count = 0;
    for (uint32_t at = s_read; at != s_write; at = (at + 1) & (s_capacity - 1)) ring[count++] = s_ring[at];
    s_ring = std::move(ring);
    s_capacity = capacity;
    s_read = 0;
    s_write = count;
}

}  // namespace

void MotionGridQueue_Reset()
{
    s_read = 0;
    s_write = 0;
}

void MotionGridQueue_Push(int32_t cell)
{
    if (s_capacity == 0 || ((s_write + 1) & (s_capacity - 1)) == s_read) Grow();
    s_ring[s_write] = cell;
    s_write = (s_write + 1) & (s_capacity - 1);
}

bool MotionGridQueue_Empty() { return s_read == s_write; }

int32_t MotionGridQueue_Pop()
{
    // Callers test Empty first: a pop from an empty ring would carry the read position past the
    // write position.
    const int32_t cell = s_ring[s_read];
    s_read = (s_read + 1) & (s_capacity - 1);
    return cell;
}

void MotionGridQueue_Free()
{
    s_ring.reset();
    s_capacity = 0;
    MotionGridQueue_Reset();
}
