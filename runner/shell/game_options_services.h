// What the options hand on to subsystems that own the values.
#pragma once

#include <cstdint>

// The options' "@@DrawColour": the default draw colour, and the draw colour now.
void Draw_SetDefaultColour(uint32_t colour);
// The display orientations the game allows (options.ini); all by default.
struct DisplayOrientations {
    bool landscape = true;
    bool portrait = true;
    bool landscapeFlipped = true;
    bool portraitFlipped = true;
};
void Display_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
DisplayOrientations Display_GetOrientations();
// Calls `function` of the shared library `library` with one text argument;
// nothing when external calls are off (-ext) or the library or function is missing.
void External_CallLibraryFunction(const char* library, const char* function, const char* argument);
