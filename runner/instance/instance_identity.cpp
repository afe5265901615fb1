#include "runner/instance/instance_identity.h"

#include "runner/instance/instance.h"

int32_t Instance_IdOf(const OVObjectBase* instance) { return static_cast<const CInstance*>(instance)->i_id; }
