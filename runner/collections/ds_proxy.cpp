/*
 * Links the data structures to the garbage collector through a proxy object per structure.
 * Attaching creates and roots the proxy once, marking switches on its kind to reach the
 * structure's own MarkValues, and detaching cuts the link so that the collector can free the proxy
 * later. Stores are wrapped in a DsStoreScope, which must be built after any attach.
 */
#include "runner/collections/ds_proxy.h"

#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/core/gc/gc.h"

DS_GCProxy::DS_GCProxy(int32_t kind, void* structure)
    : OVObjectBase(0, VALUE_UNSET), m_kind(kind), m_pStructure(structure)
{
    m_objectKind = OBJECT_KIND_CONTAINER;
    OVObjectBase_Register(this);
}

bool DS_GCProxy::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    // When the base call returns false, the structure's values are not walked.
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    switch (m_kind) {
    case DS_KIND_MAP: {
        // Maps may be filled from other threads under the lock.
        DsLockScope lock;
        static_cast<CDS_Map*>(m_pStructure)->MarkValues(this);
        break;
    }
    case DS_KIND_LIST: static_cast<CDS_List*>(m_pStructure)->MarkValues(this); break;
    case DS_KIND_GRID: static_cast<CDS_Grid*>(m_pStructure)->MarkValues(this); break;
    case DS_KIND_STACK: static_cast<CDS_Stack*>(m_pStructure)->MarkValues(this); break;
    case DS_KIND_QUEUE: static_cast<CDS_Queue*>(m_pStructure)->MarkValues(this); break;
    case DS_KIND_PRIORITY: static_cast<CDS_Priority*>(m_pStructure)->MarkValues(this); break;
    default: break;  // detached
    }
    return true;
}

void DS_GCProxy::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

// Differs from Free in passing on the caller's release list, where Free passes null.
void DS_GCProxy::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

bool DsValue_NeedsProxy(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_ARRAY || kind == VALUE_OBJECT || kind == VALUE_ACCESSOR;
}

DS_GCProxy* DsProxy_Attach(DS_GCProxy** field, int32_t kind, void* structure)
{
    if (*field == nullptr) {
        *field = new DS_GCProxy(kind, structure);
        GC_AddRoot(*field);
    }
    return *field;
}

void DsProxy_Detach(DS_GCProxy** field)
{
    DS_GCProxy* proxy = *field;
    if (proxy == nullptr) return;
    // The proxy outlives its structure until it is collected, so kind and pointer are blanked
    // first; a marking pass then falls to the default case and never follows the old pointer.
    proxy->m_kind = -1;
    proxy->m_pStructure = nullptr;
    GC_RemoveRoot(proxy);
    *field = nullptr;
}

DsStoreScope::DsStoreScope(DS_GCProxy* proxy) : m_pushed(proxy != nullptr)
{
    if (m_pushed) GCContext_Push(proxy);
}

DsStoreScope::~DsStoreScope()
{
    // Pops only what the constructor pushed, which keeps nested scopes balanced.
    if (m_pushed) GCContext_Pop(1);
}
