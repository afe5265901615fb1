// GCObjectContainer: keeps a set of objects alive together. The permanent-root
// container (GC_AddRoot) is one.
#pragma once

#include "runner/core/object/object_base.h"

class GCObjectContainer : public OVObjectBase {
public:
    GCObjectContainer();
    ~GCObjectContainer() override;

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    void Add(OVObjectBase* object) { m_pSet->Insert(object, object); }
    void Remove(OVObjectBase* object) { m_pSet->Delete(object); }
    bool Contains(OVObjectBase* object) const { return m_pSet->Contains(object); }
    int32_t Count() const { return m_pSet->Count(); }
    // Rebuilds the set smaller once it is mostly empty.
    void ShrinkIfSparse();

    ObjectPointerSet* m_pSet;
};
