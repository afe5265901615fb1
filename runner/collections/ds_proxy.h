// DS_GCProxy: the collectable stand-in of a data structure.
//
// Structures are not collectable objects, yet the arrays, structs and methods
// stored in them must stay alive. The first such value stored in a structure
// gives it a proxy: a permanent root that greys every value the structure
// holds, and the container the write barrier sees while values are copied
// in. Destroying (or clearing) the structure detaches the proxy, which the
// collector then frees like any unreachable object.
#pragma once

#include "runner/core/object/object_base.h"

class DS_GCProxy : public OVObjectBase {
public:
    DS_GCProxy(int32_t kind, void* structure);

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    int32_t m_kind;  // the structure's kind number, -1 once detached
    void* m_pStructure;
};

// Arrays, structs, methods and accessors: what a structure needs a proxy for.
bool DsValue_NeedsProxy(const RValue* value);

// The structure's proxy, made on first need.
DS_GCProxy* DsProxy_Attach(DS_GCProxy** field, int32_t kind, void* structure);
// Leaves the proxy to the collector and empties the field.
void DsProxy_Detach(DS_GCProxy** field);

// Stores into a structure run with its proxy (or nothing) on top of the
// collector's context stack, so that the write barrier sees the proxy as
// the container.
class DsStoreScope {
public:
    explicit DsStoreScope(DS_GCProxy* proxy);
    ~DsStoreScope();
    DsStoreScope(const DsStoreScope&) = delete;
    DsStoreScope& operator=(const DsStoreScope&) = delete;

private:
    bool m_pushed;
};
