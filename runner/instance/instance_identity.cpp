// What the object model asks of an instance through its object pointer.
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"

int32_t CInstance::InstanceId() const { return i_id; }

void CInstance::LeavingRoots()
{
    if (m_pPhysicsObject != nullptr) Instance_ReleasePhysics(this);
}
