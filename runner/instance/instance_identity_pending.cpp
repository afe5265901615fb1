// Instances do not exist yet: no object can be one.
#include "runner/instance/instance_identity.h"

int32_t Instance_IdOf(const OVObjectBase* /*instance*/) { return -1; }
