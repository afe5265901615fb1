// A table of owned items by index, null for an empty slot, each slot with an
// owned copy of its name (null when unnamed). Indexes are never reused or
// compacted: the asset tables (sprites, backgrounds) keep their game-data
// ids in it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

template <typename T>
class NamedSlots {
public:
    NamedSlots() = default;
    NamedSlots(const NamedSlots&) = delete;
    NamedSlots& operator=(const NamedSlots&) = delete;

    // Null for an index outside the table or an empty slot.
    T* Get(int32_t index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return nullptr;
        return m_items[static_cast<size_t>(index)];
    }
    // The slot's name; null for an index outside the table or an unnamed slot.
    const char* Name(int32_t index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= m_names.size()) return nullptr;
        return m_names[static_cast<size_t>(index)];
    }
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    const std::vector<T*>& Items() const { return m_items; }

    // Puts the item and a copy of the name in an existing slot, dropping the
    // slot's old name (not its old item); gives the stored name.
    const char* Store(int32_t index, T* item, const char* name)
    {
        const auto slot = static_cast<size_t>(index);
        delete[] m_names[slot];
        m_items[slot] = item;
        m_names[slot] = CopyName(name);
        return m_names[slot];
    }
    // A new empty slot at the end; gives its index.
    int32_t Append()
    {
        m_items.push_back(nullptr);
        m_names.push_back(nullptr);
        return static_cast<int32_t>(m_items.size() - 1);
    }
    // Empties an existing slot and drops its name (not its item).
    void Forget(int32_t index) { Store(index, nullptr, nullptr); }
    // Takes back the last slot when it is empty (a slot no one was told of).
    void DropLastIfEmpty()
    {
        if (m_items.empty() || m_items.back() != nullptr) return;
        delete[] m_names.back();
        m_items.pop_back();
        m_names.pop_back();
    }

    // Frees every item with `free`, and the names, leaving no slots.
    template <typename Free>
    void Clear(Free free)
    {
        for (T* item : m_items)
            if (item != nullptr) free(item);
        for (char* name : m_names) delete[] name;
        m_items.clear();
        m_items.shrink_to_fit();
        m_names.clear();
        m_names.shrink_to_fit();
    }
    // `count` empty slots; the items there were are not freed (Clear first).
    void Resize(uint32_t count)
    {
        for (char* name : m_names) delete[] name;
        m_items.assign(count, nullptr);
        m_names.assign(count, nullptr);
    }

private:
    static char* CopyName(const char* name)
    {
        if (name == nullptr) return nullptr;
        const size_t length = std::strlen(name);
        auto* copy = new char[length + 1];
        std::memcpy(copy, name, length + 1);
        return copy;
    }

    std::vector<T*> m_items;
    std::vector<char*> m_names;  // owned copies
};
