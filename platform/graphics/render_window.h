// What the window layer asks of the graphics layer before it makes a window
// that the render device will draw on.
#pragma once

#include <cstdint>

// Sets the context attributes the device needs and answers the SDL window
// flags such a window must be made with.
uint32_t RenderWindow_PrepareFlags();
