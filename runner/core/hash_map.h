// CHashMap: the runner's open-addressing hash map.
//
// Robin Hood insertion, backward-shift deletion, power-of-two capacity doubled
// once the count passes 0.6 of the capacity. Hashes are masked to 31 bits and a
// hash of 0 marks a free element, so a key hashing to 0 cannot be stored.
//
// The traits give the key hash, the key test, and whether lookups trust the hash
// alone (where the hash is the key itself, as for struct member ids).
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "runner/core/hashing.h"
#include "runner/core/memory/memory_manager.h"

template <typename Key, typename Value, typename Traits>
class CHashMap {
public:
    struct Element {
        Value value;
        Key key;
        uint32_t hash;
    };
    // Called on an element that is replaced or deleted.
    using ReleaseCallback = void (*)(Key* key, Element* element);

    explicit CHashMap(int32_t capacity = 8) { Init(capacity); }
    ~CHashMap() { MemoryManager::Free(m_elements); }
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    int32_t Count() const { return m_numUsed; }
    int32_t Capacity() const { return m_curSize; }
    void SetReleaseCallback(ReleaseCallback callback) { m_release = callback; }

    // 0 marks a free element. Maps that compare their keys after a hash
    // match take a key whose hash is 0 (the empty text, a name a script or a
    // file may give) as hashing to 1, so that it is kept like any other.
    static uint32_t HashOf(const Key& key)
    {
        const uint32_t hash = Traits::Hash(key) & 0x7fffffffu;
        if constexpr (!Traits::kLookupByHashAlone) return hash != 0 ? hash : 1u;
        return hash;
    }

    // The stored value, or null when the key is absent.
    Value* Find(const Key& key) const
    {
        if constexpr (Traits::kLookupByHashAlone) {
            // Most keys sit in their home element: found there without the probe's walk.
            const uint32_t hash = HashOf(key);
            Element& home = m_elements[hash & m_curMask];
            if (home.hash == hash && hash != 0) return &home.value;
        }
        const int32_t index = IndexOf(key);
        return index < 0 ? nullptr : &m_elements[index].value;
    }

    bool Contains(const Key& key) const { return IndexOf(key) >= 0; }

    // Inserts the key, or replaces the value of a key already present.
    void Insert(const Key& key, Value value)
    {
        if (m_numUsed > m_growThreshold) Grow();
        ++m_numUsed;
        Element placing{std::move(value), key, HashOf(key)};
        uint32_t index = placing.hash & m_curMask;
        uint32_t distance = 0;
        for (;;) {
            Element& resident = m_elements[index];
            if (resident.hash == 0) {
                resident = std::move(placing);
                return;
            }
            const uint32_t residentDistance = ProbeDistance(resident.hash, index);
            if (residentDistance < distance) {
                std::swap(placing, resident);
                distance = residentDistance;
            } else if (residentDistance == distance && resident.hash == placing.hash &&
                       Traits::Equal(resident.key, placing.key)) {
                if (m_release != nullptr) m_release(&resident.key, &resident);
                resident = std::move(placing);
                --m_numUsed;
                return;
            }
            index = (index + 1) & m_curMask;
            ++distance;
        }
    }

    // Removes the key; false when it was absent.
    bool Delete(const Key& key)
    {
        int32_t index = IndexOf(key);
        if (index < 0) return false;
        if (m_release != nullptr) m_release(&m_elements[index].key, &m_elements[index]);
        uint32_t hole = static_cast<uint32_t>(index);
        for (;;) {
            const uint32_t next = (hole + 1) & m_curMask;
            Element& follower = m_elements[next];
            if (follower.hash == 0 || ProbeDistance(follower.hash, next) == 0) break;
            m_elements[hole] = std::move(follower);
            hole = next;
        }
        m_elements[hole].hash = 0;
        --m_numUsed;
        return true;
    }

    // Empties the map, keeping its capacity; the release callback is not called.
    void Clear()
    {
        for (int32_t i = 0; i < m_curSize; ++i) m_elements[i].hash = 0;
        m_numUsed = 0;
    }

