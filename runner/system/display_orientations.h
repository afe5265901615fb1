// The display orientations the game allows.
#pragma once

// The display orientations the game allows (options.ini); all by default.
struct DisplayOrientations {
    bool landscape = true;
    bool portrait = true;
    bool landscapeFlipped = true;
    bool portraitFlipped = true;
};
void Display_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
DisplayOrientations Display_GetOrientations();
