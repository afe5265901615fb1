// Replaced by a later wave's physics and motion grids: until then both do nothing.
#include "runner/physics/physics_world.h"

void Physics_SetAssertHandler() {}
void Physics_FreeMotionGrids() {}