    // Calls visit(key, value) for every occupied element in index order. The map
    // must not change during the walk.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (int32_t i = 0; i < m_curSize; ++i)
            if (m_elements[i].hash != 0) visit(m_elements[i].key, m_elements[i].value);
    }

private:
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>,
                  "elements live in zero-filled memory and move by copy");

    void Init(int32_t capacity)
    {
        m_curSize = capacity;
        m_curMask = capacity - 1;
        m_numUsed = 0;
        m_growThreshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
        m_elements = static_cast<Element*>(
            MemoryManager::Alloc(sizeof(Element) * static_cast<uint64_t>(capacity), __FILE__, __LINE__, true));
    }

    uint32_t ProbeDistance(uint32_t hash, uint32_t index) const
    {
        return (static_cast<uint32_t>(m_curSize) - (hash & m_curMask) + index) & m_curMask;
    }

    int32_t IndexOf(const Key& key) const
    {
        const uint32_t hash = HashOf(key);
        uint32_t index = hash & m_curMask;
        for (uint32_t distance = 0;; ++distance) {
            const Element& element = m_elements[index];
            if (element.hash == 0 || distance > ProbeDistance(element.hash, index)) return -1;
            if (element.hash == hash && (Traits::kLookupByHashAlone || Traits::Equal(element.key, key)))
                return static_cast<int32_t>(index);
            index = (index + 1) & m_curMask;
        }
    }

    void Grow()
    {
        Element* old = m_elements;
        const int32_t oldSize = m_curSize;
        Init(oldSize * 2);
        for (int32_t i = 0; i < oldSize; ++i)
            if (old[i].hash != 0) Reinsert(old[i]);
        MemoryManager::Free(old);
    }

    // Placement of an element known to be absent, during growth.
    void Reinsert(Element placing)
    {
        ++m_numUsed;
        uint32_t index = placing.hash & m_curMask;
        uint32_t distance = 0;
        for (;;) {
            Element& resident = m_elements[index];
            if (resident.hash == 0) {
                resident = placing;
                return;
            }
            const uint32_t residentDistance = ProbeDistance(resident.hash, index);
            if (residentDistance < distance) {
                std::swap(placing, resident);
                distance = residentDistance;
            }
            index = (index + 1) & m_curMask;
            ++distance;
        }
    }

    int32_t m_curSize = 0;
    int32_t m_numUsed = 0;
    uint32_t m_curMask = 0;
    int32_t m_growThreshold = 0;
    Element* m_elements = nullptr;
    ReleaseCallback m_release = nullptr;
};

// --- the instantiations ------------------------------------------------------------

// Struct members: variable id to value cell. The hash is the id plus one, so it
// identifies the key and lookups compare hashes only.
struct VariableKeyTraits {
    static constexpr bool kLookupByHashAlone = true;
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key) + 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

struct IdKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(int32_t key) { return Hash_Int32(key); }
    static bool Equal(int32_t a, int32_t b) { return Hash_KeysEqualInt(a, b); }
};

struct ObjectPointerKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(const void* key) { return Hash_ObjectPointer(key); }
    static bool Equal(const void* a, const void* b) { return Hash_KeysEqual(a, b); }
};

struct PointerKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(const void* key) { return Hash_Pointer(key); }
    static bool Equal(const void* a, const void* b) { return Hash_KeysEqual(a, b); }
};

// Text keys: the map keeps the pointer it is given, not a copy. Keys are always
// compared after a hash match, so two names with one hash never mix.
struct CStringKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(const char* key) { return Hash_CString(key); }
    static bool Equal(const char* a, const char* b) { return Hash_CStringEqual(a, b); }
};

struct RValue;
using VariableMap = CHashMap<int32_t, RValue*, VariableKeyTraits>;
using IdMap = CHashMap<int32_t, int64_t, IdKeyTraits>;
using ObjectPointerSet = CHashMap<void*, void*, ObjectPointerKeyTraits>;
using StringHashMap = CHashMap<const char*, int32_t, CStringKeyTraits>;
