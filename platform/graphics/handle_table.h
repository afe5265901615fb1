// The table behind a device's handles. A handle's id is a slot index + 1 in
// its low bits and the slot's generation above them; freeing a slot moves its
// generation on, so a handle kept past its release no longer matches and is
// refused instead of reaching whatever took the slot next. Id 0 is none.
#pragma once

#include <cstdint>
#include <vector>

namespace handle_bits {
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// The generation wraps after this many reuses of one slot.
constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;
// At most this many items live at once; Add refuses one more.
constexpr uint32_t kMaxLive = kIndexMask;
}  // namespace handle_bits

template <typename T>
class HandleTable {
public:
    // The new item's id; 0 when the table is full.
    uint32_t Add(const T& item)
    {
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            if (m_slots.size() >= handle_bits::kMaxLive) return 0;
            index = static_cast<uint32_t>(m_slots.size());
            m_slots.push_back({});
        }
        Slot& slot = m_slots[index];
        slot.item = item;
        slot.live = true;
        return IdOf(index, slot.generation);
    }
    // Null for 0, an id of another generation, or one never handed out.
    T* Get(uint32_t id)
    {
        const uint32_t index = (id & handle_bits::kIndexMask) - 1;
        if (id == 0 || index >= m_slots.size()) return nullptr;
        Slot& slot = m_slots[index];
        if (!slot.live || IdOf(index, slot.generation) != id) return nullptr;
        return &slot.item;
    }
    // False (and nothing changes) when Get would refuse the id.
    bool Remove(uint32_t id)
    {
        if (Get(id) == nullptr) return false;
        const uint32_t index = (id & handle_bits::kIndexMask) - 1;
        Slot& slot = m_slots[index];
        slot.live = false;
        slot.generation = (slot.generation + 1) & handle_bits::kGenerationMask;
        m_free.push_back(index);
        return true;
    }
    template <typename F>
    void ForEach(F&& visit)
    {
        for (Slot& slot : m_slots)
            if (slot.live) visit(slot.item);
    }

private:
    struct Slot {
        T item{};
        uint32_t generation = 0;
        bool live = false;
    };
    static uint32_t IdOf(uint32_t index, uint32_t generation)
    {
        return (generation << handle_bits::kIndexBits) | (index + 1);
    }

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;  // freed slots, the latest last
};
