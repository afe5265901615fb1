// Window settings that game code and the options change and room drawing reads.
#include "runner/shell/window.h"

namespace {

uint32_t s_windowColour = 0xFF000000u;  // black until the options or a script set it

}  // namespace

void Window_SetColour(uint32_t colour) { s_windowColour = colour | 0xFF000000u; }

uint32_t Window_GetColour() { return s_windowColour & 0xFFFFFFu; }
