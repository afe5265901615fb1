// The orientations the game allows are remembered as its options; the
// platform's orientation hook has nothing to do with them (a desktop window
// never turns).
#include "runner/system/display_orientations.h"

namespace {

DisplayOrientations s_displayOrientations;

}  // namespace

void Display_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped)
{
    s_displayOrientations = DisplayOrientations{landscape, portrait, landscapeFlipped, portraitFlipped};
}

DisplayOrientations Display_GetOrientations() { return s_displayOrientations; }
