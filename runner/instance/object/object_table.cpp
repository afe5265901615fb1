// The object table: a chained hash of 512 buckets from object index to
// record. Bucket order (index AND 511, then insertion order) is the order in
// which objects are listed and searched by name.
#include "runner/instance/object/object_table.h"

#include <cstring>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_context.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/script/code.h"

// Counts object indexes, holes and the internal object included, unlike ObjectTable_RecordCount.
// Ten OBJT entries with two holes give 11 here, but 9 records.
int32_t g_ObjectCount = 0;
int32_t g_InternalObjectIndex = 0;
bool g_AnyObjectManaged = false;

namespace {

// Must stay a power of two, because ObjectBucketOf masks with this value minus one. Index 700
// lands in bucket 700 AND 511 = 188.
constexpr int32_t kObjectBucketCount = 512;

struct TableNode {
    TableNode* previous;
    TableNode* next;
    int32_t key;
    CObjectDef* value;
};

// Keeping both ends lets an insertion append without a walk, which preserves insertion order
// within the bucket.
struct Bucket {
    TableNode* first;
    TableNode* last;
};

struct ObjectTable {
    Bucket buckets[kObjectBucketCount];
    int32_t count;
};

// Null until Object_Init or the first insertion, and again after ObjectTable_Destroy. Cleared
// memory is already a valid empty table.
ObjectTable* s_table = nullptr;
// Events are owned here and not by the event maps, since inheritance and collision widening put
// one event pointer into several maps. Freeing them through the maps would delete them more than
// once.
std::vector<CEvent*>* s_events = nullptr;

// The cast makes a negative index pick a valid bucket: -1 gives 511. The table must exist before
// this is called.
Bucket& ObjectBucketOf(int32_t index)
{
    return s_table->buckets[static_cast<uint32_t>(index) & (kObjectBucketCount - 1)];
}

// The next link is read after the visit, so the callback must not remove the record it is given.
template <typename Visit>
void ForEachRecord(Visit&& visit)
{
    if (s_table == nullptr) return;
    for (Bucket& bucket : s_table->buckets)
        for (TableNode* node = bucket.first; node != nullptr; node = node->next) visit(node->value);
}

// Unlinks and frees the node only. The record belongs to the caller to delete, and the key is read
// from the node, so the record may already be gone.
void RemoveNode(TableNode* node)
{
    Bucket& bucket = ObjectBucketOf(node->key);
    (node->previous != nullptr ? node->previous->next : bucket.first) = node->next;
    (node->next != nullptr ? node->next->previous : bucket.last) = node->previous;
    --s_table->count;
    delete node;
}

// Runs after the records are destroyed, as their maps hold pointers to these events. The code unit
// goes with its event, and may be null.
void FreeEvents()
{
    if (s_events == nullptr) return;
    for (CEvent* event : *s_events) {
        delete event->m_pCode;
        delete event;
    }
    delete s_events;
    s_events = nullptr;
}

}  // namespace

void ObjectTable_Insert(CObjectDef* object)
{
    if (s_table == nullptr) s_table = static_cast<ObjectTable*>(MM_AllocClear(sizeof(ObjectTable)));
    auto* node = new TableNode{nullptr, nullptr, object->m_index, object};
    Bucket& bucket = ObjectBucketOf(object->m_index);
    node->previous = bucket.last;
    (bucket.last != nullptr ? bucket.last->next : bucket.first) = node;
    bucket.last = node;
    ++s_table->count;
}

int32_t ObjectTable_RecordCount() { return s_table != nullptr ? s_table->count : 0; }

void ObjectTable_Destroy()
{
    if (s_table != nullptr) {
        for (Bucket& bucket : s_table->buckets) {
            // RemoveNode moves the bucket's first pointer on, which is what brings this loop to
            // its end.
            while (bucket.first != nullptr) {
                delete bucket.first->value;
                RemoveNode(bucket.first);
            }
        }
        MM_Free(s_table);
        s_table = nullptr;
    }
    FreeEvents();
}

