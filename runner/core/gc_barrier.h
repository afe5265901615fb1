// The collector's entry points that value copies call.
//
// Every copy of an object or array reference tells the collector that the
// object on top of the GC context stack now refers to the copied object.
#pragma once

class OVObjectBase;
struct RefArray;

OVObjectBase* GCContext_Top();
void GC_WriteBarrier(OVObjectBase* container, OVObjectBase* referenced);
// The collected object that keeps an array record alive, or null.
OVObjectBase* RefArray_OwnerObject(const RefArray* array);
