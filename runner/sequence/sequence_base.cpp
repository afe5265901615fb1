/*
 * Keeps a change stamp for collector-managed objects and wraps their registration, release and
 * setup as native or plain structs. Objects share one global counter: creating an object or
 * calling MarkDirty stamps it with the current value and then raises the counter. IsDirtySince
 * compares that raised counter with the object's last check to decide whether UpdateDirtyNumber
 * must look again.
 */
#include "runner/sequence/sequence_base.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/value/value.h"

int32_t g_SequenceChangeCounter = 1;

CSequenceBaseClass::CSequenceBaseClass() : OVObjectBase(0, VALUE_UNSET)
{
    OVObjectBase_Register(this);
    // Created at counter 5, an object has both numbers at 5 and leaves the counter at 6, so its
    // first IsDirtySince calls UpdateDirtyNumber.
    m_changeNumber = g_SequenceChangeCounter;
    m_checkNumber = g_SequenceChangeCounter;
    ++g_SequenceChangeCounter;
}

void CSequenceBaseClass::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void CSequenceBaseClass::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

bool CSequenceBaseClass::IsDirtySince(int32_t n)
{
    if (m_checkNumber < g_SequenceChangeCounter) {
        UpdateDirtyNumber();
        m_checkNumber = g_SequenceChangeCounter;
    }
    // The comparison is strict: with a change number of 7, n = 6 gives true and n = 7 gives false.
    return n < m_changeNumber;
}

int32_t CSequenceBaseClass::MarkDirty()
{
    m_changeNumber = g_SequenceChangeCounter;
    return ++g_SequenceChangeCounter;
}

void SequenceObject_MakeNativeClass(OVObjectBase* object, OVObjectBase** prototypeHolder, const char* className,
                                    const char* prototypeClassName, const NativePropertyRow* properties,
                                    int32_t propertyCount)
{
    RValue self;
    RValue_InitObject(&self, object);
    Struct_InitObject(&self);
    OVObjectBase_MakeNativeClass(object, prototypeHolder, className, prototypeClassName, properties, propertyCount);
}

void SequenceObject_MakePlainStruct(OVObjectBase* object, const char* className)
{
    RValue self;
    RValue_InitObject(&self, object);
    Struct_InitObject(&self);
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_pClassName = className;
}

void SequenceObject_Grey(OVObjectBase* reference, OVObjectBase* container)
{
    if (reference != nullptr) GC_GreyObject(reference, false, container);
}