CEvent* ObjectEvent_New(int32_t owner, CCode* code)
{
    if (s_events == nullptr) s_events = new std::vector<CEvent*>();
    auto* event = new CEvent{code, owner};
    s_events->push_back(event);
    return event;
}

int32_t Object_ChainLimit() { return ObjectTable_RecordCount(); }

// Needs only the index and the table, so it works before Object_LinkParents has set the parent
// pointers. A negative index, or one that names a hole, means no parent.
CObjectDef* Object_ParentByIndex(const CObjectDef* object)
{
    return object->m_parentIndex >= 0 ? Object_Get(object->m_parentIndex) : nullptr;
}

void Object_Init()
{
    // A game loaded again in the same process starts from an empty table.
    ObjectTable_Destroy();
    g_ObjectCount = 0;
    g_InternalObjectIndex = 0;
    g_AnyObjectManaged = false;
    s_table = static_cast<ObjectTable*>(MM_AllocClear(sizeof(ObjectTable)));
    g_ErrorContextHooks.objectName = Object_GetName;
}

bool Object_Exists(int32_t index) { return Object_Get(index) != nullptr; }

CObjectDef* Object_Get(int32_t index)
{
    if (s_table == nullptr) return nullptr;
    for (TableNode* node = ObjectBucketOf(index).first; node != nullptr; node = node->next)
        if (node->key == index) return node->value;
    return nullptr;
}

// Two cases differ: an index without a record gives "<undefined>", while a record without a name
// gives null, which callers must handle.
const char* Object_GetName(int32_t index)
{
    const CObjectDef* object = Object_Get(index);
    return object != nullptr ? object->m_pName : "<undefined>";
}

// With duplicate names the first in bucket order wins, not the lowest index: object 512 sits in
// bucket 0 and is found before object 5.
int32_t Object_FindByName(const char* name)
{
    if (s_table == nullptr || name == nullptr) return -1;
    for (Bucket& bucket : s_table->buckets)
        for (TableNode* node = bucket.first; node != nullptr; node = node->next)
            if (node->value->m_pName != nullptr && std::strcmp(node->value->m_pName, name) == 0) return node->key;
    return -1;
}

void Object_ListIndexes(std::vector<int32_t>* indexes)
{
    ForEachRecord([indexes](CObjectDef* object) {
        const char* name = object->m_pName;
        // The compared length leaves out the terminator, so the prefix matches whatever number
        // follows it. Objects without a name are not listed either.
        if (name == nullptr || std::strncmp(name, kInternalObjectPrefix, sizeof kInternalObjectPrefix - 1) == 0) return;
        indexes->push_back(object->m_index);
    });
}

void Object_ForEach(void (*visit)(CObjectDef* object, void* context), void* context)
{
    ForEachRecord([visit, context](CObjectDef* object) { visit(object, context); });
}

void Object_ClearAllInstanceLists()
{
    ForEachRecord([](CObjectDef* object) { Object_ClearInstanceLists(object); });
}

void Object_PrintCount() { g_StartupConsole->Output("Preparing %d objects:\n", g_ObjectCount); }

void Object_FreeAll()
{
    if (s_table != nullptr) {
        for (TableNode* node = ObjectBucketOf(g_InternalObjectIndex).first; node != nullptr; node = node->next) {
            if (node->key != g_InternalObjectIndex) continue;
            delete node->value;
            RemoveNode(node);
            // The node has just been freed, so the loop must not go on to read its next link.
            break;
        }
    }
    g_ObjectCount = 0;
    g_InternalObjectIndex = 0;
    g_AnyObjectManaged = false;
    ObjectTable_Destroy();
}

// An object asset is valid when it has a name.
[[maybe_unused]] static const bool s_objectRefsHooked = (
    g_RefValidityHooks.assetExists[0] =
        [](int32_t index) { return Object_Exists(index) && Object_Get(index)->m_pName != nullptr; },
    true);
