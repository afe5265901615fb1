// Which parameter or property a track drives, decided by its name.
#pragma once

#include <cstdint>

class CSequenceBaseTrack;

// The parameter number a track of that name drives; the names compare
// without regard to ASCII letter case, and any other name (or none) gives 0.
int32_t SequenceTrack_ParameterNumber(const char* name);
// Sets the track's parameter number (subType) from its name.
void SequenceTrack_ParameterFromName(CSequenceBaseTrack* track);
