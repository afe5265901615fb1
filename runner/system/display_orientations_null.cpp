// Replaced by W2.11's display services: until then the display orientations
// are only remembered (a desktop window never turns).
#include "runner/system/display_orientations.h"

namespace {

DisplayOrientations s_displayOrientations;

}  // namespace

void Display_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped)
{
    s_displayOrientations = DisplayOrientations{landscape, portrait, landscapeFlipped, portraitFlipped};
}

DisplayOrientations Display_GetOrientations() { return s_displayOrientations; }
