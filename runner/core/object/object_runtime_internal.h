// Small helpers the object runtime's files share.
#pragma once

#include "runner/core/value/held_value.h"
#include "runner/core/value/value.h"

class CInstance;
class OVObjectBase;

// Instances are objects: the two pointer types name the same address.
inline CInstance* AsInstance(OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
inline OVObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<OVObjectBase*>(instance); }
