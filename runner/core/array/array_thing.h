// GCArrayThing: the collected owner of an array record. The collector frees
// the owner when no reachable value refers to it; the record and its items die
// with it.
#pragma once

#include "runner/core/object/object_base.h"

class GCArrayThing : public OVObjectBase {
public:
    GCArrayThing();
    ~GCArrayThing() override;

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    RefArray* m_pArray;
};

// A new, empty array record with its owner; with copy-on-write on it has one
// holder and no owner tag yet.
RefArray* Array_Create();
