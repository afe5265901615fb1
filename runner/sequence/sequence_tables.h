// The asset tables of sequences, animation curves and time lines.
#pragma once

#include <cstdint>

// The name of the asset with that index in its table, null when there is none.
const char* Sequence_GetName(int32_t index);
const char* AnimCurve_GetName(int32_t index);
const char* TimeLine_GetName(int32_t index);
