#include "runner/assets/assets_reset.h"

#include "runner/assets/nineslice_data.h"

void Assets_Reset() { NineSliceData_Reset(); }
