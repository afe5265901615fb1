// Replaced by the later work on time lines: until then their table is empty.
#include "runner/sequence/sequence_tables.h"

const char* TimeLine_GetName(int32_t /*index*/) { return nullptr; }
