/*
 * Clears path state in one call: the table first, then the grids.
 */
#include "runner/paths/paths_reset.h"

#include "runner/paths/motion_grid.h"
#include "runner/paths/path.h"

void Paths_Reset()
{
    Path_Free();
    MotionGrid_FreeAll();
}
