// Replaced by the later work on sequences, animation curves and time lines: until
// then their tables are empty.
#include "runner/sequence/sequence_tables.h"

const char* Sequence_GetName(int32_t /*index*/) { return nullptr; }
const char* AnimCurve_GetName(int32_t /*index*/) { return nullptr; }
const char* TimeLine_GetName(int32_t /*index*/) { return nullptr; }
