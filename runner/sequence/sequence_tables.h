// The asset tables of sequences and animation curves.
#pragma once

#include <cstdint>

// The name of the asset with that index in its table, null when there is none.
const char* Sequence_GetName(int32_t index);
const char* AnimCurve_GetName(int32_t index);

// The lengths of the sequence and animation-curve tables (free slots included),
// and whether a slot holds an asset.
int32_t Sequence_TableLength();
int32_t AnimCurve_TableLength();
bool Sequence_Exists(int32_t index);
bool AnimCurve_Exists(int32_t index);
