// Instance ids and the table that finds an instance by id: an open-addressing
// map from id to a short chain of nodes, growing with the number of ids so a
// lookup stays constant-time however many instances a room holds. One id
// seldom names two instances at once (a carried instance meeting its room's
// copy); when it does, the chain keeps them in the order they came in, and
// a lookup or a removal takes the first.
#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/core/hashing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/instance/instance.h"
#include "runner/lang/ref_validity_hooks.h"

// Without a game-data header the first instance gets the first instance id.
uint32_t g_LastInstanceId = INSTANCE_FIRST_ID - 1;
uint64_t g_EventSerial = 0;

namespace {

struct IdNode {
    IdNode* next;
    CInstance* instance;
};

// The integer hash of ids; the one id whose 31-bit hash is 0 (the map's mark
// of a free element) takes 1 instead, and keys are always compared.
struct InstanceIdTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(int32_t key)
    {
        const uint32_t hash = Hash_Int32(key);
        return (hash & 0x7fffffffu) != 0 ? hash : 1u;
    }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

using InstanceIdTable = CHashMap<int32_t, IdNode*, InstanceIdTraits>;

// Made on the first insertion and freed by the purge, so the memory manager
// is up before it is used and an ended game leaves nothing behind.
InstanceIdTable* s_ids = nullptr;

void FreeChain(IdNode* node)
{
    while (node != nullptr) {
        IdNode* next = node->next;
        MM_Free(node);
        node = next;
    }
}

}  // namespace

void Instance_SetLastId(uint32_t id) { g_LastInstanceId = id; }

int32_t Instance_NextId() { return static_cast<int32_t>(++g_LastInstanceId); }

CInstance* Instance_FindById(int32_t id)
{
    if (id < 0 || s_ids == nullptr) return nullptr;
    IdNode* const* chain = s_ids->Find(id);
    return chain != nullptr ? (*chain)->instance : nullptr;
}

void InstanceIdMap_Insert(CInstance* instance)
{
    if (s_ids == nullptr) s_ids = new InstanceIdTable(64);
    auto* node = static_cast<IdNode*>(MM_Alloc(sizeof(IdNode)));
    node->next = nullptr;
    node->instance = instance;
    IdNode** chain = s_ids->Find(instance->i_id);
    if (chain == nullptr) {
        s_ids->Insert(instance->i_id, node);
        return;
    }
    IdNode* last = *chain;
    while (last->next != nullptr) last = last->next;
    last->next = node;
}

void InstanceIdMap_Remove(int32_t id)
{
    if (s_ids == nullptr) return;
    IdNode** chain = s_ids->Find(id);
    if (chain == nullptr) return;
    IdNode* first = *chain;
    if (first->next != nullptr)
        *chain = first->next;
    else
        s_ids->Delete(id);
    MM_Free(first);
}

void InstanceIdMap_Purge()
{
    if (s_ids == nullptr) return;
    s_ids->ForEach([](int32_t, IdNode* chain) { FreeChain(chain); });
    delete s_ids;
    s_ids = nullptr;
}

// Reference checks learn of instance ids once ids are handed out.
[[maybe_unused]] static const bool s_instanceIdRefsHooked =
    (g_RefValidityHooks.lastInstanceId = &g_LastInstanceId, true);
