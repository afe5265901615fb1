// Replaced when paths land: until then no path exists to draw.
#include "runner/paths/path.h"

void Path_Draw(const CPath* /*path*/, float /*x*/, float /*y*/, bool /*absolute*/) {}
