/*
 * Holds a set of objects that are greyed when their container is marked, so reaching the container
 * keeps its members alive.
 */
#include "runner/core/object/object_container.h"

#include <algorithm>

#include "runner/core/gc/gc.h"
#include "runner/core/hashing.h"

GCObjectContainer::GCObjectContainer() : OVObjectBase(g_DefaultSlotCount, VALUE_UNSET), m_pSet(new ObjectPointerSet(8))
{
    m_objectKind = OBJECT_KIND_CONTAINER;
    OVObjectBase_Register(this);
}

GCObjectContainer::~GCObjectContainer() { delete m_pSet; }

bool GCObjectContainer::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    // A skipped container returns before its members are greyed.
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    m_pSet->ForEach([this](void* key, void*) { GC_GreyObject(static_cast<OVObjectBase*>(key), false, this); });
    return true;
}

void GCObjectContainer::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void GCObjectContainer::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

void GCObjectContainer::ShrinkIfSparse()
{
    const int32_t count = m_pSet->Count();
    // With 12 members and capacity 64, 64 exceeds 48, about 20 slots are wanted and the set is
    // rebuilt at 32. An empty set of capacity 8 passes this test too, but the floor of 8 leaves
    // nothing smaller to build, so it stays.
    if (m_pSet->Capacity() <= 4 * count) return;
    const auto wanted = static_cast<uint32_t>(std::max(8.0f, static_cast<float>(count) * 1.6666666f));
    const auto capacity = static_cast<int32_t>(Support_NextPow2(wanted));
    if (capacity >= m_pSet->Capacity()) return;
    auto* smaller = new ObjectPointerSet(capacity);
    m_pSet->ForEach([smaller](void* key, void* value) { smaller->Insert(key, value); });
    delete m_pSet;
    m_pSet = smaller;
}
