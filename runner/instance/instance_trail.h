// A walk over many linked instances waits on memory at every instance: the
// next one is known only once the current one is read. A trail keeps the
// instances in the order the last walk met them, so that the next walk has
// the instances some steps ahead fetched while it works on the current one.
// The trail is only a hint: the walk follows its own list, and an instance the
// trail names may have gone since (a fetch ahead reads nothing the program
// sees and cannot fault, so a stale address costs nothing but the fetch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/instance/instance.h"

class InstanceTrail {
public:
    void Begin() { m_at = 0; }

    // The walk reached the instance.
    void Visit(const CInstance* instance)
    {
        if (m_at + kAhead < m_items.size()) FetchAhead(m_items[m_at + kAhead]);
        if (m_at < m_items.size())
            m_items[m_at] = instance;
        else
            m_items.push_back(instance);
        ++m_at;
    }

    // The walk is over: what it did not reach is forgotten.
    void End()
    {
        if (m_at < m_items.size()) m_items.resize(m_at);
    }

    void Clear()
    {
        m_items.clear();
        m_items.shrink_to_fit();
        m_at = 0;
    }

    size_t Size() const { return m_items.size(); }

private:
    // Enough instances ahead to cover a fetch from memory at the walks' pace.
    static constexpr size_t kAhead = 12;

    static void FetchAhead(const CInstance* instance);

    std::vector<const CInstance*> m_items;
    size_t m_at = 0;
};

// The hot fields from m_pNext to i_depth (runner/instance/instance.h): two
// cache lines, as instances start on a line of their own.
inline void InstanceTrail::FetchAhead(const CInstance* instance)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t kFirst = offsetof(CInstance, m_pNext);
    constexpr size_t kLast = offsetof(CInstance, i_depth);
#pragma GCC diagnostic pop
    static_assert(alignof(CInstance) >= 64 && kFirst % 64 == 0 && kLast < kFirst + 128,
                  "the hot fields fill two cache lines");
    const auto* base = reinterpret_cast<const char*>(instance);
    __builtin_prefetch(base + kFirst);
    __builtin_prefetch(base + kFirst + 64);
}

// The trail of the room's active list, shared by the walks over it in a step.
extern InstanceTrail g_ActiveListTrail;
