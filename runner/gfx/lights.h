// The light table as the device's constant buffers hold it. The lights are
// not built yet: lights_null.cpp fills an empty table.
#pragma once

#include "runner/gfx/constant_buffers.h"

void Lights_FillConstants(LightsConstants* out);
