// Stands in for the draw state and the display orientation until they are
// built: the default draw colour is not kept, and the orientations are only
// remembered (a desktop window never turns).
#include "runner/shell/game_options_services.h"

namespace {

DisplayOrientations s_displayOrientations;

}  // namespace

void Draw_SetDefaultColour(uint32_t /*colour*/) {}

void Display_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped)
{
    s_displayOrientations = DisplayOrientations{landscape, portrait, landscapeFlipped, portraitFlipped};
}

DisplayOrientations Display_GetOrientations() { return s_displayOrientations; }
