// Replaced by W2.09's grids: until then the grid accessors have one form.
#include "runner/data/ds_registry.h"

void DS_SetGridAccessors(bool /*checked*/) {}
