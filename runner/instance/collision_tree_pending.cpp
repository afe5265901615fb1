// Stands in for the collision index until it is built: no instance is ever
// in it, so there is nothing to mark or remove.
#include "runner/instance/instance_services.h"

bool g_CollisionAllObjects = false;

void CollisionTree_MarkDirty(CInstance* /*instance*/) {}

void CollisionTree_RemoveInstance(CInstance* /*instance*/) {}
