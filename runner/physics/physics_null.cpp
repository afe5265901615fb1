// Replaced by the later work on motion grids: until then there are none.
#include "runner/physics/physics_world.h"

void Physics_FreeMotionGrids() {}
