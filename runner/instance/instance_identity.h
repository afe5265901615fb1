// What the rest of the runner asks of an instance through its object pointer.
#pragma once

#include <cstdint>

class OVObjectBase;

// The instance's id; the object must be an instance (object kind 1).
int32_t Instance_IdOf(const OVObjectBase* instance);
