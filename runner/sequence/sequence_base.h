// The base of every collector-managed object of the sequence subsystem:
// sequences, their instances, tracks, keyframe stores, keyframes, keys,
// animation curves with their channels and points, and evaluation nodes.
//
// Each object carries a change number: the value of the global change counter
// when it (or, once UpdateDirtyNumber has looked, one of its children) last
// changed. A consumer keeps the counter value of its last use and asks
// IsDirtySince with it; between two changes repeated questions walk nothing.
#pragma once

#include <cstdint>

#include "runner/core/object/native_class.h"
#include "runner/core/object/object_base.h"

// 1 when the program starts; every new object and every MarkDirty takes its
// value and raises it by one. Compared as a signed number.
extern int32_t g_SequenceChangeCounter;

class CSequenceBaseClass : public OVObjectBase {
public:
    CSequenceBaseClass();
    ~CSequenceBaseClass() override = default;

    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    // Brings the change number up from the children; only IsDirtySince calls it.
    virtual void UpdateDirtyNumber() {}
    // True when the object, or what UpdateDirtyNumber looks at, changed after n.
    virtual bool IsDirtySince(int32_t n);
    // Marks the object changed; the counter after the increment.
    virtual int32_t MarkDirty();

    int32_t m_changeNumber = 0;
    int32_t m_checkNumber = 0;
};

// Makes the object a struct of a native class with the given properties;
// the holder keeps the class's shared prototype (made on first use).
void SequenceObject_MakeNativeClass(OVObjectBase* object, OVObjectBase** prototypeHolder, const char* className,
                                    const char* prototypeClassName, const NativePropertyRow* properties,
                                    int32_t propertyCount);
// Makes the object a plain extensible struct that carries a class name.
void SequenceObject_MakePlainStruct(OVObjectBase* object, const char* className);
// Grey a reference when it is set.
void SequenceObject_Grey(OVObjectBase* reference, OVObjectBase* container);
