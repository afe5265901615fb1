// CWeakRef: a weak reference. Its "ref" member reads the target, or undefined
// once the target has been collected; nothing in it keeps the target alive.
#pragma once

#include "runner/core/object/object_base.h"
#include "runner/core/routines.h"

class CWeakRef : public OVObjectBase {
public:
    CWeakRef();

    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;
    void PreFree() override;

    OVObjectBase* m_pTarget = nullptr;
};

// Points the weak reference at a target, leaving the old target's array. The
// caller then enters it into the new target's array (OVObjectBase_AddWeakRef).
void CWeakRef_SetTarget(CWeakRef* weakRef, OVObjectBase* target);

// The getter of the "ref" member.
void WeakRef_GetRef(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
