// Instance ids and the table that finds an instance by id: a chained hash
// of a fixed 512 buckets, each node appended at the end of its bucket.
#include <cstdint>

#include "runner/core/memory/memory_manager.h"
#include "runner/instance/instance.h"
#include "runner/lang/ref_validity_hooks.h"

// Without a game-data header the first instance gets the first instance id.
uint32_t g_LastInstanceId = INSTANCE_FIRST_ID - 1;
uint64_t g_EventSerial = 0;

namespace {

constexpr int32_t kBucketCount = 512;
constexpr int32_t kBucketMask = kBucketCount - 1;

struct IdNode {
    IdNode* previous;
    IdNode* next;
    int32_t id;
    CInstance* instance;
};

struct IdBucket {
    IdNode* first;
    IdNode* last;
};

IdBucket s_buckets[kBucketCount];
int32_t s_nodeCount = 0;

IdBucket& BucketOf(int32_t id) { return s_buckets[id & kBucketMask]; }

void Unlink(IdBucket& bucket, IdNode* node)
{
    (node->previous != nullptr ? node->previous->next : bucket.first) = node->next;
    (node->next != nullptr ? node->next->previous : bucket.last) = node->previous;
    MM_Free(node);
    --s_nodeCount;
}

}  // namespace

void Instance_SetLastId(uint32_t id) { g_LastInstanceId = id; }

int32_t Instance_NextId() { return static_cast<int32_t>(++g_LastInstanceId); }

CInstance* Instance_FindById(int32_t id)
{
    if (id < 0) return nullptr;
    for (IdNode* node = BucketOf(id).first; node != nullptr; node = node->next)
        if (node->id == id) return node->instance;
    return nullptr;
}

void InstanceIdMap_Insert(CInstance* instance)
{
    auto* node = static_cast<IdNode*>(MM_Alloc(sizeof(IdNode)));
    IdBucket& bucket = BucketOf(instance->i_id);
    node->previous = bucket.last;
    node->next = nullptr;
    node->id = instance->i_id;
    node->instance = instance;
    (bucket.last != nullptr ? bucket.last->next : bucket.first) = node;
    bucket.last = node;
    ++s_nodeCount;
}

void InstanceIdMap_Remove(int32_t id)
{
    IdBucket& bucket = BucketOf(id);
    for (IdNode* node = bucket.first; node != nullptr; node = node->next) {
        if (node->id != id) continue;
        Unlink(bucket, node);
        return;
    }
}

void InstanceIdMap_Purge()
{
    for (IdBucket& bucket : s_buckets)
        while (bucket.first != nullptr) Unlink(bucket, bucket.first);
}

// Reference checks learn of instance ids once ids are handed out.
[[maybe_unused]] static const bool s_instanceIdRefsHooked =
    (g_RefValidityHooks.lastInstanceId = &g_LastInstanceId, true);
