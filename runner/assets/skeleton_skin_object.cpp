/*
 * Wraps a runtime skin as a collected object that is a root while its user count is above zero.
 */
#include "runner/assets/skeleton_skin_object.h"

#include "runner/core/gc/gc.h"
#include "runner/core/value/value.h"
#include "runner/skeleton/skeleton_data.h"

CSkeletonSkin::CSkeletonSkin(SkelSkin* runtimeSkin, bool isOwned)
    : OVObjectBase(0, VALUE_UNSET), skin(runtimeSkin), owned(isOwned ? 1 : 0)
{
    m_objectKind = OBJECT_KIND_SKELETON_SKIN;
    OVObjectBase_Register(this);
}

CSkeletonSkin::~CSkeletonSkin()
{
    if (owned != 0) delete skin;
}

void CSkeletonSkin::PreFree()
{
    OVObjectBase::PreFree();
    if (owned != 0) delete skin;
    // Both fields are cleared so the destructor cannot delete the skin again.
    skin = nullptr;
    owned = 0;
}

void CSkeletonSkin::AddUser()
{
    if (refCount++ == 0) GC_AddRoot(this);
}

void CSkeletonSkin::Release()
{
    // Without this, an extra release would leave -1 and the next AddUser would add no root.
    if (refCount <= 0) return;
    if (--refCount == 0) GC_RemoveRoot(this);
}
