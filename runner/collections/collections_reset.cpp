/*
 * Assigns the global defaults directly and switches grid accessors on.
 */
#include "runner/collections/collections_reset.h"

#include "runner/collections/ds_registry.h"

void Collections_Reset()
{
    g_DsPrecision = 1e-08;
    g_DsSortDirection = 1;
    DS_SetGridAccessors(true);
}
