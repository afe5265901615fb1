// Engine objects of other subsystems made script-visible: each native class
// shares one prototype whose members are property objects.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class OVObjectBase;

struct NativePropertyRow {
    const char* name;
    BuiltinRoutine getter;
    BuiltinRoutine setter;
};

// The holder keeps the class's prototype; it is made on the first call with an
// empty holder. The holder must outlive the run (a static): the run's end
// empties it, as it frees the prototype.
void OVObjectBase_MakeNativeClass(OVObjectBase* object, OVObjectBase** prototypeHolder, const char* className,
                                  const char* prototypeClassName, const NativePropertyRow* properties,
                                  int32_t propertyCount);
