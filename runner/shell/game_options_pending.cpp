// Replaced by W2.11's display services: until then the display orientations
// are only remembered (a desktop window never turns).
#include "runner/shell/game_options_services.h"

namespace {

DisplayOrientations s_displayOrientations;

}  // namespace

void Display_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped)
{
    s_displayOrientations = DisplayOrientations{landscape, portrait, landscapeFlipped, portraitFlipped};
}

DisplayOrientations Display_GetOrientations() { return s_displayOrientations; }
