// Replaced by a later wave's time lines and sequences: until then preparations
// succeed and there is nothing to free.
#include "runner/sequence/sequence.h"

bool TimeLine_Prepare() { return true; }
void TimeLine_FreeAll() {}
bool Sequence_Prepare() { return true; }
void Sequence_FreeTables() {}
